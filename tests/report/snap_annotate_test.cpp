// tovrel-snap --annotate against the report of the same frame: each solid's rectangle outlined in
// black exactly on the report's pixel rectangle, its number in a label at the top left, its own axes
// dashed in the axis colours where the documented transformations put them, and every pixel outside
// the rectangles as in the plain picture, which itself holds no overlay. Catches an outline one pixel
// off or with a flipped row, a missing label, axes drawn under the wrong matrix or in the world
// triad's style, and overlay or leftover state reaching a picture that was not asked to carry it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "case_name.h"
#include "documented_scenes.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

struct AnnotateCase {
    const char* name;
    int scene;
    int frame;
};
TOVREL_PRINT_CASE_AS_NAME(AnnotateCase)

const AnnotateCase kAnnotateCases[] = {
    {"Scene6Frame1", 6, 1},
    {"Scene9Frame150", 9, 150},
};

struct Rectangle {
    int left, top, right, bottom;  // Pixels from the top left; right and bottom exclusive.
};

// The overlay's colours are exact: it draws flat, unlit, without blending.
bool IsColour(const Frame& frame, int x, int top_row, Rgb colour) {
    const int y = frame.height - 1 - top_row;
    if (!frame.Contains(x, y)) return false;
    const Rgb at = frame.At(x, y);
    return at.r == colour.r && at.g == colour.g && at.b == colour.b;
}

constexpr Rgb kBlack{0.0f, 0.0f, 0.0f};

// The pixels of a one-pixel frame around a rectangle grown by `grow` (negative: shrunk).
std::vector<std::pair<int, int>> Ring(const Rectangle& r, int grow) {
    const int left = r.left - grow;
    const int right = r.right - 1 + grow;
    const int top = r.top - grow;
    const int bottom = r.bottom - 1 + grow;
    std::vector<std::pair<int, int>> pixels;
    for (int x = left; x <= right; ++x) pixels.insert(pixels.end(), {{x, top}, {x, bottom}});
    for (int y = top + 1; y < bottom; ++y) pixels.insert(pixels.end(), {{left, y}, {right, y}});
    return pixels;
}

struct Pictures {
    std::string report;  // JSON.
    Frame plain;
    Frame annotated;
};

Pictures Snap(const AnnotateCase& row) {
    const TemporaryFolder folder;
    const std::string scene = std::to_string(row.scene);
    const std::string frame = std::to_string(row.frame);
    const SnapResult explained =
        RunSnap({{scene, "--frame", frame, "--explain", "--json", "-o", folder.File("plain.png")}, "", {}});
    EXPECT_EQ(explained.ending.status, 0) << explained.error;
    const SnapResult annotated =
        RunSnap({{scene, "--frame", frame, "--annotate", "-o", folder.File("annotated.png")}, "", {}});
    EXPECT_EQ(annotated.ending.status, 0) << annotated.error;
    EXPECT_EQ(annotated.out, folder.File("annotated.png") + "\n");
    Pictures pictures;
    pictures.report = explained.out;
    pictures.plain = ReadPng(folder.File("plain.png")).value_or(Frame{});
    pictures.annotated = ReadPng(folder.File("annotated.png")).value_or(Frame{});
    return pictures;
}

std::vector<Rectangle> ReportedRectangles(const nlohmann::json& report) {
    std::vector<Rectangle> rectangles;
    for (const nlohmann::json& solid : report.at("solids")) {
        const nlohmann::json& screen = solid.at("screen");
        rectangles.push_back({screen.at(0).get<int>(), screen.at(1).get<int>(), screen.at(2).get<int>(),
                              screen.at(3).get<int>()});
    }
    return rectangles;
}

class SnapAnnotateTest : public testing::TestWithParam<AnnotateCase> {};

TEST_P(SnapAnnotateTest, DrawsTheReportsRectanglesNumbersAndOwnAxes) {
    const AnnotateCase& row = GetParam();
    const Pictures pictures = Snap(row);
    const nlohmann::json report = nlohmann::json::parse(pictures.report, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << "no JSON report";
    ASSERT_EQ(pictures.plain.width, kWindowWidth);
    ASSERT_EQ(pictures.annotated.width, kWindowWidth);
    const std::vector<Rectangle> rectangles = ReportedRectangles(report);
    const std::vector<ExpectedSolid> solids = DocumentedSolids(row.scene, row.frame);
    ASSERT_EQ(rectangles.size(), solids.size());

    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        SCOPED_TRACE("solid " + std::to_string(i + 1));
        const Rectangle& r = rectangles[i];
        // Labels lie over outlines: another solid's label box (12 x 14 for one digit) may cover this one.
        const auto under_other_label = [&](int x, int y) {
            for (std::size_t j = 0; j < rectangles.size(); ++j) {
                const Rectangle& o = rectangles[j];
                if (j != i && x >= o.left && x < o.left + 12 && y >= o.top && y < o.top + 14) return true;
            }
            return false;
        };
        int off_outline = 0;
        for (const auto& [x, y] : Ring(r, 0)) {
            off_outline += IsColour(pictures.annotated, x, y, kBlack) || under_other_label(x, y) ? 0 : 1;
        }
        EXPECT_EQ(off_outline, 0) << "outline pixels that are not black";
        // Just outside and just inside, black only where another solid's outline or label crosses.
        for (const int grow : {1, -1}) {
            const std::vector<std::pair<int, int>> ring = Ring(r, grow);
            const auto black = std::count_if(ring.begin(), ring.end(), [&](const auto& pixel) {
                return IsColour(pictures.annotated, pixel.first, pixel.second, kBlack);
            });
            EXPECT_LT(black, static_cast<long>(ring.size()) / 2)
                << "black pixels beside the outline, " << grow;
        }
        // The label: white digits on black in the rectangle's top left corner, 14 pixels high.
        int white = 0;
        for (int y = r.top; y < r.top + 14; ++y) {
            for (int x = r.left; x < r.left + 12; ++x)
                white += IsColour(pictures.annotated, x, y, kWhite) ? 1 : 0;
        }
        EXPECT_GE(white, 6) << "white pixels of the number's label";

        // Own axes from the centre to the faces, under the documented model matrix: along each one
        // long enough to see, pixels of its colour and of the dashes' black edge.
        const glm::dmat4 modelview = StandardView() * solids[i].model;
        const glm::dvec3 half = solids[i].HalfExtent();
        const glm::dvec4 viewport(0, 0, kWindowWidth, kWindowHeight);
        const glm::dvec3 centre = glm::project(glm::dvec3(0), modelview, ExpectedProjection(), viewport);
        const std::pair<glm::dvec3, Rgb> axes[] = {
            {{half.x, 0, 0}, kRed}, {{0, half.y, 0}, kGreen}, {{0, 0, half.z}, kBlue}};
        for (const auto& [tip_own, colour] : axes) {
            const glm::dvec3 tip = glm::project(tip_own, modelview, ExpectedProjection(), viewport);
            const double length = glm::length(glm::dvec2(tip - centre));
            if (length < 16) continue;
            int coloured = 0;
            int edge = 0;
            const int steps = static_cast<int>(length);
            for (int step = 2; step < steps - 2; ++step) {
                const glm::dvec3 at = centre + (tip - centre) * (static_cast<double>(step) / steps);
                const int x = static_cast<int>(std::floor(at.x));
                const int y = kWindowHeight - 1 - static_cast<int>(std::floor(at.y));
                bool found_colour = false;
                bool found_black = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        found_colour |= IsColour(pictures.annotated, x + dx, y + dy, colour);
                        found_black |= IsColour(pictures.annotated, x + dx, y + dy, kBlack);
                    }
                }
                coloured += found_colour ? 1 : 0;
                edge += found_black ? 1 : 0;
            }
            EXPECT_GE(coloured, steps / 4) << "axis coloured (" << colour.r << ", " << colour.g << ", "
                                           << colour.b << ") along " << steps << " pixels";
            EXPECT_GE(edge, steps / 4) << "dark edge of the dashed axis";
        }
    }

    // Outside every rectangle the annotated picture is the plain one; the plain one has no black.
    int changed_outside = 0;
    int plain_black = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            plain_black += IsColour(pictures.plain, x, y, kBlack) ? 1 : 0;
            const bool inside = std::any_of(rectangles.begin(), rectangles.end(), [&](const Rectangle& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            if (inside) continue;
            const Rgb a = pictures.plain.At(x, kWindowHeight - 1 - y);
            const Rgb b = pictures.annotated.At(x, kWindowHeight - 1 - y);
            changed_outside += a.r == b.r && a.g == b.g && a.b == b.b ? 0 : 1;
        }
    }
    EXPECT_EQ(changed_outside, 0) << "pixels outside the rectangles that the overlay changed";
    EXPECT_EQ(plain_black, 0) << "black pixels in the plain picture";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapAnnotateTest, testing::ValuesIn(kAnnotateCases), CaseName());

// A picture without --annotate is byte for byte the one the tool wrote before the overlay existed:
// the gallery's still of the walk, frame 150.
TEST(SnapAnnotateTest, PlainPictureIsUnchanged) {
    const TemporaryFolder folder;
    const SnapResult plain = RunSnap({{"9", "--frame", "150", "-o", folder.File("plain.png")}, "", {}});
    ASSERT_EQ(plain.ending.status, 0) << plain.error;
    const auto bytes = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string written = bytes(folder.File("plain.png"));
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written == bytes(std::string(TOVREL_SOURCE_DIR) + "/docs/scene-9.png"))
        << "frame 150 of scene 9 differs from docs/scene-9.png";
}

}  // namespace
