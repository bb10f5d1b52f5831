// Texts read from a saved figures file reach the terminal escaped, run for real with tovrel-snap
// --against: a solid's "kind" that is no solid the tool knows is refused when the file is read, in one
// line naming the file, the frame and the solid; a call or source line of a chain, and the file's own
// name, holding an escape sequence and a newline are shown escaped in the finding and the summary.
// Catches a hostile file that colours the terminal or forges a line of the report, and a made-up kind
// compared as though it were a solid.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

constexpr char kHostile[] = "\x1b[31mRED\nfake line";
constexpr char kHostileShown[] = "\\e[31mRED\\nfake line";

// Scene 6's frames 1 and 2 as --explain --json saves them.
const Json& SceneSixFrames() {
    static const Json frames = [] {
        const ToolRun run = RunTool(SnapProgram(), {"6", "--frames", "1:2", "--explain", "--json"});
        EXPECT_EQ(run.status, 0) << run.error;
        return Json::parse(run.out);
    }();
    return frames;
}

std::string Write(const std::string& path, const Json& figures) {
    std::ofstream(path) << figures.dump();
    return path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct UnknownKindCase {
    const char* name;
    std::size_t frame_index;
    std::size_t solid_index;
    const char* kind;
    const char* shown;  // As the line quotes it.
};
TOVREL_PRINT_CASE_AS_NAME(UnknownKindCase)

const UnknownKindCase kUnknownKindCases[] = {
    {"EscapeAndNewline", 0, 0, "cube\x1b[31mRED\nfake line", "\"cube\\e[31mRED\\nfake line\""},
    {"MadeUpSolid", 1, 1, "dodecagon", "\"dodecagon\""},
    {"WireOfNothing", 0, 1, "wire ", "\"wire \""},
    {"SolidCalledWire", 1, 0, "wire wire cube", "\"wire wire cube\""},
};

class SavedUnknownKindTest : public testing::TestWithParam<UnknownKindCase> {};

TEST_P(SavedUnknownKindTest, IsRefusedInOneLineNamingFileFrameAndSolid) {
    const UnknownKindCase& row = GetParam();
    const TemporaryFolder folder;
    Json figures = SceneSixFrames();
    figures["frames"][row.frame_index]["solids"][row.solid_index]["kind"] = row.kind;
    const std::string path = Write(folder.File("figures.json"), figures);
    const ToolRun run = RunTool(SnapProgram(), {"6", "--frames", "1:2", "--against", path});
    EXPECT_EQ(run.status, 2) << run.error;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.error, "tovrel-snap: " + path + ": frame " + std::to_string(row.frame_index + 1) +
                             ", solid " + std::to_string(row.solid_index + 1) +
                             " has a \"kind\" that is no solid the tool knows: " + row.shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedUnknownKindTest, testing::ValuesIn(kUnknownKindCases), CaseName());

// Every solid the wrappers record is a kind the file may hold.
TEST(SavedKindTest, EveryKindTheToolWritesIsReadBack) {
    const TemporaryFolder folder;
    for (const char* kind : {"wire cube", "sphere", "wire sierpinski sponge", "rhombic dodecahedron"}) {
        Json figures = SceneSixFrames();
        figures["frames"][0]["solids"][0]["kind"] = kind;
        const ToolRun run = RunTool(SnapProgram(), {"6", "--frames", "1:2", "--against",
                                                    Write(folder.File("figures.json"), figures)});
        EXPECT_EQ(run.status, 3) << kind << ": " << run.error;
        EXPECT_NE(run.out.find(std::string("and a ") + kind + " in"), std::string::npos) << run.out;
    }
}

struct HostileTextCase {
    const char* name;
    std::function<void(Json&)> change;  // Of frame 1's first solid.
    bool in_name;                       // The file's name holds the hostile text.
};
TOVREL_PRINT_CASE_AS_NAME(HostileTextCase)

void MoveSolid(Json& solid) { solid["model"][3] = 1.0; }

const HostileTextCase kHostileTextCases[] = {
    {"ChainCall",
     [](Json& solid) {
         MoveSolid(solid);
         solid["chain"][0]["call"] = std::string("glScalef") + kHostile;
     },
     false},
    {"ChainSource",
     [](Json& solid) {
         MoveSolid(solid);
         solid["chain"][0]["args"][0] = 5.0;  // A source line is shown with a call that differs.
         solid["chain"][0]["source"] = std::string("display.cpp:38") + kHostile;
     },
     false},
    {"FileName", MoveSolid, true},
};

class SavedHostileTextTest : public testing::TestWithParam<HostileTextCase> {};

TEST_P(SavedHostileTextTest, ReachesTheTerminalEscaped) {
    const HostileTextCase& row = GetParam();
    const TemporaryFolder folder;
    Json figures = SceneSixFrames();
    row.change(figures["frames"][0]["solids"][0]);
    const std::string path =
        Write(folder.File(row.in_name ? std::string("figures") + kHostile : "figures.json"), figures);
    const ToolRun run = RunTool(SnapProgram(), {"6", "--frames", "1:2", "--against", path});
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "raw: " << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2U) << "a line forged: " << run.out;
    EXPECT_EQ(lines[0].rfind("frame 1: solid 1 (cube, edge 2): model matrix", 0), 0U) << lines[0];
    EXPECT_NE(lines[0].find(kHostileShown), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("Scene 6 against ", 0), 0U) << lines[1];
    EXPECT_EQ(lines[1].find(kHostileShown) != std::string::npos, row.in_name) << lines[1];
}

INSTANTIATE_TEST_SUITE_P(Texts, SavedHostileTextTest, testing::ValuesIn(kHostileTextCases), CaseName());

}  // namespace
