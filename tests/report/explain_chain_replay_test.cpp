// Each solid's chain replayed from made-up frame logs, without a display: a pop returns to the chain
// at its push, a load starts it anew with itself, a call that raised an error and a call in another
// matrix mode stay out of it, a pop below the frame's own pushes leaves a chain of unknown start that
// the chain check does not judge, loads in projection mode pass the mode check while a rotate of the
// texture matrix fails it, a product made no number by a scale by NaN explains only a matrix with no
// number in its places, and one chain entry reads as the comparison prints it. Catches a pop that
// keeps the inner calls, a load appended to the old chain, errors and modes ignored, and a chain check
// that judges what it cannot know.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "snap/report/frame_report.h"
#include "snap/report/matrix_chain.h"
#include "snap/report/report_format.h"
#include "case_name.h"

namespace {

constexpr unsigned int kModelview = 0x1700;
constexpr unsigned int kProjection = 0x1701;
constexpr unsigned int kTexture = 0x1702;

// A log of matrix calls, each filed after the solids drawn so far.
struct MadeUpLog {
    FrameLog log;
    std::size_t solids = 0;

    MadeUpLog() {
        log.at_start = {1, 1};
        log.at_end = StackDepths{1, 1};
    }
    MadeUpLog& Call(std::string name, std::vector<double> arguments = {}, unsigned int mode = kModelview,
                    bool raised_error = false) {
        log.matrix_calls.push_back({std::move(name), std::move(arguments), mode, 0, solids, raised_error});
        return *this;
    }
    MadeUpLog& Solid() {
        ++solids;
        return *this;
    }
    ChainReplay Replay() const { return ReplayChains(log, solids); }
};

std::vector<std::string> Calls(const SolidChain& chain) {
    std::vector<std::string> calls;
    for (const ChainEntry& entry : chain.entries) calls.push_back(ChainCallText(entry.call, entry.arguments));
    return calls;
}

using Texts = std::vector<std::string>;

TEST(ChainReplayTest, PopReturnsToTheChainAtItsPush) {
    MadeUpLog made;
    made.Call("glTranslatef", {0, 3, 0}).Call("glPushMatrix").Call("glScalef", {2, 2, 2}).Solid();
    made.Call("glPopMatrix").Call("glRotatef", {30, 0, 0, 1}).Solid();
    const ChainReplay replay = made.Replay();
    ASSERT_EQ(replay.solids.size(), 2U);
    EXPECT_EQ(Calls(replay.solids[0]), (Texts{"glTranslatef(0, 3, 0)", "glScalef(2, 2, 2)"}));
    EXPECT_EQ(Calls(replay.solids[1]), (Texts{"glTranslatef(0, 3, 0)", "glRotatef(30, 0, 0, 1)"}));
}

TEST(ChainReplayTest, LoadStartsTheChainAnewWithItself) {
    MadeUpLog made;
    made.Call("glTranslatef", {1, 0, 0}).Call("glLoadIdentity").Call("glTranslatef", {0, 0, -30}).Solid();
    const ChainReplay replay = made.Replay();
    ASSERT_EQ(replay.solids.size(), 1U);
    EXPECT_EQ(replay.solids[0].start, ChainStart::kLoad);
    EXPECT_EQ(Calls(replay.solids[0]), (Texts{"glLoadIdentity()", "glTranslatef(0, 0, -30)"}));
    ASSERT_TRUE(replay.solids[0].modelview);
    EXPECT_DOUBLE_EQ((*replay.solids[0].modelview)[3][2], -30.0);
}

TEST(ChainReplayTest, ErroneousAndOtherModeCallsStayOut) {
    MadeUpLog made;
    made.Call("glTranslatef", {1, 0, 0}, kModelview, true).Call("glScalef", {3, 3, 3}, kProjection);
    made.Call("glRotatef", {90, 0, 1, 0}).Solid();
    const ChainReplay replay = made.Replay();
    EXPECT_EQ(Calls(replay.solids.at(0)), (Texts{"glRotatef(90, 0, 1, 0)"}));
    EXPECT_EQ(replay.off_mode_calls, (std::vector<std::size_t>{1}));
}

TEST(ChainReplayTest, PopBelowTheFramesOwnPushesIsNotJudged) {
    MadeUpLog made;
    made.log.at_start = {2, 1};
    made.Call("glTranslatef", {5, 0, 0}).Call("glPopMatrix").Solid();
    const ChainReplay replay = made.Replay();
    EXPECT_EQ(replay.solids.at(0).start, ChainStart::kEarlier);
    EXPECT_FALSE(replay.solids.at(0).modelview);

    std::vector<SolidCall> solids{SolidCall{"cube", {{"size", 2.0}}, {}, 1, {1, 0, 0, 1}, true, {}, {}}};
    solids[0].modelview[12] = 9.0f;  // Whatever the earlier frame pushed.
    const FrameReport report = BuildFrameReport({6, 1, 1, true, 800, 600, {}, {}}, solids, made.log);
    const auto check = std::find_if(report.checks.begin(), report.checks.end(),
                                    [](const CheckReport& entry) { return entry.name == kChainCheck; });
    ASSERT_NE(check, report.checks.end());
    EXPECT_TRUE(check->ok) << check->detail;
}

TEST(ChainReplayTest, LoadsPassInProjectionModeWhileATextureRotateFails) {
    MadeUpLog made;
    made.Call("glLoadIdentity", {}, kProjection).Call("glOrtho", {0, 800, 0, 600, -1, 1}, kProjection);
    made.Call("glRotatef", {10, 0, 0, 1}, kTexture).Solid();
    std::vector<SolidCall> solids{SolidCall{"cube", {{"size", 2.0}}, {}, 1, {1, 0, 0, 1}, true, {}, {}}};
    solids[0].modelview = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const FrameReport report = BuildFrameReport({6, 1, 1, true, 800, 600, {}, {}}, solids, made.log,
                                                [](std::uintptr_t) { return std::string("scene.cpp:7"); });
    const auto check = std::find_if(report.checks.begin(), report.checks.end(), [](const CheckReport& entry) {
        return entry.name == kModelviewModeCheck;
    });
    ASSERT_NE(check, report.checks.end());
    EXPECT_FALSE(check->ok);
    EXPECT_EQ(check->detail, "glRotatef(10, 0, 0, 1) at scene.cpp:7 with GL_TEXTURE current");
}

// Every call the log can hold, issued with the projection current: the modelview's own calls are
// named by the mode check, loads and the projection's own calls are not.
struct ModeCase {
    const char* call;
    std::vector<double> arguments;
    bool modelview_only;
};

TEST(ChainReplayTest, OnlyTheModelviewsOwnCallsAreWrongInProjectionMode) {
    const std::vector<double> shift{1, 0, 0, 4, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    const ModeCase cases[] = {
        {"glTranslatef", {1, 0, 0}, true},
        {"glTranslated", {1, 0, 0}, true},
        {"glRotatef", {30, 0, 0, 1}, true},
        {"glRotated", {30, 0, 0, 1}, true},
        {"glScalef", {2, 2, 2}, true},
        {"glScaled", {2, 2, 2}, true},
        {"glMultMatrixf", shift, true},
        {"glMultMatrixd", shift, true},
        {"glMultTransposeMatrixf", shift, true},
        {"glMultTransposeMatrixd", shift, true},
        {"gluLookAt", {5, 10, 50, 0, 0, 0, 0, 1, 0}, true},
        {"glLoadIdentity", {}, false},
        {"glLoadMatrixf", shift, false},
        {"glLoadMatrixd", shift, false},
        {"glLoadTransposeMatrixf", shift, false},
        {"glLoadTransposeMatrixd", shift, false},
        {"glOrtho", {0, 800, 0, 600, -1, 1}, false},
        {"glFrustum", {-1, 1, -1, 1, 1, 100}, false},
        {"gluPerspective", {40, 1.33, 1, 100}, false},
        {"glPushMatrix", {}, false},
        {"glPopMatrix", {}, false},
    };
    for (const ModeCase& row : cases) {
        SCOPED_TRACE(row.call);
        MadeUpLog made;
        made.Call(row.call, row.arguments, kProjection).Solid();
        const ChainReplay replay = made.Replay();
        EXPECT_EQ(replay.off_mode_calls,
                  row.modelview_only ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
        EXPECT_TRUE(replay.solids.at(0).entries.empty()) << "a projection call in the modelview's chain";
    }
}

const CheckReport& ChainCheckOf(const FrameReport& report) {
    const auto check = std::find_if(report.checks.begin(), report.checks.end(),
                                    [](const CheckReport& entry) { return entry.name == kChainCheck; });
    if (check == report.checks.end()) throw std::runtime_error("no chain check");
    return *check;
}

SolidCall CubeWithModelview(const std::array<float, 16>& modelview) {
    return {"cube", {{"size", 2.0}}, modelview, 1, {1, 0, 0, 1}, true, {}, {}};
}

// A solid whose modelview is its chain's product, glTranslatef(0, 3, 0), moved by `off` in one element:
// the check allows the float rounding of that product (none where the product is exact, a few ulps of
// 3 in y) and names the solid, the element and the difference found beyond.
struct ChainOffCase {
    const char* name;
    int element;  // In the column-major modelview: 12 is x's translation, 13 y's.
    double off;
    bool ok;
    const char* detail;
};
TOVREL_PRINT_CASE_AS_NAME(ChainOffCase)

const ChainOffCase kChainOffCases[] = {
    {"OneUlpOfThreeInY", 13, std::nextafter(3.0F, 4.0F) - 3.0F, true,
     "each solid's chain gives its model matrix to float rounding"},
    {"SixtyFourUlpsOfThreeInY", 13, 1.0 / 65536, false,
     "solid 2: its chain's product differs from its model matrix by 1.526e-05 in row 2, column 4 (float "
     "rounding makes at most "},
    {"OneMillionthInXWhereTheProductIsExact", 12, 1e-6, false,
     "solid 2: its chain's product differs from its model matrix by 1e-06 in row 1, column 4"},
    {"HalfInX", 12, 0.5, false, "solid 2: its chain's product differs from its model matrix by 0.5 in row 1"},
};

class ChainOffTest : public testing::TestWithParam<ChainOffCase> {};

TEST_P(ChainOffTest, AllowsFloatRoundingAndGivesTheDifferenceFound) {
    const ChainOffCase& row = GetParam();
    MadeUpLog made;
    made.Call("glTranslatef", {0, 3, 0}).Solid().Solid();
    std::vector<SolidCall> solids(2, CubeWithModelview({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1}));
    solids[1].modelview[static_cast<std::size_t>(row.element)] += static_cast<float>(row.off);
    const CheckReport check =
        ChainCheckOf(BuildFrameReport({6, 1, 1, true, 800, 600, {}, {}}, solids, made.log));
    EXPECT_EQ(check.ok, row.ok) << check.detail;
    EXPECT_EQ(check.detail.substr(0, std::string(row.detail).size()), row.detail);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainOffTest, testing::ValuesIn(kChainOffCases), CaseName());

// glRotatef(angle, 0, 1, 0) as GL makes it in float, after a glTranslatef(0, 0, -5): the sine and
// cosine of the angle in radians rounded to float, the product in float.
std::array<float, 16> FloatRotationAfterTranslation(float degrees) {
    const auto radians = static_cast<float>(static_cast<double>(degrees) * 3.14159265358979323846 / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, -5, 1};
}

// Far into an animation the angle is large and its rounding to float moves the sine by up to u times
// the angle in radians (10^-4 at 10^5 degrees, 10^-3 at 10^6): still float rounding, passed; a hidden
// change a few times that is still seen.
TEST(ChainCheckTest, AllowsTheRoundingOfLargeAnglesAndSeesAHiddenChange) {
    const std::pair<float, float> cases[] = {{30.0F, 1e-4F}, {123456.7F, 1e-3F}, {1e6F, 1e-2F}};
    for (const auto& [degrees, hidden_change] : cases) {
        SCOPED_TRACE(degrees);
        MadeUpLog made;
        made.Call("glTranslatef", {0, 0, -5}).Call("glRotatef", {degrees, 0, 1, 0}).Solid().Solid();
        std::vector<SolidCall> solids(2, CubeWithModelview(FloatRotationAfterTranslation(degrees)));
        EXPECT_TRUE(ChainCheckOf(BuildFrameReport({6, 1, 1, true, 800, 600, {}, {}}, solids, made.log)).ok);
        solids[1].modelview[0] += hidden_change;
        const CheckReport hidden =
            ChainCheckOf(BuildFrameReport({6, 1, 1, true, 800, 600, {}, {}}, solids, made.log));
        EXPECT_FALSE(hidden.ok);
        EXPECT_EQ(hidden.detail.rfind("solid 2: its chain's product differs from its model matrix by ", 0),
                  0U)
            << hidden.detail;
        EXPECT_NE(hidden.detail.find(" in row 1, column 1 (float rounding makes at most "), std::string::npos)
            << hidden.detail;
    }
}

// A scale by NaN makes some of the product's elements no number: a model matrix with no number in
// the same places is explained by its chain, one with numbers there is not.
TEST(ChainCheckTest, ANumberThatIsNoneIsExplainedOnlyByNoneInItsPlace) {
    MadeUpLog made;
    made.Call("glScalef", {std::nan(""), 1, 1}).Call("glTranslatef", {0, 0, -5}).Solid().Solid();
    const ChainReplay replay = made.Replay();
    ASSERT_TRUE(replay.solids.at(0).modelview);
    const glm::dmat4& product = *replay.solids[0].modelview;
    std::array<float, 16> alike{};
    std::array<float, 16> numbered{};
    int none = 0;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const std::size_t at = static_cast<std::size_t>(column) * 4 + static_cast<std::size_t>(row);
            alike[at] = static_cast<float>(product[column][row]);
            numbered[at] = std::isnan(product[column][row]) ? 0.0F : alike[at];
            none += std::isnan(product[column][row]) ? 1 : 0;
        }
    }
    ASSERT_GT(none, 0);
    const std::vector<SolidCall> solids{CubeWithModelview(alike), CubeWithModelview(numbered)};
    const CheckReport check =
        ChainCheckOf(BuildFrameReport({6, 1, 1, true, 800, 600, {}, {}}, solids, made.log));
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.detail.rfind("solid 2: its chain's product differs from its model matrix by ", 0), 0U)
        << check.detail;
}

TEST(ChainEntryTextTest, ReadsAsTheSceneWroteTheCall) {
    EXPECT_EQ(ChainEntryText({"glTranslatef", {0, 4, 0}, 0, "src/scenes/display.cpp:301", std::nullopt}),
              "glTranslatef(0, 4, 0) at src/scenes/display.cpp:301");
    EXPECT_EQ(
        ChainEntryText({"glScalef", {static_cast<double>(0.7f), -0.0, 3}, 0, std::nullopt, std::nullopt}),
        "glScalef(0.7, 0, 3)");
}

}  // namespace
