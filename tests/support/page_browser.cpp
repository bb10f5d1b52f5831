/*
 * Forks a chromium child and exchanges JSON messages with it over two pipes, each message ended by
 * a zero byte. Command() is the one way out: it writes a numbered request, then reads messages
 * until the answer with that number arrives, handing the events it meets to Note(). Console lines
 * are therefore gathered only while some command waits for its answer. The constructor must attach
 * to a page first, because the session id it stores is what sends later commands to that page.
 * Navigation, scripts, input and screenshots are all built from such commands, and failures
 * surface as std::runtime_error.
 */
#include "page_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "base64.h"
#include "progress.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

// The mouse buttons held, as the protocol's bit mask has them.
constexpr int kLeftHeld = 1;

// The Windows key codes chromium maps keys by.
const std::vector<std::pair<std::string, int>> kKeyCodes = {
    {"End", 35}, {"Home", 36}, {"ArrowLeft", 37}, {"ArrowRight", 39}};

}  // namespace

PageBrowser::PageBrowser(const std::string& chromium, const std::string& folder) : folder_(folder) {
    int to[2];    // The browser reads commands on its descriptor 3...
    int from[2];  // ...and writes answers and events on its descriptor 4.
    // Close-on-exec keeps these four descriptors out of the browser, which is left with just the
    // copies put on 3 and 4.
    if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    // The first entry serves both as the path execv runs and as argv[0]. --remote-debugging-pipe
    // is what makes chromium talk on descriptors 3 and 4.
    const std::vector<std::string> arguments = {chromium,
                                                "--headless",
                                                "--no-sandbox",
                                                "--use-angle=swiftshader",
                                                "--enable-unsafe-swiftshader",
                                                "--remote-debugging-pipe",
                                                "--no-first-run",
                                                "--disable-background-networking",
                                                "--disable-component-update",
                                                "--disable-sync",
                                                "--user-data-dir=" + folder + "/profile",
                                                "--proxy-server=127.0.0.1:9",
                                                "--window-size=1400,1600",
                                                "--hide-scrollbars",
                                                "--force-device-scale-factor=1",
                                                "about:blank"};
    const std::string log = folder + "/chromium.log";
    pid_ = fork();
    if (pid_ == 0) {
        // Moved clear of 3 and 4 first: dup2 onto itself would keep the close-on-exec flag.
        const int reading = fcntl(to[0], F_DUPFD_CLOEXEC, 10);
        // Both copies are made before either dup2: from[1] may itself be 3, and placing the
        // reading end there first would close it.
        const int writing = fcntl(from[1], F_DUPFD_CLOEXEC, 10);
        // dup2 clears close-on-exec on the new descriptor, so 3 and 4 outlive execv while the
        // copies from 10 upwards do not.
        dup2(reading, 3);
        dup2(writing, 4);
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(output, 1);
        dup2(output, 2);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // Ends with the test, however the test ends.
        unsetenv("DISPLAY");  // Headless chromium needs no X server; given one, its WebGL would use it.
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        // The pointers borrow the strings in `arguments`, which live until execv replaces the
        // process.
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied
        // from the test; the parent notices when its first command fails.
        _exit(127);
    }
    // The parent drops the child's ends. If it kept from[1] open, read() would never report the
    // end of the pipe after the browser died.
    close(to[0]);
    close(from[1]);
    to_browser_ = to[1];
    from_browser_ = from[0];
    if (pid_ < 0) throw std::runtime_error("cannot start chromium");
    signal(SIGPIPE, SIG_IGN);  // A browser that died is seen as an error on the pipe, not a signal.

    // These first commands pass false because they address the browser itself; there is no session
    // yet.
    const Json targets = Command("Target.getTargets", Json::object(), false);
    std::string page;
    for (const Json& target : targets.at("targetInfos")) {
        if (target.at("type") == "page") page = target.at("targetId").get<std::string>();
    }
    if (page.empty()) {
        page =
            Command("Target.createTarget", {{"url", "about:blank"}}, false).at("targetId").get<std::string>();
    }
    // With `flatten`, the page's messages share the pipe as ordinary messages marked with a
    // sessionId, rather than wrapped inside others.
    session_ = Command("Target.attachToTarget", {{"targetId", page}, {"flatten", true}}, false)
                   .at("sessionId")
                   .get<std::string>();
    // Console, exception and log events are sent only once their domains are enabled, so this
    // comes before any page is opened.
    Command("Runtime.enable");
    Command("Log.enable");
    Command("Page.enable");
    SetViewport(1400, 1600);
}

// A scale factor of 1 makes one CSS pixel one screenshot pixel, so mouse positions and picture
// positions agree.
void PageBrowser::SetViewport(int width, int height) {
    Command("Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

PageBrowser::~PageBrowser() {
    if (to_browser_ >= 0) close(to_browser_);
    if (from_browser_ >= 0) close(from_browser_);
    // The check matters: kill() with -1 would signal every process the user may signal. waitpid
    // then blocks until the browser has ended and reaps it.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Returns the next whole message. One read may bring several messages or part of one, so whatever
// follows the first zero byte stays in received_ for the next call.
Json PageBrowser::NextMessage() {
    ProgressWatch progress(pid_);
    for (;;) {
        const std::size_t end = received_.find('\0');
        if (end != std::string::npos) {
            Json message = Json::parse(received_.substr(0, end));
            received_.erase(0, end + 1);
            return message;
        }
        pollfd ready{from_browser_, POLLIN, 0};
        // Wakes at least every 100 ms, so a silent browser is still checked for stalling. An
        // interrupted poll takes the same path and is retried.
        const int polled = poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR) throw std::runtime_error("cannot wait on chromium");
        if (polled <= 0) {
            if (progress.Stalled()) throw std::runtime_error("chromium stalled: " + progress.Describe());
            continue;
        }
        char buffer[1 << 16];
        const ssize_t got = read(from_browser_, buffer, sizeof buffer);
        // A closed pipe also ends the poll; read() then gives 0.
        if (got <= 0) throw std::runtime_error("chromium closed its pipe");
        received_.append(buffer, static_cast<std::size_t>(got));
    }
}

Json PageBrowser::Command(const std::string& method, const Json& params, bool in_page) {
    const int id = ++next_id_;
    Json message = {{"id", id}, {"method", method}, {"params", params}};
    if (in_page) message["sessionId"] = session_;
    // Built by count, since appending the literal "\0" would add nothing.
    const std::string text = message.dump() + std::string(1, '\0');
    // A pipe may take only part of a long message, so the rest is offered again from where it
    // stopped.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t put = write(to_browser_, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("cannot write to chromium");
        written += static_cast<std::size_t>(put);
    }
    for (;;) {
        const Json answer = NextMessage();
        if (!answer.contains("id")) {
            Note(answer);
            continue;
        }
        // An answer to an earlier command that gave up waiting, for instance on a stall, can still
        // arrive; it is dropped.
        if (answer.at("id") != id) continue;
        if (answer.contains("error")) throw std::runtime_error(method + ": " + answer.at("error").dump());
        return answer.at("result");
    }
}

// Turns three kinds of event into console lines and ignores the others.
void PageBrowser::Note(const Json& event) {
    const std::string method = event.value("method", "");
    const Json params = event.value("params", Json::object());
    if (method == "Runtime.consoleAPICalled") {
        std::string line = "console " + params.value("type", "") + ":";
        // Values are dumped as JSON, so console.log("a", 5) becomes: console log: "a" 5. An
        // argument without a value, such as a DOM node, shows its type.
        for (const Json& argument : params.value("args", Json::array()))
            line +=
                " " + (argument.contains("value") ? argument.at("value").dump() : argument.value("type", ""));
        console_.push_back(line);
    } else if (method == "Runtime.exceptionThrown") {
        console_.push_back("script error: " + params.at("exceptionDetails").dump());
    } else if (method == "Log.entryAdded") {
        const Json& entry = params.at("entry");
        console_.push_back("log " + entry.value("level", "") + ": " + entry.value("text", ""));
    }
}

void PageBrowser::Open(const std::string& url, const std::string& ready) {
    Command("Page.navigate", {{"url", url}});
    if (!WaitUntil(ready)) throw std::runtime_error("the page never got ready: " + ready);
}

// A script that throws still gets a normal protocol answer, so Command() does not catch it;
// exceptionDetails is checked here. An undefined result comes back as JSON null.
Json PageBrowser::Evaluate(const std::string& expression) {
    const Json result = Command(
        "Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (result.contains("exceptionDetails"))
        throw std::runtime_error("the test's script failed: " + result.at("exceptionDetails").dump());
    return result.at("result").value("value", Json());
}

bool PageBrowser::WaitUntil(const std::string& expression) {
    ProgressWatch progress(pid_);
    // Each look waits for the page's next animation frame, so the page is never polled in a busy loop.
    // A page that never gets there makes chromium work on all the same (it draws its frames), so
    // the looks are counted too: kMostLooks frames of the page is far beyond any step of it.
    constexpr int kMostLooks = 3000;
    // The expression is pasted inside Boolean(...), so it must be a single expression without a
    // semicolon. If it throws while running, that counts as not yet met.
    const std::string look =
        "new Promise(function (done) { requestAnimationFrame(function () { "
        "let met = false; try { met = Boolean(" +
        expression + "); } catch (error) {} done(met); }); })";
    for (int looks = 0; looks < kMostLooks; ++looks) {
        try {
            if (Evaluate(look) == true) return true;
        } catch (const std::runtime_error&) {
            // The page being replaced by the next one: its script is gone, look again at the new one.
        }
        if (progress.Stalled()) return false;
    }
    return false;
}

// `button` is the one that changed, `buttons` the mask of those held once the event has happened,
// hence 0 on release.
void PageBrowser::Mouse(const std::string& type, PagePoint at, const std::string& button, int buttons) {
    Command("Input.dispatchMouseEvent", {{"type", type},
                                         {"x", at.x},
                                         {"y", at.y},
                                         {"button", button},
                                         {"buttons", buttons},
                                         {"clickCount", type == "mouseMoved" ? 0 : 1}});
}

void PageBrowser::Click(PagePoint at) {
    Mouse("mouseMoved", at, "none", 0);
    Mouse("mousePressed", at, "left", kLeftHeld);
    Mouse("mouseReleased", at, "left", 0);
}

void PageBrowser::Drag(PagePoint from, PagePoint to) {
    constexpr int kMoves = 10;  // A person's drag reaches the page as many small moves.
    Mouse("mouseMoved", from, "none", 0);
    Mouse("mousePressed", from, "left", kLeftHeld);
    // Starts at 1 because the pointer is already at `from`. Dragging x from 100 to 200 moves to
    // 110, 120 and so on to 200, so the release happens where the last move ended.
    for (int i = 1; i <= kMoves; ++i) {
        const double part = static_cast<double>(i) / kMoves;
        Mouse("mouseMoved", {from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part}, "left",
              kLeftHeld);
    }
    Mouse("mouseReleased", to, "left", 0);
}

void PageBrowser::Wheel(PagePoint at, double delta_y) {
    // Puts the pointer over the target first, as hover handlers expect.
    Mouse("mouseMoved", at, "none", 0);
    Command("Input.dispatchMouseEvent",
            {{"type", "mouseWheel"}, {"x", at.x}, {"y", at.y}, {"deltaX", 0}, {"deltaY", delta_y}});
}

// The name is sent as both `key` and `code`, which agree for the keys in kKeyCodes but not for
// letters ("a" is "KeyA"). A key not in that table goes out with code 0.
void PageBrowser::Press(const std::string& key) {
    int code = 0;
    for (const auto& [name, number] : kKeyCodes) {
        if (name == key) code = number;
    }
    for (const char* type : {"rawKeyDown", "keyUp"}) {
        Command("Input.dispatchKeyEvent",
                {{"type", type}, {"key", key}, {"code", key}, {"windowsVirtualKeyCode", code}});
    }
}

Frame PageBrowser::Screenshot() {
    // Drawn once more first, so the shot holds what the last input changed.
    Evaluate("new Promise(function (done) { requestAnimationFrame(function () { done(true); }); })");
    const Json shot = Command("Page.captureScreenshot", {{"format", "png"}});
    const std::string path = folder_ + "/screenshot " + std::to_string(++screenshots_) + ".png";
    // The temporary stream is flushed and closed at the end of this statement, before ReadPng
    // opens the file.
    std::ofstream(path, std::ios::binary) << Base64Decoded(shot.at("data").get<std::string>());
    // A picture that cannot be read gives an empty Frame, not an exception.
    return ReadPng(path).value_or(Frame{});
}
