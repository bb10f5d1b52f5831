// Where tovrel-snap looks for Xvfb when it needs a private server: the absolute folders of $PATH when
// $PATH is set and not empty, otherwise /usr/bin and /usr/local/bin; never the current folder. A fake
// Xvfb in the folder the tool starts in (and one below it) leaves a marker when run. Catches a search
// that runs ./Xvfb through an unset $PATH, an empty entry, "." or a relative entry, one that gives up
// on the system's Xvfb when $PATH is unset, and a message that does not say where it looked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

constexpr char kEmptyFolder[] = "{empty}";  // Stands for an absolute folder without Xvfb.

struct SearchCase {
    const char* name;
    std::optional<std::string> path;  // Nothing: unset.
    const char* where;                // Where the message says it looked; nullptr: the system's Xvfb draws.
};
TOVREL_PRINT_CASE_AS_NAME(SearchCase)

const SearchCase kSearchCases[] = {
    {"PathUnset", std::nullopt, nullptr},
    {"PathEmpty", "", nullptr},
    {"OnlyTheCurrentFolder", ".", "on $PATH, which names no absolute folder"},
    {"EmptyEntries", "::", "on $PATH, which names no absolute folder"},
    {"RelativeEntry", "bin", "on $PATH, which names no absolute folder"},
    {"AbsoluteFolderAndEmptyEntry", std::string(kEmptyFolder) + ":", "in {empty} (from $PATH)"},
};

std::string Replaced(std::string text, const std::string& folder) {
    for (std::size_t at = text.find(kEmptyFolder); at != std::string::npos; at = text.find(kEmptyFolder)) {
        text.replace(at, std::string(kEmptyFolder).size(), folder);
    }
    return text;
}

// An executable named Xvfb that only leaves the marker file, so that the tool fails to start it.
void WriteFakeXvfb(const std::string& path, const std::string& marker) {
    std::ofstream(path) << "#!/bin/sh\n: > '" << marker << "'\n";
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

class SnapXvfbSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SnapXvfbSearchTest, NeverRunsAnXvfbFromTheCurrentFolder) {
    ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "the system's Xvfb is needed (Debian package xvfb)";
    const TemporaryFolder start;  // The folder the tool starts in.
    const TemporaryFolder empty;
    const TemporaryFolder markers;
    ASSERT_EQ(mkdir(start.File("bin").c_str(), 0755), 0);
    WriteFakeXvfb(start.File("Xvfb"), markers.File("ran-from-current-folder"));
    WriteFakeXvfb(start.File("bin/Xvfb"), markers.File("ran-from-relative-folder"));
    const std::optional<std::string> path =
        GetParam().path ? std::optional<std::string>(Replaced(*GetParam().path, empty.Path())) : std::nullopt;

    const SnapResult result = RunSnap(
        {{"2", "-o", markers.File("pillar.png")}, start.Path(), {{"DISPLAY", std::nullopt}, {"PATH", path}}});

    EXPECT_TRUE(result.ending.exited);
    if (GetParam().where == nullptr) {
        EXPECT_EQ(result.ending.status, 0) << result.error;
        EXPECT_EQ(result.out, markers.File("pillar.png") + "\n");
        EXPECT_TRUE(ReadPng(markers.File("pillar.png"))) << "no picture from /usr/bin/Xvfb";
    } else {
        EXPECT_EQ(result.ending.status, 4);
        EXPECT_EQ(result.error, "tovrel-snap: no X display ($DISPLAY is empty) and no Xvfb " +
                                    Replaced(GetParam().where, empty.Path()) +
                                    ": install the Debian package xvfb\n");
        EXPECT_EQ(result.out, "");
    }
    for (const std::string& marker : markers.Entries()) {
        EXPECT_EQ(marker.rfind("ran-", 0), std::string::npos) << "a fake Xvfb ran: " << marker;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SnapXvfbSearchTest, testing::ValuesIn(kSearchCases), CaseName());

}  // namespace
