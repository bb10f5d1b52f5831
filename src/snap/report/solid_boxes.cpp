#include "snap/report/solid_boxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The box of a shape kind, per unit of its "size" parameter where it has one. Measured from
// freeglut's own vertices where the shape is not a simple solid.
struct UnitBox {
    std::string_view kind;
    glm::dvec3 low;
    glm::dvec3 high;
};

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt6 = 2.449489742783178;
constexpr double kGoldenRatio = 1.618033988749895;

const UnitBox kFixedBoxes[] = {
    {"tetrahedron", {-1.0 / 3.0, -kSqrt2 / 3.0, -kSqrt6 / 3.0}, {1.0, 2.0 * kSqrt2 / 3.0, kSqrt6 / 3.0}},
    {"octahedron", {-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}},
    {"dodecahedron",
     {-kGoldenRatio, -kGoldenRatio, -kGoldenRatio},
     {kGoldenRatio, kGoldenRatio, kGoldenRatio}},
    {"icosahedron", {-1.0, -0.8945, -0.8507}, {1.0, 0.8945, 0.8507}},
    {"rhombic dodecahedron", {-0.7072, -0.7072, -1.0}, {0.7072, 0.7072, 1.0}},
};

const UnitBox kSizedBoxes[] = {
    {"cube", {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}},
    {"teapot", {-1.5, -0.7875, -1.0}, {1.7170, 0.7875, 1.0}},
    {"teacup", {-0.6880, -0.3025, -0.6880}, {0.6880, 0.3025, 0.6880}},
    {"teaspoon", {-0.0932, -0.0525, -0.1514}, {0.0932, 0.0558, 0.7051}},
};

double ParameterOr(const SolidCall& solid, std::string_view name, double fallback) {
    for (const SolidParameter& parameter : solid.parameters) {
        if (parameter.name == name) return parameter.value;
    }
    return fallback;
}

// A segment of clip space cut to the part between the near and far planes; false when none is left.
bool ClipToDepthRange(glm::dvec4& a, glm::dvec4& b) {
    const auto clip = [&](double fa, double fb) {
        if (fa < 0.0 && fb < 0.0) return false;
        if (fa < 0.0) a += (b - a) * (fa / (fa - fb));
        if (fb < 0.0) b += (a - b) * (fb / (fb - fa));
        return true;
    };
    return clip(a.z + a.w, b.z + b.w) && clip(a.w - a.z, b.w - b.z);
}

// The pixels from `low` to `high` on one axis, edges rounded to the nearest pixel boundary; a span
// thinner than a pixel still covers the one pixel its middle falls on.
void PixelSpan(double low, double high, int* first, int* end) {
    *first = static_cast<int>(std::lround(low));
    *end = static_cast<int>(std::lround(high));
    if (*first == *end) {
        *first = static_cast<int>(std::floor((low + high) / 2.0));
        *end = *first + 1;
    }
}

// A round shape is a sum of simple parts: a ball of some radius swept along a circle of the xy plane
// (a radius of 0 for either), about a point on its own z axis. Under a matrix M, a circle of radius c
// reaches c * |(M[i][0], M[i][1])| along world axis i, a ball of radius b reaches b * |row i of M|:
// the exact box of the shape under M, however it is turned or stretched.
struct RoundPart {
    double height;  // Its point on the own z axis.
    double circle;  // The radius of the circle it is swept along.
    double ball;    // The radius of the ball swept.

    void Widen(const glm::dmat4& model, glm::dvec3* low, glm::dvec3* high) const {
        const glm::dvec3 middle(model * glm::dvec4(0.0, 0.0, height, 1.0));
        for (int axis = 0; axis < 3; ++axis) {
            const glm::dvec3 row{model[0][axis], model[1][axis], model[2][axis]};
            const double reach = circle * glm::length(glm::dvec2(row)) + ball * glm::length(row);
            (*low)[axis] = std::min((*low)[axis], middle[axis] - reach);
            (*high)[axis] = std::max((*high)[axis], middle[axis] + reach);
        }
    }
};

std::vector<RoundPart> SpherePart(const SolidCall& solid) {
    return {{0.0, 0.0, ParameterOr(solid, "radius", 1.0)}};
}
// Its base and its top, two discs; a cone's top is its apex.
std::vector<RoundPart> CylinderParts(const SolidCall& solid) {
    const double radius = ParameterOr(solid, "radius", 1.0);
    return {{0.0, radius, 0.0}, {ParameterOr(solid, "height", 1.0), radius, 0.0}};
}
std::vector<RoundPart> ConeParts(const SolidCall& solid) {
    return {{0.0, ParameterOr(solid, "base", 1.0), 0.0}, {ParameterOr(solid, "height", 1.0), 0.0, 0.0}};
}
// The tube, a ball swept round the z axis at the outer radius.
std::vector<RoundPart> TorusPart(const SolidCall& solid) {
    return {{0.0, ParameterOr(solid, "outer radius", 1.0), ParameterOr(solid, "inner radius", 0.0)}};
}

struct RoundShape {
    std::string_view kind;
    std::vector<RoundPart> (*parts)(const SolidCall& solid);
};
const RoundShape kRoundShapes[] = {
    {"sphere", SpherePart}, {"cylinder", CylinderParts}, {"cone", ConeParts}, {"torus", TorusPart}};

}  // namespace

std::string_view BaseKind(std::string_view kind) {
    constexpr std::string_view kWire = "wire ";
    return kind.substr(0, kWire.size()) == kWire ? kind.substr(kWire.size()) : kind;
}

void SolidOwnBox(const SolidCall& solid, glm::dvec3* low, glm::dvec3* high) {
    const std::string_view kind = BaseKind(solid.kind);
    for (const UnitBox& box : kSizedBoxes) {
        if (box.kind != kind) continue;
        const double size = ParameterOr(solid, "size", 1.0);
        *low = box.low * size;
        *high = box.high * size;
        return;
    }
    for (const UnitBox& box : kFixedBoxes) {
        if (box.kind != kind) continue;
        *low = box.low;
        *high = box.high;
        return;
    }
    if (kind == "sphere") {
        const double radius = ParameterOr(solid, "radius", 1.0);
        *low = glm::dvec3(-radius);
        *high = glm::dvec3(radius);
    } else if (kind == "cone" || kind == "cylinder") {  // Along +z from its base on z = 0.
        const double radius = ParameterOr(solid, kind == "cone" ? "base" : "radius", 1.0);
        *low = {-radius, -radius, 0.0};
        *high = {radius, radius, ParameterOr(solid, "height", 1.0)};
    } else if (kind == "torus") {  // Round the z axis; the outer radius reaches the middle of the tube.
        const double reach =
            ParameterOr(solid, "outer radius", 1.0) + ParameterOr(solid, "inner radius", 0.0);
        const double tube = ParameterOr(solid, "inner radius", 0.0);
        *low = {-reach, -reach, -tube};
        *high = {reach, reach, tube};
    } else if (kind == "sierpinski sponge") {  // A tetrahedron scaled and moved by the call's values.
        const double scale = ParameterOr(solid, "scale", 1.0);
        const glm::dvec3 offset{ParameterOr(solid, "offset x", 0.0), ParameterOr(solid, "offset y", 0.0),
                                ParameterOr(solid, "offset z", 0.0)};
        const UnitBox& tetrahedron = kFixedBoxes[0];
        *low = offset + tetrahedron.low * scale;
        *high = offset + tetrahedron.high * scale;
    } else {  // A kind this table does not know: its origin only.
        *low = glm::dvec3(0.0);
        *high = glm::dvec3(0.0);
    }
}

void WorldBox(const SolidCall& solid, const glm::dvec3& own_low, const glm::dvec3& own_high,
              const glm::dmat4& model, glm::dvec3* low, glm::dvec3* high) {
    const std::string_view kind = BaseKind(solid.kind);
    const auto round = std::find_if(std::begin(kRoundShapes), std::end(kRoundShapes),
                                    [&](const RoundShape& shape) { return shape.kind == kind; });
    if (round != std::end(kRoundShapes)) {
        *low = glm::dvec3(std::numeric_limits<double>::infinity());
        *high = -*low;
        for (const RoundPart& part : round->parts(solid)) part.Widen(model, low, high);
        return;
    }
    *low = glm::dvec3(std::numeric_limits<double>::infinity());
    *high = -*low;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner{(i & 1) != 0 ? own_high.x : own_low.x, (i & 2) != 0 ? own_high.y : own_low.y,
                                (i & 4) != 0 ? own_high.z : own_low.z};
        const glm::dvec3 world(model * glm::dvec4(corner, 1.0));
        *low = glm::min(*low, world);
        *high = glm::max(*high, world);
    }
}

std::optional<ScreenRect> ProjectBox(const glm::dvec3& low, const glm::dvec3& high,
                                     const glm::dmat4& modelview, const glm::dmat4& projection,
                                     const glm::ivec4& viewport, int window_width, int window_height) {
    std::array<glm::dvec4, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner{(i & 1) != 0 ? high.x : low.x, (i & 2) != 0 ? high.y : low.y,
                                (i & 4) != 0 ? high.z : low.z};
        corners[static_cast<std::size_t>(i)] = projection * modelview * glm::dvec4(corner, 1.0);
    }
    // The corners in front of the eye and the points where the edges cross the near or far plane hold
    // the visible part's outline.
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_x = -min_x;
    double max_y = -min_x;
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t bit = 1; bit < 8; bit <<= 1) {
            if ((i & bit) != 0) continue;
            glm::dvec4 a = corners[i];
            glm::dvec4 b = corners[i | bit];
            if (!ClipToDepthRange(a, b)) continue;
            for (const glm::dvec4& point : {a, b}) {
                const double x = viewport[0] + (point.x / point.w + 1.0) * 0.5 * viewport[2];
                const double y = viewport[1] + (point.y / point.w + 1.0) * 0.5 * viewport[3];
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
        }
    }
    min_x = std::max({min_x, static_cast<double>(viewport[0]), 0.0});
    min_y = std::max({min_y, static_cast<double>(viewport[1]), 0.0});
    max_x =
        std::min({max_x, static_cast<double>(viewport[0] + viewport[2]), static_cast<double>(window_width)});
    max_y =
        std::min({max_y, static_cast<double>(viewport[1] + viewport[3]), static_cast<double>(window_height)});
    if (!(min_x < max_x && min_y < max_y)) return std::nullopt;
    ScreenRect rect;
    PixelSpan(min_x, max_x, &rect.left, &rect.right);
    PixelSpan(window_height - max_y, window_height - min_y, &rect.top, &rect.bottom);
    return rect;
}
