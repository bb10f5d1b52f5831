// tovrel-snap's progress line, read through a pseudo-terminal as a user's terminal would show it:
// on a long run (a far frame, a GIF, --explain, a page, a comparison) with standard error on a terminal, one
// line "tovrel-snap: frame N of TOTAL, ... elapsed, ... left" rewritten in place with carriage returns and
// blanked out at the end, also when Ctrl-C ends the run (before the one line "interrupted"); nothing with
// --quiet, and nothing when standard error is a file. Catches a line that scrolls (newlines), one left on the
// screen, one that garbles the message after it, and progress written where no terminal shows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "case_name.h"
#include "progress.h"
#include "snap_helpers.h"

namespace {

using std::chrono::steady_clock;

// The far frames are cheap: these take a second or so.
const std::vector<std::string> kLongPicture{"3", "--frame", "150000"};
const std::vector<std::string> kLongExplain{"3", "--frame", "150000", "--explain"};

struct TerminalRun {
    int status = -1;       // Exit status, or -1 when ended by a signal.
    std::string terminal;  // Every byte the tool wrote to the terminal.
    std::string out;       // Its standard output, a file.
    double seconds = 0;    // How long it ran, at least.
};

// Runs tovrel-snap with standard error on a pseudo-terminal `columns` wide. With interrupt_after > 0,
// sends SIGINT once that many progress lines have been written.
TerminalRun RunOnTerminal(std::vector<std::string> arguments, int interrupt_after = 0,
                          unsigned short columns = 100) {
    TerminalRun run;
    int terminal = -1;
    int device = -1;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 30;
    EXPECT_EQ(openpty(&terminal, &device, nullptr, nullptr, &size), 0) << "no pseudo-terminal";
    if (terminal < 0) return run;
    FILE* out = std::tmpfile();
    arguments.insert(arguments.begin(), SnapProgram());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(device, STDERR_FILENO);
        close(terminal);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(device);
    const auto started = steady_clock::now();
    ProgressWatch watch(pid, {fileno(out)});
    bool stalled = false;
    bool interrupted = false;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        const int polled = poll(&ready, 1, 100);
        if (polled < 0) break;
        if (polled == 0) {  // Nothing on the terminal for a moment: is the tool still moving?
            stalled = watch.Stalled();
            if (stalled) break;
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EAGAIN) continue;
        if (got <= 0) break;  // EIO: the tool and everything it started closed the terminal.
        run.terminal.append(buffer, static_cast<std::size_t>(got));
        std::size_t lines = 0;
        for (std::size_t at = run.terminal.find("\rtovrel-snap: frame "); at != std::string::npos;
             at = run.terminal.find("\rtovrel-snap: frame ", at + 1)) {
            ++lines;
        }
        if (interrupt_after > 0 && !interrupted && lines >= static_cast<std::size_t>(interrupt_after)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
    }
    int status = 0;
    if (stalled) {
        ADD_FAILURE() << "tovrel-snap did not end: " << watch.Describe();
        kill(pid, SIGKILL);
    }
    waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(steady_clock::now() - started).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(terminal);
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) run.out.push_back(static_cast<char>(c));
    std::fclose(out);
    return run;
}

// What a terminal shows after these bytes: a carriage return goes back to the start of the line,
// a newline (sent as "\r\n") starts a new one, every other byte overwrites the one under the cursor.
// Trailing blanks are dropped.
std::vector<std::string> Screen(const std::string& bytes) {
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (const char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size()) {
                line[column] = c;
            } else {
                line.push_back(c);
            }
            ++column;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

// The progress lines written, each as it was written after its carriage return.
std::vector<std::string> ProgressLines(const std::string& bytes) {
    std::vector<std::string> lines;
    const std::string start = "\rtovrel-snap: frame ";
    for (std::size_t at = bytes.find(start); at != std::string::npos; at = bytes.find(start, at + 1)) {
        const std::size_t end = bytes.find('\r', at + 1);
        lines.push_back(bytes.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    }
    return lines;
}

struct ProgressCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* total;   // As the line writes it.
    const char* output;  // The option that names the file, or nothing: the report on standard output.
    const char* report = "Scene 3, frame 150000:";  // How that report starts.
};
TOVREL_PRINT_CASE_AS_NAME(ProgressCase)

class SnapProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(SnapProgressTest, ShowsOneLineAndClearsItAtTheEnd) {
    const ProgressCase& row = GetParam();
    const TemporaryFolder folder;
    std::vector<std::string> arguments = row.arguments;
    if (row.output != nullptr) arguments.insert(arguments.end(), {row.output, folder.File("out")});
    const TerminalRun run = RunOnTerminal(arguments);
    EXPECT_EQ(run.status, 0) << run.terminal;
    const std::vector<std::string> lines = ProgressLines(run.terminal);
    ASSERT_FALSE(lines.empty()) << "no progress line; the terminal got: "
                                << testing::PrintToString(run.terminal);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(std::string(" of ") + row.total + ", "), std::string::npos) << line;
        EXPECT_NE(line.find(" elapsed"), std::string::npos) << line;
        EXPECT_NE(line.find(" left"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a progress line that scrolls: " << line;
    }
    // Four updates a second at most: the tool ran no longer than the test waited for it.
    EXPECT_LE(static_cast<double>(lines.size()), 4.0 * run.seconds + 1.0)
        << "updates in " << run.seconds << " s";
    EXPECT_EQ(Screen(run.terminal), std::vector<std::string>{""}) << "left on the terminal";
    if (row.output == nullptr) {
        EXPECT_EQ(run.out.rfind(row.report, 0), 0U) << run.out;
    } else {
        EXPECT_EQ(run.out, folder.File("out") + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SnapProgressTest,
                         testing::Values(ProgressCase{"FarFrame", kLongPicture, "150000", "-o"},
                                         ProgressCase{"Explain", kLongExplain, "150000", nullptr},
                                         ProgressCase{"Gif", {"3", "--frames", "1:600"}, "600", "--gif"},
                                         ProgressCase{
                                             "Page", {"3", "--frames", "1:150001:1500"}, "150001", "--html"},
                                         // Counted in compared frames, by the process that compares.
                                         ProgressCase{"Comparison",
                                                      {"3", "--frames", "1:150000:500", "--against", "3"},
                                                      "300",
                                                      nullptr,
                                                      "Scene 3 against scene 3: 300 frames compared"}),
                         CaseName());

TEST(SnapProgressInterruptTest, RewritesTheLineAndClearsItBeforeTheMessage) {
    const TemporaryFolder folder;
    const TerminalRun run = RunOnTerminal({"3", "--frame", "2000000000", "-o", folder.File("far.png")}, 3);
    EXPECT_EQ(run.status, 130);
    const std::vector<std::string> lines = ProgressLines(run.terminal);
    EXPECT_GE(lines.size(), 3U) << "the line was not rewritten";
    EXPECT_EQ(Screen(run.terminal), (std::vector<std::string>{"tovrel-snap: interrupted", ""}))
        << testing::PrintToString(run.terminal);
}

// A line as wide as the terminal would wrap, and the carriage return would then rewrite only its end.
TEST(SnapProgressInterruptTest, LineFitsANarrowTerminal) {
    const TemporaryFolder folder;
    const TerminalRun run =
        RunOnTerminal({"3", "--frame", "2000000000", "-o", folder.File("far.png")}, 2, 40);
    EXPECT_EQ(run.status, 130);
    const std::vector<std::string> lines = ProgressLines(run.terminal);
    ASSERT_GE(lines.size(), 2U);
    for (const std::string& line : lines) EXPECT_LT(line.size(), 40U) << line;
    EXPECT_EQ(Screen(run.terminal), (std::vector<std::string>{"tovrel-snap: interrupted", ""}));
}

TEST(SnapProgressQuietTest, QuietWritesNothingToTheTerminal) {
    const TemporaryFolder folder;
    std::vector<std::string> arguments = kLongPicture;
    arguments.insert(arguments.end(), {"--quiet", "-o", folder.File("quiet.png")});
    const TerminalRun run = RunOnTerminal(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.terminal, "");
    EXPECT_EQ(run.out, folder.File("quiet.png") + "\n");
    const TerminalRun comparison =
        RunOnTerminal({"3", "--frames", "1:150000:500", "--against", "3", "--quiet"});
    EXPECT_EQ(comparison.status, 0);
    EXPECT_EQ(comparison.terminal, "") << "a comparison's progress line despite --quiet";
}

TEST(SnapProgressQuietTest, NothingWhenStandardErrorIsAFile) {
    const TemporaryFolder folder;
    std::vector<std::string> arguments = kLongPicture;
    arguments.insert(arguments.end(), {"-o", folder.File("file.png")});
    const SnapResult result = RunSnap({arguments, "", {}});
    EXPECT_EQ(result.ending.status, 0);
    EXPECT_EQ(result.error, "");
}

}  // namespace
