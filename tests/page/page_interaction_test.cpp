// The report page as a person uses it, in Debian's headless chromium driven by real input events:
// the slider's keys and clicks show the frame they reach, its picture exactly the frame tovrel-snap
// writes; Play goes through every frame in order, from the last back to the first, and Pause stops
// it where it is; a drag turns the 3-D view and the wheel moves it nearer or farther, the world's
// axes landing where the test's own camera (GLM) puts them; a solid chosen in the table or on the
// picture stays chosen on the frames that have it and is let go on a frame that has fewer solids;
// pointing lights a rectangle; the step buttons walk the chosen solid's chain in either reading.
// The console stays empty throughout. Catches a slider off by a frame, a picture left behind, Play
// that stops at the end or skips, a turn or zoom the wrong way or about the wrong point, a choice
// lost or kept on a solid that is not there, and a step button or reading that marks the wrong call.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser.h"
#include "case_name.h"
#include "page_browser.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

using Json = nlohmann::json;

constexpr int kFirstFrame = 140;
constexpr int kLastFrame = 160;
constexpr int kFrameStep = 2;
constexpr int kFrameCount = (kLastFrame - kFirstFrame) / kFrameStep + 1;
constexpr char kReady[] = "document.body.dataset.state === 'ready'";

bool Chromium() { return !std::string(TOVREL_CHROMIUM).empty(); }

// A frame as tovrel-snap writes it, picture and report.
struct Snapped {
    Frame picture;
    Json report;
};

Snapped Snap(const char* program, int scene, int frame, const TemporaryFolder& folder) {
    const std::string path =
        folder.File("frame " + std::to_string(scene) + "-" + std::to_string(frame) + ".png");
    const SnapResult result = RunProgram(program, {{std::to_string(scene), "--frame", std::to_string(frame),
                                                    "--explain", "--json", "-o", path},
                                                   "",
                                                   {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    return {ReadPng(path).value_or(Frame{}), Json::parse(result.out, nullptr, false)};
}

std::string WritePage(const char* program, const std::vector<std::string>& arguments,
                      const TemporaryFolder& folder) {
    std::string path = folder.File("page " + std::to_string(folder.Entries().size()) + ".html");
    std::vector<std::string> with_page = arguments;
    with_page.insert(with_page.end(), {"--html", path});
    const SnapResult result = RunProgram(program, {with_page, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    return path;
}

bool Near(const Rgb& a, const Rgb& b) {
    return std::fabs(a.r - b.r) <= kProbeTolerance && std::fabs(a.g - b.g) <= kProbeTolerance &&
           std::fabs(a.b - b.b) <= kProbeTolerance;
}

// The screenshot's pixel at (x, y) from its top left.
Rgb ShotAt(const Frame& shot, int x, int y) { return shot.At(x, shot.height - 1 - y); }

// How far from a point the tests look for its colour: a 5 x 5 block.
constexpr int kShotReach = 2;

// A solid's number on the picture, where the page placed it: left, top, width and height.
using LabelBox = std::vector<double>;

// Where the overlay draws on the picture: each rectangle's one-pixel edges and each number shown,
// with a margin; the picture shows through everywhere else.
bool UnderOverlay(const Json& report, const std::vector<LabelBox>& labels, int x, int y) {
    constexpr int kMargin = 2;
    for (const LabelBox& label : labels) {
        if (x >= label[0] - kMargin && x <= label[0] + label[2] + kMargin && y >= label[1] - kMargin &&
            y <= label[1] + label[3] + kMargin)
            return true;
    }
    for (const Json& solid : report.at("solids")) {
        const Json& screen = solid.at("screen");
        if (!screen.is_array()) continue;
        const int left = screen.at(0).get<int>(), top = screen.at(1).get<int>();
        const int right = screen.at(2).get<int>() - 1, bottom = screen.at(3).get<int>() - 1;
        const bool across = x >= left - kMargin && x <= right + kMargin;
        const bool down = y >= top - kMargin && y <= bottom + kMargin;
        const bool on_edge = (across && (std::abs(y - top) <= kMargin || std::abs(y - bottom) <= kMargin)) ||
                             (down && (std::abs(x - left) <= kMargin || std::abs(x - right) <= kMargin));
        if (on_edge) return true;
    }
    return false;
}

// The points of the picture where frame `shown` differs from frame `other` and no overlay covers it
// (the numbers shown are `labels`): where the screenshot tells the two apart.
std::vector<std::pair<int, int>> TellingPoints(const Snapped& shown, const Snapped& other,
                                               const std::vector<LabelBox>& labels) {
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < shown.picture.height; y += 3) {
        for (int x = 0; x < shown.picture.width; x += 3) {
            const int row = shown.picture.height - 1 - y;
            if (Near(shown.picture.At(x, row), other.picture.At(x, row))) continue;
            if (UnderOverlay(shown.report, labels, x, y) || UnderOverlay(other.report, {}, x, y)) continue;
            points.emplace_back(x, y);
        }
    }
    return points;
}

// The page of scene 9's frames 140 to 160, every 2nd, and the frames as tovrel-snap writes them, made
// once for all the tests.
struct SuiteFiles {
    TemporaryFolder folder;
    std::string page;
    std::map<int, Snapped> frames;
};
SuiteFiles& Files() {
    static SuiteFiles files;
    if (files.page.empty()) {
        files.page = WritePage(SnapProgram(),
                               {"9", "--frames",
                                std::to_string(kFirstFrame) + ":" + std::to_string(kLastFrame) + ":" +
                                    std::to_string(kFrameStep)},
                               files.folder);
    }
    return files;
}

class PageInteractionTest : public testing::Test {
protected:
    void SetUp() override {
        if (!Chromium()) GTEST_SKIP() << "no chromium: install the Debian package chromium";
        browser_ = std::make_unique<PageBrowser>(TOVREL_CHROMIUM, own_folder_.Path());
    }
    void TearDown() override {
        if (browser_) {
            EXPECT_EQ(browser_->Console(), std::vector<std::string>{}) << "the page's console";
        }
    }

    static const Snapped& Frame(int number) {
        SuiteFiles& files = Files();
        auto found = files.frames.find(number);
        if (found == files.frames.end())
            found = files.frames.emplace(number, Snap(SnapProgram(), 9, number, files.folder)).first;
        return found->second;
    }

    void Open(const std::string& link = "") { browser_->Open("file://" + Files().page + link, kReady); }

    int ShownFrame() {
        return std::stoi(
            browser_->Evaluate("document.getElementById('frame-number').textContent").get<std::string>());
    }
    std::string Link() { return browser_->Evaluate("window.location.hash").get<std::string>(); }

    // The centre of an element of the page, in the viewport.
    PagePoint CentreOf(const std::string& selector) {
        const Json box = browser_->Evaluate("(function () { const box = document.querySelector('" + selector +
                                            "').getBoundingClientRect(); return [box.left + box.width / 2, "
                                            "box.top + box.height / 2]; })()");
        return {box.at(0).get<double>(), box.at(1).get<double>()};
    }
    // An element's content (inside its border), in the viewport's pixels: left, top, width, height.
    std::vector<int> ContentBox(const std::string& id) {
        return browser_
            ->Evaluate("(function () { const shown = document.getElementById('" + id +
                       "'); const box = shown.getBoundingClientRect(); return [Math.round(box.left + "
                       "shown.clientLeft), Math.round(box.top + shown.clientTop), shown.clientWidth, "
                       "shown.clientHeight]; })()")
            .get<std::vector<int>>();
    }
    // The top left of an element's content (inside its border), in the viewport's pixels.
    std::pair<int, int> ContentOrigin(const std::string& id) {
        const Json box = browser_->Evaluate("(function () { const shown = document.getElementById('" + id +
                                            "'); const box = shown.getBoundingClientRect(); return "
                                            "[Math.round(box.left + shown.clientLeft), Math.round(box.top + "
                                            "shown.clientTop)]; })()");
        return {box.at(0).get<int>(), box.at(1).get<int>()};
    }

    // The screenshot shows frame `number`'s own picture where it differs from the frame `other`.
    testing::AssertionResult PictureIsFrame(int number, int other) {
        const Snapped& shown = Frame(number);
        const Json labels = browser_->Evaluate(
            "Array.from(document.querySelectorAll('#overlay text'), function (label) { const box = "
            "label.getBBox(); return [box.x, box.y, box.width, box.height]; })");
        const std::vector<std::pair<int, int>> points =
            TellingPoints(shown, Frame(other), labels.get<std::vector<LabelBox>>());
        if (points.size() < 20)
            return testing::AssertionFailure() << "frames " << number << " and " << other << " look alike";
        const ::Frame shot = browser_->Screenshot();
        const auto [left, top] = ContentOrigin("picture");
        int wrong = 0;
        for (const auto& [x, y] : points) {
            if (!Near(ShotAt(shot, left + x, top + y), shown.picture.At(x, shown.picture.height - 1 - y)))
                ++wrong;
        }
        if (wrong > 0)
            return testing::AssertionFailure()
                   << wrong << " of " << points.size() << " pixels are not frame " << number << "'s";
        return testing::AssertionSuccess();
    }

    TemporaryFolder own_folder_;
    std::unique_ptr<PageBrowser> browser_;
};

// The slider by hand: a click at its middle shows the middle frame, then its keys walk it.
TEST_F(PageInteractionTest, SliderShowsTheFrameItReaches) {
    Open();
    ASSERT_EQ(ShownFrame(), kFirstFrame);
    browser_->Click(CentreOf("#slider"));
    const int middle = kFirstFrame + (kFrameCount - 1) / 2 * kFrameStep;
    EXPECT_EQ(ShownFrame(), middle) << "a click at the slider's middle";
    EXPECT_TRUE(PictureIsFrame(middle, kFirstFrame));
    EXPECT_EQ(Link(), "#frame=" + std::to_string(middle));
    struct Move {
        const char* key;
        int frame;
    };
    for (const Move& move : {Move{"End", kLastFrame}, Move{"ArrowLeft", kLastFrame - kFrameStep},
                             Move{"Home", kFirstFrame}, Move{"ArrowRight", kFirstFrame + kFrameStep}}) {
        SCOPED_TRACE(move.key);
        const int before = ShownFrame();
        browser_->Press(move.key);
        EXPECT_EQ(ShownFrame(), move.frame);
        EXPECT_TRUE(PictureIsFrame(move.frame, before));
        EXPECT_EQ(Link(), "#frame=" + std::to_string(move.frame));
    }
}

// Play shows every frame in turn, goes on from the last to the first, and Pause stops it there.
TEST_F(PageInteractionTest, PlayGoesRoundTheFramesAndPauseStopsIt) {
    Open("#frame=" + std::to_string(kLastFrame - 2 * kFrameStep));
    browser_->Evaluate(
        "window.seen = []; new MutationObserver(function () { window.seen.push(Number("
        "document.getElementById('frame-number').textContent)); }).observe("
        "document.getElementById('frame-number'), { childList: true, characterData: true, subtree: true }); "
        "true");
    const PagePoint play = CentreOf("#play");
    browser_->Click(play);
    EXPECT_EQ(browser_->Evaluate("document.getElementById('play').textContent"), "Pause");
    ASSERT_TRUE(browser_->WaitUntil("window.seen.length >= " + std::to_string(kFrameCount + 4)));
    browser_->Click(play);
    EXPECT_EQ(browser_->Evaluate("document.getElementById('play').textContent"), "Play");
    const Json seen = browser_->Evaluate("window.seen");
    ASSERT_GE(seen.size(), static_cast<std::size_t>(kFrameCount + 4));
    int expected = kLastFrame - 2 * kFrameStep;
    for (const Json& frame : seen) {
        expected = expected == kLastFrame ? kFirstFrame : expected + kFrameStep;
        ASSERT_EQ(frame.get<int>(), expected) << "in the frames shown: " << seen;
    }
    // Long enough for Play to have shown several more frames, had it gone on.
    browser_->Evaluate("new Promise(function (done) { setTimeout(done, 300); })");
    EXPECT_EQ(browser_->Evaluate("window.seen.length"), seen.size()) << "frames shown after Pause";
    const int stopped = ShownFrame();
    EXPECT_EQ(stopped, seen.back().get<int>());
    EXPECT_EQ(Link(), "#frame=" + std::to_string(stopped));
    EXPECT_TRUE(PictureIsFrame(stopped, stopped == kFirstFrame ? kLastFrame : stopped - kFrameStep));
}

// The 3-D view by hand. It orbits the point its camera looks at (scene 9: the world's origin): a drag
// of one pixel turns the world 0.01 radian about its own y axis (across) or the view's x axis
// (down); the wheel moves the camera along its axis, e^(0.001 per pixel of wheel) times as far.
struct ViewCase {
    std::string name;
    PagePoint drag;      // From the view's centre; none for a turn of the wheel.
    double wheel = 0.0;  // Pixels, down positive.
    double yaw = 0.0;
    double pitch = 0.0;
    double zoom = 1.0;
};
TOVREL_PRINT_CASE_AS_NAME(ViewCase)

const ViewCase kViewCases[] = {
    {"DragRightTurnsAboutTheWorldsY", {60, 0}, 0, 0.6, 0, 1},
    {"DragLeftTurnsTheOtherWay", {-60, 0}, 0, -0.6, 0, 1},
    {"DragDownTipsTheViewOver", {0, 50}, 0, 0, 0.5, 1},
    {"WheelDownMovesAway", {0, 0}, 400, 0, 0, std::exp(0.4)},
    {"WheelUpComesNearer", {0, 0}, -300, 0, 0, std::exp(-0.3)},
};

class PageViewTest : public PageInteractionTest, public testing::WithParamInterface<ViewCase> {};

TEST_P(PageViewTest, ViewTurnsAndZoomsAsAskedWithTheAxesWhereTheCameraPutsThem) {
    const ViewCase& row = GetParam();
    Open("#frame=150");
    const std::vector<int> box = ContentBox("view");
    const int left = box[0], top = box[1], width = box[2], height = box[3];
    const PagePoint centre = CentreOf("#view");
    const double distance = glm::length(glm::dvec3(5, 10, 50));
    const auto view_of = [&](double yaw, double pitch, double zoom) {
        return glm::translate(glm::dmat4(1), {0, 0, -distance * zoom}) *
               glm::rotate(glm::dmat4(1), pitch, {1, 0, 0}) *
               glm::translate(glm::dmat4(1), {0, 0, distance}) * StandardView() *
               glm::rotate(glm::dmat4(1), yaw, {0, 1, 0});
    };
    const auto in_view = [&](const glm::dmat4& view, const glm::dvec3& world) {
        const glm::dvec3 at =
            glm::project(world, view, ExpectedProjection(), glm::dvec4(0, 0, width, height));
        return std::pair<int, int>{left + static_cast<int>(std::floor(at.x)),
                                   top + height - 1 - static_cast<int>(std::floor(at.y))};
    };
    const auto pure = [](Rgb expected) { return [expected](const Rgb& c) { return Near(c, expected); }; };
    struct Axis {
        const char* name;
        glm::dvec3 point;
        Rgb colour;
    };
    const Axis axes[] = {{"x", {18, 0, 0}, kRed}, {"z", {0, 0, 18}, kBlue}, {"y", {0, 10, 0}, kGreen}};
    const glm::dmat4 before = view_of(0, 0, 1);
    const glm::dmat4 after = view_of(row.yaw, row.pitch, row.zoom);
    const ::Frame start = browser_->Screenshot();
    for (const Axis& axis : axes) {
        const auto [x, y] = in_view(before, axis.point);
        ASSERT_TRUE(NearPixel(start, x, y, pure(axis.colour), kShotReach))
            << "the world's " << axis.name << " axis at the start";
    }
    if (row.wheel != 0.0) {
        browser_->Wheel(centre, row.wheel);
    } else {
        browser_->Drag(centre, {centre.x + row.drag.x, centre.y + row.drag.y});
    }
    const ::Frame shot = browser_->Screenshot();
    int moved = 0;
    for (const Axis& axis : axes) {
        SCOPED_TRACE(std::string("the world's ") + axis.name + " axis");
        const auto [x, y] = in_view(after, axis.point);
        const bool inside = x >= left + 3 && x < left + width - 3 && y >= top + 3 && y < top + height - 3;
        if (!inside) continue;  // Turned or zoomed out of the view.
        EXPECT_TRUE(NearPixel(shot, x, y, pure(axis.colour), kShotReach))
            << "not where the camera puts it: (" << x << ", " << y << ")";
        // It reached a place it was not at.
        if (!NearPixel(start, x, y, pure(axis.colour), kShotReach)) ++moved;
        // Its old place tells only once the whole axis, drawn 20 long from the origin, has left it.
        const auto [was_x, was_y] = in_view(before, axis.point);
        const auto [origin_x, origin_y] = in_view(after, glm::dvec3(0));
        const auto [end_x, end_y] = in_view(after, glm::normalize(axis.point) * 20.0);
        const glm::dvec2 along(end_x - origin_x, end_y - origin_y);
        const glm::dvec2 from_origin(was_x - origin_x, was_y - origin_y);
        const double part = std::clamp(glm::dot(from_origin, along) / glm::dot(along, along), 0.0, 1.0);
        if (glm::length(from_origin - part * along) < 8) continue;
        EXPECT_FALSE(NearPixel(shot, was_x, was_y, pure(axis.colour), kShotReach))
            << "still where it was: (" << was_x << ", " << was_y << ")";
    }
    EXPECT_GE(moved, 1) << "no axis seen to move";
}

INSTANTIATE_TEST_SUITE_P(Cases, PageViewTest, testing::ValuesIn(kViewCases), CaseName());

// Lit on the picture: the chosen rectangle's stroke, #ff8000.
bool IsChosenOrange(const Rgb& c) {
    return std::fabs(c.r - 1.0f) <= kProbeTolerance && std::fabs(c.g - 128.0f / 255.0f) <= kProbeTolerance &&
           c.b <= kProbeTolerance;
}

// A solid chosen by a click on its row stays chosen as the slider moves: its row, its rectangle lit
// where that frame's report puts it, its section and the link.
TEST_F(PageInteractionTest, ChosenSolidStaysChosenOnEveryFrame) {
    Open();
    browser_->Click(CentreOf("#solids tbody tr[data-solid=\"2\"]"));
    EXPECT_EQ(Link(), "#frame=" + std::to_string(kFirstFrame) + "&solid=2");
    browser_->Click(CentreOf("#slider"));
    browser_->Press("End");
    for (const int frame : {kLastFrame, kLastFrame - kFrameStep}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame != kLastFrame) browser_->Press("ArrowLeft");
        ASSERT_EQ(ShownFrame(), frame);
        EXPECT_EQ(Link(), "#frame=" + std::to_string(frame) + "&solid=2");
        EXPECT_EQ(browser_->Evaluate("Array.from(document.querySelectorAll('#solids tbody tr.chosen'), "
                                     "function (row) { return row.dataset.solid; })"),
                  Json::array({"2"}));
        EXPECT_EQ(browser_->Evaluate("document.getElementById('solid-section').hidden"), false);
        EXPECT_EQ(browser_->Evaluate("document.getElementById('solid-title').textContent"),
                  "Solid 2: sphere, radius 2");
        const Json& screen = Frame(frame).report.at("solids").at(1).at("screen");
        const ::Frame shot = browser_->Screenshot();
        const auto [left, top] = ContentOrigin("picture");
        const int x0 = screen.at(0).get<int>(), y0 = screen.at(1).get<int>(),
                  x1 = screen.at(2).get<int>() - 1, y1 = screen.at(3).get<int>() - 1;
        for (const auto& [x, y] :
             {std::pair{x0, (y0 + y1) / 2}, std::pair{x1, (y0 + y1) / 2}, std::pair{(x0 + x1) / 2, y0}}) {
            EXPECT_TRUE(NearPixel(shot, left + x, top + y, IsChosenOrange, kShotReach))
                << "solid 2's rectangle not lit at (" << x << ", " << y << ")";
        }
    }
}

// A scene whose frames draw 3, 1 and 3 cubes (slot 10 of the page scenes): a solid chosen on frame 1
// that frame 2 does not have is let go there (no row, rectangle or section, and the link without it)
// and stays let go on frame 3; one that frame 2 has stays chosen.
TEST_F(PageInteractionTest, ChoiceOfASolidAFrameLacksIsLetGo) {
    const TemporaryFolder folder;
    const std::string page = WritePage(TOVREL_PAGE_SCENES, {"10", "--frames", "1:3"}, folder);
    const Snapped first = Snap(TOVREL_PAGE_SCENES, 10, 1, folder);
    ASSERT_EQ(first.report.at("solids").size(), 3U);
    const auto chosen_rows = [&] {
        return browser_->Evaluate(
            "Array.from(document.querySelectorAll('#solids tbody tr.chosen'), "
            "function (row) { return row.dataset.solid; })");
    };
    struct Choice {
        std::string solid;
        bool kept;
    };
    for (const Choice& choice : {Choice{"3", false}, Choice{"1", true}}) {
        SCOPED_TRACE("solid " + choice.solid);
        browser_->Open("about:blank", "true");  // So the page loads afresh, not only its link changes.
        browser_->Open("file://" + page + "#frame=1&solid=" + choice.solid, kReady);
        ASSERT_EQ(chosen_rows(), Json::array({choice.solid}));
        browser_->Click(CentreOf("#slider"));
        ASSERT_EQ(ShownFrame(), 2);
        EXPECT_EQ(browser_->Evaluate("document.querySelectorAll('#solids tbody tr').length"), 1);
        EXPECT_EQ(chosen_rows(), choice.kept ? Json::array({choice.solid}) : Json::array());
        EXPECT_EQ(browser_->Evaluate("document.getElementById('solid-section').hidden"), !choice.kept);
        EXPECT_EQ(Link(), choice.kept ? "#frame=2&solid=" + choice.solid : "#frame=2");
        if (!choice.kept) {
            // Nothing lit where the let-go solid's rectangle was, nor anywhere on the picture.
            const ::Frame shot = browser_->Screenshot();
            const auto [left, top] = ContentOrigin("picture");
            int lit = 0;
            for (int y = 0; y < 600; ++y) {
                for (int x = 0; x < 800; ++x) lit += IsChosenOrange(ShotAt(shot, left + x, top + y)) ? 1 : 0;
            }
            EXPECT_EQ(lit, 0) << "pixels lit as chosen on frame 2";
        }
        browser_->Press("ArrowRight");
        ASSERT_EQ(ShownFrame(), 3);
        EXPECT_EQ(chosen_rows(), choice.kept ? Json::array({choice.solid}) : Json::array());
        EXPECT_EQ(Link(), choice.kept ? "#frame=3&solid=" + choice.solid : "#frame=3");
    }
}

// Pointing and clicking on the picture: the mouse over a solid's rectangle lights it and its row (blue),
// a click on it chooses it (orange), and a click on the chosen one lets it go.
bool IsHoveredBlue(const Rgb& c) {  // The pointed rectangle's stroke, #0060e0.
    return c.r <= kProbeTolerance && std::fabs(c.g - 96.0f / 255.0f) <= kProbeTolerance &&
           std::fabs(c.b - 224.0f / 255.0f) <= kProbeTolerance;
}

TEST_F(PageInteractionTest, PointingAndClickingARectangleLightsAndChoosesItsSolid) {
    Open("#frame=150");
    const Json& solids = Frame(150).report.at("solids");
    // The last solid drawn: its rectangle is the overlay's topmost, so the click is its own.
    const std::size_t last = solids.size();
    const Json& screen = solids.at(last - 1).at("screen");
    ASSERT_TRUE(screen.is_array());
    const int x0 = screen.at(0).get<int>(), y0 = screen.at(1).get<int>();
    const int x1 = screen.at(2).get<int>() - 1, y1 = screen.at(3).get<int>() - 1;
    const std::pair<int, int> origin = ContentOrigin("picture");
    const int left = origin.first;
    const int top = origin.second;
    const PagePoint inside{left + (x0 + x1) / 2.0, top + (y0 + y1) / 2.0};
    const auto edges_are = [&](const ::Frame& shot, const auto& test) {
        int lit = 0;
        for (const auto& [x, y] : {std::pair{x0, (y0 + y1) / 2}, std::pair{x1, (y0 + y1) / 2},
                                   std::pair{(x0 + x1) / 2, y0}, std::pair{(x0 + x1) / 2, y1}})
            lit += NearPixel(shot, left + x, top + y, test, kShotReach) ? 1 : 0;
        return lit;
    };
    const std::string number = std::to_string(last);
    const std::string row_class =
        "document.querySelector('#solids tbody tr[data-solid=\"" + number + "\"]').className";
    browser_->Click(PagePoint{inside.x, inside.y});  // Moves there first: pointed at, then chosen.
    EXPECT_EQ(browser_->Evaluate(row_class), "chosen");
    EXPECT_EQ(Link(), "#frame=150&solid=" + number);
    EXPECT_EQ(edges_are(browser_->Screenshot(), IsChosenOrange), 4) << "the chosen rectangle, orange";
    browser_->Click(PagePoint{inside.x, inside.y});
    EXPECT_EQ(browser_->Evaluate(row_class), "hovered")
        << "a second click lets it go; it is still pointed at";
    EXPECT_EQ(Link(), "#frame=150");
    EXPECT_EQ(edges_are(browser_->Screenshot(), IsHoveredBlue), 4) << "the pointed rectangle, blue";
    EXPECT_EQ(browser_->Evaluate("document.getElementById('solid-section').hidden"), true);
}

// The chosen solid's chain stepped by its buttons: each click shows the step it leads to, marks that
// call (aria-current="step") and writes it into the link; the checkbox reads the chain from its last
// call back, marking the calls from the last.
TEST_F(PageInteractionTest, StepButtonsWalkTheChosenSolidsChain) {
    Open("#frame=150&solid=2");
    const std::size_t calls = Frame(150).report.at("solids").at(1).at("chain").size();
    ASSERT_GE(calls, 3U);
    const std::string count = std::to_string(calls);
    const auto marked_row = [&] {
        return browser_->Evaluate(
            "Array.from(document.querySelectorAll('#chain tr')).findIndex(function (row) { "
            "return row.getAttribute('aria-current') === 'step'; })");
    };
    const auto said = [&] {
        return browser_->Evaluate("document.getElementById('step-number').textContent");
    };
    struct Click {
        const char* button;
        int step;
        int row;  // The chain's row marked, -1 for none.
        bool world;
    };
    const int n = static_cast<int>(calls);
    const Click clicks[] = {
        {"#step-first", 0, -1, false},  {"#step-forward", 1, 0, false},  {"#step-forward", 2, 1, false},
        {"#step-back", 1, 0, false},    {"#step-last", n, n - 1, false}, {"#step-world", n, 0, true},
        {"#step-back", n - 1, 1, true}, {"#step-first", 0, -1, true},    {"#step-forward", 1, n - 1, true},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(std::string(click.button) + " to step " + std::to_string(click.step));
        browser_->Click(CentreOf(click.button));
        EXPECT_EQ(said(), click.step == 0 ? "step 0 of " + count + ": the start"
                                          : "step " + std::to_string(click.step) + " of " + count);
        EXPECT_EQ(marked_row(), click.row);
        EXPECT_EQ(Link(), "#frame=150&solid=2&step=" + std::to_string(click.step) +
                              (click.world ? "&reading=world" : ""));
    }
}

// A link to a frame the page does not hold says so and shows where the page is; a new link typed into
// the open page (the address's #, without reloading) shows its frame and solid and drops the note.
TEST_F(PageInteractionTest, LinksAreFollowedAndOneToAFrameNotHeldSaysSo) {
    Open("#frame=141");
    EXPECT_EQ(ShownFrame(), kFirstFrame);
    EXPECT_EQ(browser_->Evaluate("document.getElementById('link-note').hidden"), false);
    EXPECT_EQ(browser_->Evaluate("document.getElementById('link-note').textContent"),
              "The link asks for frame 141, which this page does not hold.");
    browser_->Evaluate("window.loads = (window.loads || 0) + 1; true");  // Gone if the page reloads.
    browser_->Open("file://" + Files().page + "#frame=156&solid=2",
                   "window.location.hash === '#frame=156&solid=2'");
    // The address changed: the page's handler of that runs before a task queued now.
    browser_->Evaluate("new Promise(function (done) { setTimeout(function () { done(true); }, 0); })");
    EXPECT_EQ(ShownFrame(), 156);
    EXPECT_EQ(browser_->Evaluate("window.loads"), 1) << "the page reloaded";
    EXPECT_EQ(browser_->Evaluate("document.getElementById('link-note').hidden"), true);
    EXPECT_EQ(browser_->Evaluate("document.getElementById('solid-title').textContent"),
              "Solid 2: sphere, radius 2");
    EXPECT_TRUE(PictureIsFrame(156, kFirstFrame));
}

}  // namespace
