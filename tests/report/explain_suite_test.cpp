// tovrel-snap --explain on the suite's own scenes (suite_scenes.cpp, slots 10 to 19 of a test build):
// a block before the clear, a projection push never popped, a frame that only swaps, an error that
// an earlier frame left pending or that follows a push or a pop, solids thinner than a pixel, one
// solid of each measured kind, a second gluLookAt, a stray glVertex and glEnd; and the open slot asked for a
// later frame, the text report's labels and size column, the JSON's numbers, and the picture --explain -o
// writes. Catches a check that looks at solids only, at one stack only, at the wrong call before an error or
// at another frame's errors; a later gluLookAt taken for the camera; a thin solid called off screen; a centre
// at the origin of a cone; -0 and 3.0 in the JSON; a fact shown as passed; a size column that lists every
// parameter; a picture lost or drawn anew.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

// Whether the text writes a zero with a minus sign, "-0" or "-0.000", followed by one of `ends` or by
// the end of the text. (No std::regex: GCC 12 warns inside it in the sanitizer build.)
bool WritesNegativeZero(const std::string& text, const std::string& ends) {
    // The search resumes one character after each hit, so a harmless "-0.5" early in the text does
    // not hide a real negative zero further on.
    for (std::size_t at = text.find("-0"); at != std::string::npos; at = text.find("-0", at + 1)) {
        std::size_t next = at + 2;
        // The fraction's zeros are skipped to find what follows them. In "-0.000," the next
        // character is then the comma and the number is a zero; in "-0.05," it is the 5, which is
        // not among the ends, so a small negative number is let through.
        if (next < text.size() && text[next] == '.') {
            ++next;
            while (next < text.size() && text[next] == '0') ++next;
        }
        // The ends depend on the format: the JSON test passes ",]}e", the characters that can
        // follow a number there, and the text test passes a space, a comma, a closing bracket and
        // a newline.
        if (next == text.size() || ends.find(text[next]) != std::string::npos) return true;
    }
    return false;
}

using nlohmann::json;

SnapResult RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    return RunProgram(program, {arguments, "", {}});
}

// Runs the suite's own scenes, not those of the plain tool that ExplainPictureTest runs. The exit
// status is left to the caller, because rows with a failed check expect 3, not 0.
SnapResult Explain(int scene, int frame, bool as_json = true) {
    std::vector<std::string> arguments{std::to_string(scene), "--frame", std::to_string(frame), "--explain"};
    if (as_json) arguments.emplace_back("--json");
    return RunTool(TOVREL_SUITE_SCENES, arguments);
}

// The false argument makes the parser return a discarded value where it would otherwise throw. Bad
// output is thus recorded with the program's own error text, and the caller gets an empty object,
// on which value() falls back to its default.
json Parsed(const SnapResult& run) {
    const json report = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << "not JSON: " << run.out << run.error;
    return report.is_discarded() ? json::object() : report;
}

// Returns a reference into the report, so the caller must hold the report in a variable that
// outlives it. The static empty object gives the not-found path something lasting to refer to,
// after the failure has been recorded.
const json& CheckNamed(const json& report, const std::string& name) {
    static const json missing = json::object();
    for (const json& check : report.at("checks")) {
        if (check.at("name") == name) return check;
    }
    ADD_FAILURE() << "no check \"" << name << "\"";
    return missing;
}

// One run of the tool and one check to look at in its report. The status is the program's exit
// status: 3 in the rows where the check fails, 0 where it passes.
struct CheckCase {
    const char* name;
    int scene;
    int frame;
    int status;
    const char* check;
    bool ok;
    const char* detail;  // The whole detail.
};
TOVREL_PRINT_CASE_AS_NAME(CheckCase)

const CheckCase kCheckCases[] = {
    {"BlockBeforeTheClear", 10, 1, 3, "cleared before drawing", false,
     "colour cleared only after drawing began; depth cleared only after drawing began"},
    {"ProjectionPushNeverPopped", 11, 1, 3, "stacks balanced", false,
     "modelview depth 1 at start and end, projection depth 1 at start, 2 at end; glPushMatrix (projection "
     "stack) has no glPopMatrix"},
    {"OnlySwapsDrawsNothing", 12, 1, 0, "cleared before drawing", true, "nothing drawn"},
    {"OnlySwapsSwapsOnce", 12, 1, 0, "swapped once", true, "one glutSwapBuffers"},
    {"OnlySwapsIsStill", 12, 1, 0, "animated or still", true, "still: it does not ask to be drawn again"},
    {"ErrorAfterTheSwapBelongsToItsFrame", 13, 2, 3, "no GL error", false,
     "GL_INVALID_ENUM between glPopMatrix and the frame's end"},
    {"ErrorLeftByAnEarlierFrameIsNotBlamed", 13, 3, 0, "no GL error", true, "none raised"},
    {"ErrorsRightAfterAPushAndAPop", 14, 1, 3, "no GL error", false,
     "GL_INVALID_ENUM between glPushMatrix and glPopMatrix; GL_INVALID_VALUE between glPopMatrix and "
     "glPushMatrix"},
    {"GlEndWithoutGlBegin", 17, 1, 3, "no GL error", false, "GL_INVALID_OPERATION at glEnd without glBegin"},
};

class ExplainCheckTest : public testing::TestWithParam<CheckCase> {};

// Looks at the frame from three sides that must agree: the exit status, the named check's result
// and whole detail, and the number of failed checks.
TEST_P(ExplainCheckTest, ReportsTheFrameAsItWas) {
    const CheckCase& row = GetParam();
    const SnapResult run = Explain(row.scene, row.frame);
    EXPECT_EQ(run.ending.status, row.status) << run.error;
    const json report = Parsed(run);
    ASSERT_TRUE(report.contains("checks"));
    EXPECT_EQ(report.at("frame"), row.frame);
    const json& check = CheckNamed(report, row.check);
    // The default is the opposite of the expected value, so a check without an "ok" entry, or the
    // empty object from CheckNamed, fails here and cannot match by accident.
    EXPECT_EQ(check.value("ok", !row.ok), row.ok);
    EXPECT_EQ(check.value("detail", ""), row.detail);
    int failed = 0;
    // Counting failures over the whole list shows that one fault does not spill into other checks.
    // Scene 11's unpopped push must fail "stacks balanced" and leave the rest passed, giving a
    // count of 1; a row with status 0 must give 0.
    for (const json& each : report.at("checks")) failed += each.at("ok").get<bool>() ? 0 : 1;
    EXPECT_EQ(failed, row.status == 0 ? 0 : 1) << "only the named check fails: " << report.at("checks");
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExplainCheckTest, testing::ValuesIn(kCheckCases), CaseName());

TEST(ExplainSuiteTest, FrameThatOnlySwapsIsReportedEmpty) {
    const json report = Parsed(Explain(12, 1));
    // The default is an array with one element, so a report that lacks the key fails as surely as
    // one that lists a solid.
    EXPECT_TRUE(report.value("solids", json::array({1})).empty());
    EXPECT_TRUE(report.value("primitives", json::array({1})).empty());
}

// The arguments before the test adds its own -o, which names a file in a fresh folder.
struct OpenSlotCase {
    const char* name;
    std::vector<std::string> arguments;
};
TOVREL_PRINT_CASE_AS_NAME(OpenSlotCase)

class ExplainOpenSlotTest : public testing::TestWithParam<OpenSlotCase> {};

// Frame 1 shows that the slot draws nothing, whatever frame is asked for.
TEST_P(ExplainOpenSlotTest, LaterFrameDrawsNothingWithStatusOne) {
    const TemporaryFolder folder;
    std::vector<std::string> arguments = GetParam().arguments;
    // The picture is asked for in each row, also beside --explain, so that the folder check at the
    // end can show that no file is left when there is nothing to draw.
    arguments.insert(arguments.end(), {"-o", folder.File("slot.png")});
    const SnapResult run = RunTool(EmptySlotsSnapProgram(), arguments);
    EXPECT_EQ(run.ending.status, 1);
    // With --json a reader of standard output still needs a parsable document, so the reason is
    // expected there as well as on standard error. Without it standard output must stay empty.
    if (std::find(arguments.begin(), arguments.end(), "--json") != arguments.end()) {
        const json document = json::parse(run.out, nullptr, false);  // A whole document that says so.
        ASSERT_FALSE(document.is_discarded()) << run.out;
        EXPECT_EQ(document.value("ended", json::object()).value("detail", ""), "scene 10 draws nothing");
    } else {
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.error, "tovrel-snap: scene 10 draws nothing\n");
    EXPECT_TRUE(folder.Entries().empty()) << testing::PrintToString(folder.Entries());
}

// The third row leaves --explain out, which holds the plain picture run to the same message and
// status as the two reports.
INSTANTIATE_TEST_SUITE_P(CommandLines, ExplainOpenSlotTest,
                         testing::Values(OpenSlotCase{"Text", {"10", "--frame", "5", "--explain"}},
                                         OpenSlotCase{"Json", {"10", "--frame", "5", "--explain", "--json"}},
                                         OpenSlotCase{"Picture", {"10", "--frame", "5"}}),
                         CaseName());

// The pixel rectangle, top-left origin, of a world point under the standard camera: the pixel it
// falls in.
std::vector<int> PixelOf(const glm::dvec3& world) {
    // glm::project measures y upwards from the window's bottom, while the report counts rows down
    // from the top, hence the subtraction below. In a window 600 high, a point at y = 300.5 gives
    // 299.5, so row 299 and the edges 299 and 300.
    const glm::dvec3 window = glm::project(world, StandardView(), ExpectedProjection(),
                                           glm::dvec4(0, 0, kWindowWidth, kWindowHeight));
    const int x = static_cast<int>(std::floor(window.x));
    const int y = static_cast<int>(std::floor(kWindowHeight - window.y));
    return {x, y, x + 1, y + 1};
}

TEST(ExplainSuiteTest, SolidThinnerThanAPixelCoversOnePixel) {
    const json report = Parsed(Explain(15, 1));
    ASSERT_EQ(report.value("solids", json::array()).size(), 2U);
    const json& speck = report.at("solids").at(0).at("screen");
    ASSERT_TRUE(speck.is_array()) << "a cube of edge 0.001 at the origin called off screen";
    const std::vector<int> expected = PixelOf({0, 0, 0});
    // The position may be one pixel off, since a point close to a pixel's edge can round either
    // way. The width and height checked after it must be exactly 1, so a rectangle of no size or
    // of two pixels fails.
    for (std::size_t edge = 0; edge < 4; ++edge) {
        EXPECT_NEAR(speck.at(edge).get<int>(), expected[edge], 1) << "edge " << edge;
    }
    EXPECT_EQ(speck.at(2).get<int>() - speck.at(0).get<int>(), 1) << "width";
    EXPECT_EQ(speck.at(3).get<int>() - speck.at(1).get<int>(), 1) << "height";

    const json& rod = report.at("solids").at(1).at("screen");
    ASSERT_TRUE(rod.is_array()) << "a rod 10 high and 0.001 thick called off screen";
    // The rod's ends are at y = 12 and y = 2, with its middle at 7. The left edge is taken at the
    // middle; the top comes from the upper end's pixel and the bottom from the lower edge of the
    // lower end's pixel.
    EXPECT_NEAR(rod.at(0).get<int>(), PixelOf({0, 7, 0})[0], 1) << "left";
    EXPECT_EQ(rod.at(2).get<int>() - rod.at(0).get<int>(), 1) << "width";
    EXPECT_NEAR(rod.at(1).get<int>(), PixelOf({0, 12, 0})[1], 1) << "top";
    EXPECT_NEAR(rod.at(3).get<int>(), PixelOf({0, 2, 0})[3], 1) << "bottom";
}

// The solids of scene 16 as the scene draws them: kind, the size column's text, and the centre of
// its own box (a cone and a cylinder stand on z = 0 along +z), each at (x, 8, 0).
struct KindRow {
    // Shared by the JSON test and the text table test, so a change to a row affects both. The
    // counts are the JSON keys whose values must be whole numbers.
    const char* kind;
    const char* size_column;
    glm::dvec3 centre;
    std::vector<const char*> counts;
};

// The order is the order of drawing, since both tests match rows to solids by index. The cone's
// centre at z = 2 is the middle of a box from 0 to 4, and the cylinder's 1.5 that of one from 0 to
// 3.
const KindRow kKindRows[] = {
    {"cube", "edge 2", {-15, 8, 0}, {}},
    {"sphere", "radius 1.5", {-10, 8, 0}, {"slices", "stacks"}},
    {"cone", "base 1", {-5, 8, 2}, {"slices", "stacks"}},
    {"cylinder", "radius 0.5", {0, 8, 1.5}, {"slices", "stacks"}},
    {"teapot", "size 1", {5, 8, 0}, {}},  // Its centre: explain_boxes_gl_test.cpp.
    {"torus", "inner radius 0.25", {10, 8, 0}, {"sides", "rings"}},
    {"cube", "edge 2", {0, 0, 0}, {}},  // Mirrored in x.
};

TEST(ExplainSuiteTest, JsonGivesEachKindItsCentreAndCountsAsIntegers) {
    const SnapResult run = Explain(16, 1);
    EXPECT_EQ(run.ending.status, 0) << run.error;
    const json report = Parsed(run);
    // Stops the test when the number of solids is wrong, as the loop below takes each row's solid
    // by index.
    ASSERT_EQ(report.value("solids", json::array()).size(), std::size(kKindRows));
    for (std::size_t i = 0; i < std::size(kKindRows); ++i) {
        const KindRow& row = kKindRows[i];
        const json& solid = report.at("solids").at(i);
        SCOPED_TRACE(std::string("solid ") + std::to_string(i + 1) + ", " + row.kind);
        EXPECT_EQ(solid.at("kind"), row.kind);
        if (std::string(row.kind) != "teapot") {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(solid.at("centre").at(axis).get<double>(), row.centre[static_cast<int>(axis)],
                            1e-4)
                    << "axis " << axis;
            }
        }
        // A count written as 3.0 is parsed as a floating-point number and fails, although its
        // value is whole.
        for (const char* count : row.counts) {
            EXPECT_TRUE(solid.at(count).is_number_integer()) << count << " is " << solid.at(count).dump();
        }
        EXPECT_TRUE(solid.at("depth").is_number_integer());
        for (const json& edge : solid.at("screen")) EXPECT_TRUE(edge.is_number_integer());
    }
    for (const json& primitive : report.at("primitives")) {
        EXPECT_TRUE(primitive.at("vertices").is_number_integer());
    }
    EXPECT_TRUE(report.at("scene").is_number_integer());
    EXPECT_TRUE(report.at("frame").is_number_integer());
    // The mirrored cube's matrix holds zeros negated by the mirror; none is written as -0.
    EXPECT_FALSE(WritesNegativeZero(run.out, ",]}e")) << run.out;
}

TEST(ExplainSuiteTest, CameraIsTheFirstGluLookAt) {
    const json report = Parsed(Explain(18, 1));
    ASSERT_TRUE(report.contains("camera") && report.at("camera").is_array()) << report.dump();
    const glm::dmat4 view = StandardView();
    // The report lists the matrix row by row, while GLM indexes by column first. Element 7, for
    // example, is column 3 of row 1, the y part of the translation, and is compared with
    // view[3][1].
    for (std::size_t i = 0; i < 16; ++i) {
        const double expected = view[static_cast<int>(i % 4)][static_cast<int>(i / 4)];
        EXPECT_NEAR(report.at("camera").at(i).get<double>(), expected, 1e-4)
            << "element " << i << ", row by row";
    }
}

TEST(ExplainSuiteTest, VertexOutsideABlockCountsInNone) {
    const json report = Parsed(Explain(19, 1));
    // A stray vertex that opened a block of its own would make this 2; one added to the axes'
    // block would make the count below 7.
    ASSERT_EQ(report.value("primitives", json::array()).size(), 1U);
    EXPECT_EQ(report.at("primitives").at(0).at("vertices"), 6) << "the axes' block";
}

// The lines of a text report.
std::vector<std::string> Lines(const std::string& text) {
    // Blank lines are kept as empty strings, so positions in the list match lines of the output. A
    // newline at the very end adds no extra entry.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Strips spaces alone. Text of nothing but spaces is handled first, because there is then no
// position to cut from.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes the column positions from the heading line and cuts each row at them, so the widths can
// change without touching the test as long as heading and rows still line up.
TEST(ExplainSuiteTest, TextTableShowsTheFirstSizeOfEachKindInItsColumn) {
    const SnapResult run = Explain(16, 1, false);
    EXPECT_EQ(run.ending.status, 0) << run.error;
    const std::vector<std::string> lines = Lines(run.out);
    std::size_t heading = 0;
    while (heading < lines.size() && lines[heading].rfind("  #  kind", 0) != 0) ++heading;
    // Covers two failures at once: a heading that was not found leaves the index at the number of
    // lines, and a table cut short lacks its last row.
    ASSERT_LT(heading + std::size(kKindRows), lines.size()) << run.out;
    const std::string& head = lines[heading];
    const std::size_t size_at = head.find("size");
    const std::size_t depth_at = head.find("depth");
    const std::size_t kind_at = head.find("kind");
    ASSERT_TRUE(size_at != std::string::npos && depth_at != std::string::npos) << head;
    for (std::size_t i = 0; i < std::size(kKindRows); ++i) {
        const std::string& line = lines[heading + 1 + i];
        EXPECT_EQ(Trimmed(line.substr(0, kind_at)), std::to_string(i + 1)) << line;
        EXPECT_EQ(Trimmed(line.substr(kind_at, size_at - kind_at)), kKindRows[i].kind) << line;
        // Together with the next check this pins the column's start exactly: a character under the
        // "s" of "size" and a space just before it. The trimmed comparison that follows would not
        // notice a shift of one space.
        EXPECT_NE(line[size_at], ' ') << "the size column starts under its heading: " << line;
        EXPECT_EQ(line[size_at - 1], ' ') << "the size column starts under its heading: " << line;
        // Everything up to the depth column must equal the expected text, so a sphere that listed
        // its slices after "radius 1.5" would fail.
        EXPECT_EQ(Trimmed(line.substr(size_at, depth_at - size_at)), kKindRows[i].size_column) << line;
    }
    EXPECT_FALSE(WritesNegativeZero(run.out, " ,)\n")) << "a negative zero in\n" << run.out;
}

struct LabelCase {
    const char* name;
    int scene;
    const char* line;  // A whole line of the checks.
};
TOVREL_PRINT_CASE_AS_NAME(LabelCase)

class ExplainLabelTest : public testing::TestWithParam<LabelCase> {};

// Whole lines are compared, so the label, the padding between columns and the detail must all
// match to the character.
TEST_P(ExplainLabelTest, CheckLineHasItsLabel) {
    const SnapResult run = Explain(GetParam().scene, 1, false);
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().line), lines.end())
        << "no line \"" << GetParam().line << "\" in\n"
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ExplainLabelTest,
    testing::Values(
        LabelCase{"AnimatedIsAFact", 16,
                  "  fact    animated or still                  animated: it asks to be drawn again "
                  "(glutPostRedisplay)"},
        LabelCase{"StillIsAFact", 12,
                  "  fact    animated or still                  still: it does not ask to be drawn again"},
        LabelCase{"FailedCheck", 11,
                  "  FAILED  stacks balanced                    modelview depth 1 at start and end, "
                  "projection depth 1 at "
                  "start, 2 at end; glPushMatrix (projection stack) has no glPopMatrix"},
        LabelCase{"PassedCheck", 11, "  passed  swapped once                       one glutSwapBuffers"},
        LabelCase{"NothingCounted", 12, "Scene 12, frame 1: 0 solids, 0 glBegin/glEnd blocks."},
        LabelCase{"BlockBeforeTheClearCounted", 10, "  glBegin(GL_LINES): 2 vertices"}),
    CaseName());

int DifferingPixels(const Frame& a, const Frame& b) {
    // Pictures of different size give one more than the first one's pixel count, a result that
    // can't be zero or be taken for a real count. It also keeps the loop from reading past the end
    // of a smaller second picture.
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        // A pixel counts once however many of its three channels differ, and there is no
        // tolerance.
        differing +=
            a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2] ? 0 : 1;
    }
    return differing;
}

struct PictureCase {
    const char* name;
    int scene;
    int frame;
};
TOVREL_PRINT_CASE_AS_NAME(PictureCase)

class ExplainPictureTest : public testing::TestWithParam<PictureCase> {};

// The same frame is drawn in two separate runs, with and without --explain, and the plain one
// serves as the reference. No stored picture is needed.
TEST_P(ExplainPictureTest, IsThePlainPictureOfThatFrame) {
    const PictureCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string scene = std::to_string(row.scene);
    const std::string frame = std::to_string(row.frame);
    const SnapResult explained =
        RunTool(SnapProgram(), {scene, "--frame", frame, "--explain", "-o", folder.File("explained.png")});
    EXPECT_EQ(explained.ending.status, 0) << explained.error;
    // A result of 0 from rfind with position 0 means that the output begins with this text, so
    // anything printed ahead of the report fails.
    EXPECT_EQ(explained.out.rfind("Scene " + scene + ", frame " + frame + ":", 0), 0U)
        << "standard output holds the report only:\n"
        << explained.out;
    const SnapResult plain =
        RunTool(SnapProgram(), {scene, "--frame", frame, "-o", folder.File("plain.png")});
    ASSERT_EQ(plain.ending.status, 0) << plain.error;
    const std::optional<Frame> picture = ReadPng(folder.File("explained.png"));
    const std::optional<Frame> reference = ReadPng(folder.File("plain.png"));
    ASSERT_TRUE(picture) << "--explain -o wrote no PNG";
    ASSERT_TRUE(reference);
    EXPECT_EQ(picture->width, kWindowWidth);
    EXPECT_EQ(picture->height, kWindowHeight);
    EXPECT_EQ(DifferingPixels(*picture, *reference), 0) << "pixels that differ from the plain picture";
    // The exact list also shows that neither run left another file beside its picture.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"explained.png", "plain.png"}));
}

INSTANTIATE_TEST_SUITE_P(Frames, ExplainPictureTest,
                         testing::Values(PictureCase{"WalkAtTheOrigin", 9, 150},
                                         PictureCase{"FirstFrame", 6, 1},
                                         PictureCase{"SpinningPillar", 3, 31}),
                         CaseName());

}  // namespace
