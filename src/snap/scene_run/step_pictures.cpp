#include "snap/scene_run/step_pictures.h"

#include <GL/freeglut.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "snap/report/solid_boxes.h"
#include "tovrel.h"

namespace {

constexpr float kFade = 0.75f;               // How much of the background the faded parts take.
constexpr GLfloat kOwnAxisWidth = 3.0f;      // Dashed in the axis colours over a black edge, as
constexpr GLfloat kOwnAxisEdgeWidth = 5.0f;  // the annotated picture draws them.
constexpr GLushort kOwnAxisDashes = 0x0F0F;
constexpr double kOwnAxisReach = 1.6;                   // Past the solid's own box, in its half-sizes.
constexpr GLfloat kTurnColour[3] = {1.0f, 0.5f, 0.0f};  // Orange: no scene or axis uses it.
constexpr GLfloat kTurnArcWidth = 3.0f;
constexpr GLfloat kTurnAxisWidth = 2.0f;
constexpr int kTurnArcPoints = 48;
constexpr double kTurnAxisReach = 1.3;  // The axis drawn past the arc's radius on either side.
// The caption in GLUT's fixed-width stroke font, sized to the picture: kCaptionLinesAcross lines of
// text would fill the picture's width, so that it reads the same at any size it is shown.
void* const kCaptionFont = GLUT_STROKE_MONO_ROMAN;
constexpr double kCaptionLinesAcross = 26.0;
constexpr double kStrokeAdvance = 104.76;  // The font's advance, capital height, and reach above and
constexpr double kStrokeCapital = 100.0;   // below the baseline, in its units.
constexpr double kStrokeAscent = 119.05;
constexpr double kStrokeDescent = 33.33;
constexpr double kCapitalOfLine = 0.62;  // Of the line's height.
constexpr double kMarginOfLine = 0.3;    // Round the text, and from the picture's edge.

// A parameter the recorded call lacks gives the fallback silently, so a name misspelt in the table
// below changes the shape instead of raising an error.
double Parameter(const SolidCall& solid, std::string_view name, double fallback) {
    return solid.Parameter(name).value_or(fallback);
}
// Parameters come back as doubles; a count is cut to an int here, and a missing one becomes 1.
int Count(const SolidCall& solid, std::string_view name) {
    return static_cast<int>(Parameter(solid, name, 1.0));
}

// Each GLUT shape from the parameters the observer recorded, by its kind without "wire ".
struct Shape {
    std::string_view kind;
    // Plain function pointers are enough because the lambdas in the table capture nothing. Both
    // functions draw with whatever modelview, colour and lighting are current.
    void (*solid)(const SolidCall& call);
    void (*wire)(const SolidCall& call);
};

// Kept out of the table because freeglut takes the offset as a pointer to three doubles, which
// needs a local array.
void SpongeOf(const SolidCall& call, bool wire) {
    double offset[3] = {Parameter(call, "offset x", 0.0), Parameter(call, "offset y", 0.0),
                        Parameter(call, "offset z", 0.0)};
    const int levels = Count(call, "levels");
    const double scale = Parameter(call, "scale", 1.0);
    if (wire) {
        glutWireSierpinskiSponge(levels, offset, scale);
    } else {
        glutSolidSierpinskiSponge(levels, offset, scale);
    }
}

// Kinds are matched whole, so each shape needs a row of its own here; the order of the rows does
// not matter.
const Shape kShapes[] = {
    {"cube", [](const SolidCall& c) { glutSolidCube(Parameter(c, "size", 1.0)); },
     [](const SolidCall& c) { glutWireCube(Parameter(c, "size", 1.0)); }},
    {"sphere",
     [](const SolidCall& c) {
         glutSolidSphere(Parameter(c, "radius", 1.0), Count(c, "slices"), Count(c, "stacks"));
     },
     [](const SolidCall& c) {
         glutWireSphere(Parameter(c, "radius", 1.0), Count(c, "slices"), Count(c, "stacks"));
     }},
    {"cone",
     [](const SolidCall& c) {
         glutSolidCone(Parameter(c, "base", 1.0), Parameter(c, "height", 1.0), Count(c, "slices"),
                       Count(c, "stacks"));
     },
     [](const SolidCall& c) {
         glutWireCone(Parameter(c, "base", 1.0), Parameter(c, "height", 1.0), Count(c, "slices"),
                      Count(c, "stacks"));
     }},
    {"torus",
     [](const SolidCall& c) {
         // GLUT takes the tube's radius first and the ring's second; sides go round the tube,
         // rings along the ring.
         glutSolidTorus(Parameter(c, "inner radius", 0.5), Parameter(c, "outer radius", 1.0),
                        Count(c, "sides"), Count(c, "rings"));
     },
     [](const SolidCall& c) {
         glutWireTorus(Parameter(c, "inner radius", 0.5), Parameter(c, "outer radius", 1.0),
                       Count(c, "sides"), Count(c, "rings"));
     }},
    {"cylinder",
     [](const SolidCall& c) {
         glutSolidCylinder(Parameter(c, "radius", 1.0), Parameter(c, "height", 1.0), Count(c, "slices"),
                           Count(c, "stacks"));
     },
     [](const SolidCall& c) {
         glutWireCylinder(Parameter(c, "radius", 1.0), Parameter(c, "height", 1.0), Count(c, "slices"),
                          Count(c, "stacks"));
     }},
    {"teapot", [](const SolidCall& c) { glutSolidTeapot(Parameter(c, "size", 1.0)); },
     [](const SolidCall& c) { glutWireTeapot(Parameter(c, "size", 1.0)); }},
    {"teacup", [](const SolidCall& c) { glutSolidTeacup(Parameter(c, "size", 1.0)); },
     [](const SolidCall& c) { glutWireTeacup(Parameter(c, "size", 1.0)); }},
    {"teaspoon", [](const SolidCall& c) { glutSolidTeaspoon(Parameter(c, "size", 1.0)); },
     [](const SolidCall& c) { glutWireTeaspoon(Parameter(c, "size", 1.0)); }},
    {"tetrahedron", [](const SolidCall&) { glutSolidTetrahedron(); },
     [](const SolidCall&) { glutWireTetrahedron(); }},
    {"octahedron", [](const SolidCall&) { glutSolidOctahedron(); },
     [](const SolidCall&) { glutWireOctahedron(); }},
    {"dodecahedron", [](const SolidCall&) { glutSolidDodecahedron(); },
     [](const SolidCall&) { glutWireDodecahedron(); }},
    {"icosahedron", [](const SolidCall&) { glutSolidIcosahedron(); },
     [](const SolidCall&) { glutWireIcosahedron(); }},
    {"rhombic dodecahedron", [](const SolidCall&) { glutSolidRhombicDodecahedron(); },
     [](const SolidCall&) { glutWireRhombicDodecahedron(); }},
    {"sierpinski sponge", [](const SolidCall& c) { SpongeOf(c, false); },
     [](const SolidCall& c) { SpongeOf(c, true); }},
};

// "wire cube" is split into the prefix and "cube", and so calls glutWireCube; plain "cube" calls
// glutSolidCube. A kind with no row in kShapes draws nothing.
void DrawShape(const SolidCall& call) {
    constexpr std::string_view kWire = "wire ";
    const std::string_view kind = call.kind;
    // substr stops at the end of the string, so a kind shorter than the prefix, such as "cube", is
    // simply compared whole and found unequal.
    const bool wire = kind.substr(0, kWire.size()) == kWire;
    const std::string_view base = wire ? kind.substr(kWire.size()) : kind;
    for (const Shape& shape : kShapes) {
        if (shape.kind == base) (wire ? shape.wire : shape.solid)(call);
    }
}

// Replaces the matrix instead of multiplying it, so nothing of the previous drawing's transform
// remains. GLM and OpenGL both store matrices by column, so no transpose is needed. The matrix
// mode is left at GL_MODELVIEW.
void LoadModelview(const glm::dmat4& modelview) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(glm::value_ptr(modelview));
}

glm::dmat4 Recorded(const std::array<float, 16>& values) { return glm::dmat4(glm::make_mat4(values.data())); }

// Each solid under its own projection and viewport where it had them (a HUD), else the frame's.
void UseSolidsProjection(const StepView& view, const SolidCall& solid) {
    const glm::ivec4 viewport = solid.viewport ? glm::make_vec4(solid.viewport->data()) : view.viewport;
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(glm::value_ptr(solid.projection ? Recorded(*solid.projection) : view.projection));
}

// A solid in its colour, lit as the frame lit it: the light placed right after the camera, as the
// scenes place it.
void DrawInItsColour(const StepView& view, const SolidCall& solid, const glm::dmat4& modelview) {
    LoadModelview(view.camera);
    if (solid.lit) {
        EnableLighting();
    } else {
        DisableLighting();
    }
    LoadModelview(modelview);
    glColor4fv(solid.colour.data());
    DrawShape(solid);
    DisableLighting();
}

// The background's colour a fraction kFade of the way from `colour`.
void UseFaded(const std::array<float, 4>& colour) {
    GLfloat background[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
    glColor3f(colour[0] + (background[0] - colour[0]) * kFade,
              colour[1] + (background[1] - colour[1]) * kFade,
              colour[2] + (background[2] - colour[2]) * kFade);
}

void UseWindowPixels() {
    glViewport(0, 0, window_width, window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, window_width, 0.0, window_height, -1.0, 1.0);
    LoadModelview(glm::dmat4(1.0));
}

// The frame's axes and other solids as it drew them, then the background laid over them, kFade opaque; the
// depth buffer is cleared after, so that nothing of the context hides the solid.
void DrawContext(const StepView& view) {
    if (view.context.empty()) return;
    UseSolidsProjection(view, view.solid);
    LoadModelview(view.camera);
    DrawAxis();  // As the frame starts, leaving its line width to the wire solids.
    for (const SolidCall& solid : view.context) {
        UseSolidsProjection(view, solid);
        DrawInItsColour(view, solid, Recorded(solid.modelview));
    }
    GLfloat background[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
    UseWindowPixels();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(background[0], background[1], background[2], kFade);
    glRecti(0, 0, window_width, window_height);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// The earlier steps' copies, flat and faded, hiding one another but never the solid: the depth buffer
// is cleared after them, so that a copy where the solid still is reads as the solid, not as stripes.
void DrawCopies(const StepView& view, const std::vector<glm::dmat4>& earlier) {
    if (earlier.empty()) return;
    UseSolidsProjection(view, view.solid);
    DisableLighting();
    UseFaded(view.solid.colour);
    for (const glm::dmat4& copy : earlier) {
        LoadModelview(view.camera * copy);
        DrawShape(view.solid);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Its own axes from its own origin, past its box, dashed over a black edge, in front of everything.
void DrawOwnAxes(const SolidCall& solid, const glm::dmat4& modelview) {
    const double length = OwnAxisLength(solid);
    LoadModelview(modelview);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    const GLfloat colours[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const bool edge : {true, false}) {
        glLineWidth(edge ? kOwnAxisEdgeWidth : kOwnAxisWidth);
        if (edge) {
            glDisable(GL_LINE_STIPPLE);
        } else {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, kOwnAxisDashes);
        }
        glBegin(GL_LINES);
        for (int axis = 0; axis < 3; ++axis) {
            glm::dvec3 tip(0.0);
            tip[axis] = length;
            if (edge) {
                glColor3f(0.0f, 0.0f, 0.0f);
            } else {
                glColor3fv(colours[axis]);
            }
            glVertex3d(0.0, 0.0, 0.0);
            glVertex3d(tip.x, tip.y, tip.z);
        }
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
}

// The arc and the axis of a turn, in front of everything.
void DrawTurn(const StepView& view, const StepTurn& turn) {
    LoadModelview(view.camera);
    glDisable(GL_DEPTH_TEST);
    glColor3fv(kTurnColour);
    glLineWidth(kTurnAxisWidth);
    glBegin(GL_LINES);
    glVertex3d(turn.axis_from.x, turn.axis_from.y, turn.axis_from.z);
    glVertex3d(turn.axis_to.x, turn.axis_to.y, turn.axis_to.z);
    glEnd();
    glLineWidth(kTurnArcWidth);
    glBegin(GL_LINE_STRIP);
    for (const glm::dvec3& point : turn.arc) glVertex3d(point.x, point.y, point.z);
    glEnd();
    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
}

// Whether every corner of the solid's own box lies beyond one and the same side of the view volume.
bool OutOfPicture(const SolidCall& solid, const glm::dmat4& clip_from_own) {
    glm::dvec3 low;
    glm::dvec3 high;
    SolidOwnBox(solid, &low, &high);
    for (int plane = 0; plane < 6; ++plane) {
        const int coordinate = plane / 2;
        const double side = plane % 2 == 0 ? 1.0 : -1.0;
        bool all_beyond = true;
        for (int corner = 0; corner < 8 && all_beyond; ++corner) {
            const glm::dvec4 own((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                 (corner & 4) ? high.z : low.z, 1.0);
            const glm::dvec4 clip = clip_from_own * own;
            all_beyond = side * clip[coordinate] > clip.w;
        }
        if (all_beyond) return true;
    }
    return false;
}

// The caption's parts (split at its double spaces) packed into lines of at most `width` characters; a
// part too long for a line of its own fills the line it starts on and breaks after a comma, or anywhere.
std::vector<std::string> WrappedLines(const std::string& caption, std::size_t width) {
    std::vector<std::string> lines{""};
    for (std::size_t from = 0; from <= caption.size();) {
        const std::size_t gap = std::min(caption.find("  ", from), caption.size());
        std::string part = caption.substr(from, gap - from);
        from = gap + 2;
        while (!part.empty()) {
            const std::string separator = lines.back().empty() ? "" : "  ";
            const std::size_t used = lines.back().size() + separator.size();
            const std::size_t room = used < width ? width - used : 0;
            if (part.size() <= room) {
                lines.back() += separator + part;
                break;
            }
            const std::size_t comma = room < 2 ? std::string::npos : part.rfind(", ", room - 2);
            const bool breaks_here = part.size() > width && (comma != std::string::npos || used == 0);
            if (!breaks_here) {
                if (used == 0) break;
                lines.emplace_back();
                continue;
            }
            const std::size_t cut = comma != std::string::npos ? comma + 2 : room;
            lines.back() += separator + part.substr(0, cut);
            part = part.substr(cut);
            lines.emplace_back();
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// The caption's label in window pixels, GL's rows from the bottom: at the picture's top left corner,
// or at its bottom left where the top would cover the solid and the bottom would not.
struct CaptionBox {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    bool Meets(const std::optional<glm::dvec4>& box) const {
        return box && (*box)[0] < right && (*box)[2] > left && (*box)[1] < top && (*box)[3] > bottom;
    }
};

double CaptionLine() { return window_width / kCaptionLinesAcross; }
double CaptionScale() { return CaptionLine() * kCapitalOfLine / kStrokeCapital; }

// The solid's own box on the window (left, bottom, right, top); nothing when a corner is behind the eye.
std::optional<glm::dvec4> WindowBox(const SolidCall& solid, const glm::dmat4& clip_from_own,
                                    const glm::ivec4& viewport) {
    glm::dvec3 low;
    glm::dvec3 high;
    SolidOwnBox(solid, &low, &high);
    glm::dvec4 box(1e300, 1e300, -1e300, -1e300);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec4 clip =
            clip_from_own * glm::dvec4((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                       (corner & 4) ? high.z : low.z, 1.0);
        if (clip.w <= 0.0) return std::nullopt;
        const glm::dvec2 at(viewport[0] + (clip.x / clip.w + 1.0) * 0.5 * viewport[2],
                            viewport[1] + (clip.y / clip.w + 1.0) * 0.5 * viewport[3]);
        box = glm::dvec4(glm::min(glm::dvec2(box), at), glm::max(glm::dvec2(box[2], box[3]), at));
    }
    return box;
}

CaptionBox PlaceCaption(const std::vector<std::string>& lines, const std::optional<glm::dvec4>& solid) {
    const double line = CaptionLine();
    const double margin = line * kMarginOfLine;
    std::size_t longest = 0;
    for (const std::string& text : lines) longest = std::max(longest, text.size());
    const int width = static_cast<int>(
        std::ceil(static_cast<double>(longest) * kStrokeAdvance * CaptionScale() + 2.0 * margin));
    const int height = static_cast<int>(std::ceil(static_cast<double>(lines.size()) * line + 2.0 * margin));
    const int edge = static_cast<int>(std::lround(margin));
    const CaptionBox top{edge, window_height - edge - height, edge + width, window_height - edge};
    const CaptionBox bottom{edge, edge, edge + width, edge + height};
    return top.Meets(solid) && !bottom.Meets(solid) ? bottom : top;
}

// Black lines of text on a white label framed in grey.
void DrawCaption(const std::vector<std::string>& lines, const CaptionBox& box) {
    const double line = CaptionLine();
    const double scale = CaptionScale();
    const double margin = line * kMarginOfLine;
    UseWindowPixels();
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.5f, 0.5f, 0.5f);
    glRecti(box.left - 1, box.bottom - 1, box.right + 1, box.top + 1);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRecti(box.left, box.bottom, box.right, box.top);
    glColor3f(0.0f, 0.0f, 0.0f);
    glLineWidth(static_cast<GLfloat>(std::max(1.0, line / 14.0)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The letters' whole reach centred on the line.
        const double baseline = box.top - margin - static_cast<double>(i + 1) * line +
                                (line - (kStrokeAscent + kStrokeDescent) * scale) / 2.0 +
                                kStrokeDescent * scale;
        LoadModelview(glm::scale(glm::translate(glm::dmat4(1.0), {box.left + margin, baseline, 0.0}),
                                 {scale, scale, 1.0}));
        for (const char character : lines[i])
            glutStrokeCharacter(kCaptionFont, static_cast<unsigned char>(character));
    }
    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
}

// OpenGL returns the bottom row first and Image holds the top row first, so the rows are turned
// over while the alpha channel is dropped.
Image ReadBackBuffer() {
    Image image;
    image.width = window_width;
    image.height = window_height;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    std::vector<unsigned char> rgba(width * height * 4);
    // Rows follow one another without padding, as the index arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    image.rgb.resize(width * height * 3);
    for (std::size_t row = 0; row < height; ++row) {
        // With a height of 600, image row 0 comes from OpenGL's row 599.
        const unsigned char* from = &rgba[(height - 1 - row) * width * 4];
        std::uint8_t* to = &image.rgb[row * width * 3];
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t channel = 0; channel < 3; ++channel) to[x * 3 + channel] = from[x * 4 + channel];
        }
    }
    return image;
}

bool IsRotate(const std::string& call) { return call == "glRotatef" || call == "glRotated"; }

double DistanceFromLine(const glm::dvec3& point, const glm::dvec3& through, const glm::dvec3& direction) {
    const glm::dvec3 offset = point - through;
    return glm::length(offset - glm::dot(offset, direction) * direction);
}

glm::dvec3 Moved(const glm::dmat4& matrix, const glm::dvec3& point) {
    return glm::dvec3(matrix * glm::dvec4(point, 1.0));
}

}  // namespace

const char* const kOutOfPictureNotice = "out of the picture";

double OwnAxisLength(const SolidCall& solid) {
    glm::dvec3 low;
    glm::dvec3 high;
    SolidOwnBox(solid, &low, &high);
    const glm::dvec3 reach = glm::max(glm::abs(low), glm::abs(high));
    return kOwnAxisReach * std::max({reach.x, reach.y, reach.z, 0.5});
}

std::optional<StepTurn> TurnOf(const ChainStep& step, const SolidCall& solid) {
    if (step.cut || !IsRotate(step.call) || step.arguments.size() < 4) return std::nullopt;
    const glm::dvec3 own_axis{step.arguments[1], step.arguments[2], step.arguments[3]};
    if (step.arguments[0] == 0.0 || glm::length(own_axis) == 0.0) return std::nullopt;
    // The points At(t) leaves in place: `left` applied to the call's own axis.
    const glm::dvec3 through = Moved(step.left, glm::dvec3(0.0));
    const glm::dvec3 direction = glm::normalize(Moved(step.left, glm::normalize(own_axis)) - through);
    const glm::dmat4 start = step.At(0.0);
    const double length = OwnAxisLength(solid);
    glm::dvec3 traced(0.0);
    double radius = DistanceFromLine(Moved(start, traced), through, direction);
    double tip_radius = 0.0;
    glm::dvec3 tip(0.0);
    for (int axis = 0; axis < 3; ++axis) {
        glm::dvec3 own(0.0);
        own[axis] = length;
        const double distance = DistanceFromLine(Moved(start, own), through, direction);
        if (distance > tip_radius * (1.0 + 1e-9)) {  // The first of equals: x before y before z.
            tip_radius = distance;
            tip = own;
        }
    }
    const double reach = glm::length(Moved(start, glm::dvec3(length, 0.0, 0.0)) - Moved(start, traced));
    if (radius <= reach) {
        traced = tip;
        radius = tip_radius;
    }
    if (radius <= 0.0) return std::nullopt;
    StepTurn turn;
    for (int k = 0; k <= kTurnArcPoints; ++k) {
        turn.arc.push_back(Moved(step.At(static_cast<double>(k) / kTurnArcPoints), traced));
    }
    const glm::dvec3 centre = through + glm::dot(Moved(start, traced) - through, direction) * direction;
    turn.axis_from = centre - direction * (kTurnAxisReach * radius);
    turn.axis_to = centre + direction * (kTurnAxisReach * radius);
    return turn;
}

Image DrawStepPicture(const StepView& view, const StepPicture& picture) {
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawContext(view);
    DrawCopies(view, picture.earlier);

    UseSolidsProjection(view, view.solid);
    LoadModelview(view.camera);
    DrawAxis();  // Leaves lighting off.
    const glm::dmat4 modelview =
        picture.as_the_frame_drew_it ? Recorded(view.solid.modelview) : view.camera * picture.model;
    DrawInItsColour(view, view.solid, modelview);
    DrawOwnAxes(view.solid, modelview);
    if (picture.turn) DrawTurn(view, *picture.turn);

    const glm::dmat4 clip_from_own =
        (view.solid.projection ? Recorded(*view.solid.projection) : view.projection) * modelview;
    const glm::ivec4 viewport =
        view.solid.viewport ? glm::make_vec4(view.solid.viewport->data()) : view.viewport;
    const double across =
        (window_width - 4.0 * CaptionLine() * kMarginOfLine) / (kStrokeAdvance * CaptionScale());
    std::vector<std::string> lines =
        WrappedLines(picture.caption, static_cast<std::size_t>(std::max(8.0, across)));
    if (OutOfPicture(view.solid, clip_from_own)) lines.emplace_back(kOutOfPictureNotice);
    if (!picture.reading.empty()) lines.push_back(picture.reading);
    DrawCaption(lines, PlaceCaption(lines, WindowBox(view.solid, clip_from_own, viewport)));
    glFinish();
    return ReadBackBuffer();
}
