// The overlay is drawn in two passes: the solids' own axes under the scene's projection and viewport,
// then the dotted extensions of short axes, rectangles and labels in window pixels. Matrices are saved by
// value, never pushed, so that a scene which filled a stack cannot make the overlay overflow it.
#include "snap/scene_run/annotate.h"

#include <GL/glut.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "observe/solid_recorder.h"
#include "snap/report/frame_report.h"
#include "snap/report/solid_boxes.h"
#include "tovrel.h"

namespace {

constexpr GLfloat kOutline[3] = {0.0f, 0.0f, 0.0f};    // Black: no scene draws it.
constexpr GLfloat kLabelText[3] = {1.0f, 1.0f, 1.0f};  // White digits on the black label.
constexpr GLfloat kOwnAxisWidth = 3.0f;                // The world triad is 2 wide and solid.
constexpr GLfloat kOwnAxisEdgeWidth = 5.0f;            // A black edge: red dashes show on a red solid.
constexpr GLushort kOwnAxisDashes = 0x0F0F;            // 4 pixels on, 4 off.
constexpr double kMinOwnAxisPixels = 30.0;             // Shorter axes go on, dotted, to this.
constexpr GLfloat kOwnAxisExtensionWidth = 2.0f;       // Thin, dotted and without an edge: the part of
constexpr GLushort kOwnAxisExtensionDots = 0x3333;     // an axis drawn longer than the solid is.
constexpr int kLabelPadding = 2;                       // Pixels around the digits.
constexpr int kLabelTextHeight = 10;                   // The digits of the 8 x 13 font, baseline up.
void* const kLabelFont = GLUT_BITMAP_8_BY_13;

// One axis of a solid's own coordinates, in the colour of the world axis it corresponds to.
struct OwnAxis {
    glm::dvec3 direction;
    GLfloat colour[3];
};
const OwnAxis kOwnAxes[] = {
    {{1.0, 0.0, 0.0}, {1.0f, 0.0f, 0.0f}},
    {{0.0, 1.0, 0.0}, {0.0f, 1.0f, 0.0f}},
    {{0.0, 0.0, 1.0}, {0.0f, 0.0f, 1.0f}},
};

// What the overlay changes and puts back: every attribute group, client state and both matrices.
class SavedState {
public:
    SavedState() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_.data());
    }
    ~SavedState() {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection_.data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview_.data());
        glPopClientAttrib();
        glPopAttrib();  // Brings back the matrix mode too.
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    const std::array<double, 16>& Projection() const { return projection_; }

private:
    std::array<double, 16> projection_{};
    std::array<double, 16> modelview_{};
};

// What a scene may have left on that would change the overlay's pixels.
constexpr GLenum kPlainDrawingOff[] = {
    GL_LIGHTING,       GL_DEPTH_TEST,     GL_TEXTURE_1D,   GL_TEXTURE_2D,      GL_FOG,
    GL_CULL_FACE,      GL_SCISSOR_TEST,   GL_STENCIL_TEST, GL_ALPHA_TEST,      GL_BLEND,
    GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL, GL_LINE_SMOOTH,  GL_POLYGON_STIPPLE, GL_CLIP_PLANE0,
    GL_CLIP_PLANE1,    GL_CLIP_PLANE2,    GL_CLIP_PLANE3,  GL_CLIP_PLANE4,     GL_CLIP_PLANE5};

// Plain colour writes into the back buffer, whatever the scene left enabled.
void UsePlainDrawing() {
    for (const GLenum capability : kPlainDrawingOff) glDisable(capability);
    glDrawBuffer(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
}

// Where a point of the solid's own coordinates lands in the window, in pixels; nothing behind the eye.
std::optional<glm::dvec2> OnScreen(const glm::dvec3& point, const glm::dmat4& clip_from_own,
                                   const glm::dvec4& viewport) {
    const glm::dvec4 clip = clip_from_own * glm::dvec4(point, 1.0);
    if (clip.w <= 0.0) return std::nullopt;
    return glm::dvec2(viewport[0] + (clip.x / clip.w + 1.0) * 0.5 * viewport[2],
                      viewport[1] + (clip.y / clip.w + 1.0) * 0.5 * viewport[3]);
}

// The solid's own box's centre and half-sizes, and the matrix and viewport that put it on the window.
struct OwnFrame {
    glm::dvec3 centre;
    glm::dvec3 half;
    glm::dmat4 clip_from_own;
    glm::dvec4 viewport;
};

OwnFrame OwnFrameOf(const SolidCall& solid, const glm::dmat4& projection, const glm::dvec4& viewport) {
    glm::dvec3 low;
    glm::dvec3 high;
    SolidOwnBox(solid, &low, &high);
    const glm::dmat4 own_projection =
        solid.projection ? glm::dmat4(glm::make_mat4(solid.projection->data())) : projection;
    return {(low + high) * 0.5, (high - low) * 0.5,
            own_projection * glm::dmat4(glm::make_mat4(solid.modelview.data())),
            solid.viewport ? glm::dvec4(glm::make_vec4(solid.viewport->data())) : viewport};
}

// From the centre of the solid's own box, as far as its half-size along each of its own axes, so that
// they end on its faces. A colour of nullptr draws every axis in the outline's black.
void DrawOwnAxes(const SolidCall& solid, const glm::dmat4& projection, const glm::dvec4& viewport,
                 const GLfloat* colour) {
    const OwnFrame own = OwnFrameOf(solid, projection, viewport);
    glLoadMatrixf(solid.modelview.data());
    glBegin(GL_LINES);
    for (const OwnAxis& axis : kOwnAxes) {
        const glm::dvec3 tip = own.centre + axis.direction * glm::dot(axis.direction, own.half);
        glColor3fv(colour != nullptr ? colour : axis.colour);
        glVertex3d(own.centre.x, own.centre.y, own.centre.z);
        glVertex3d(tip.x, tip.y, tip.z);
    }
    glEnd();
}

// In window pixels: each own axis shorter than kMinOwnAxisPixels on screen goes on from its true tip,
// in the direction it shows, to kMinOwnAxisPixels from the centre, so that the turn of a small solid
// shows; an axis seen end-on has no direction to go on in.
void DrawOwnAxisExtensions(const SolidCall& solid, const glm::dmat4& projection, const glm::dvec4& viewport) {
    const OwnFrame own = OwnFrameOf(solid, projection, viewport);
    glBegin(GL_LINES);
    for (const OwnAxis& axis : kOwnAxes) {
        const glm::dvec3 tip = own.centre + axis.direction * glm::dot(axis.direction, own.half);
        const std::optional<glm::dvec2> from = OnScreen(own.centre, own.clip_from_own, own.viewport);
        const std::optional<glm::dvec2> to = OnScreen(tip, own.clip_from_own, own.viewport);
        if (!from || !to) continue;
        const double length = glm::length(*to - *from);
        if (length >= kMinOwnAxisPixels || length < 1e-3) continue;
        const glm::dvec2 end = *from + (*to - *from) * (kMinOwnAxisPixels / length);
        glColor3fv(axis.colour);
        glVertex2d(to->x, to->y);
        glVertex2d(end.x, end.y);
    }
    glEnd();
}

// GL's window rows count from the bottom; the report's from the top, right and bottom exclusive.
void FillPixels(int left, int top, int right, int bottom) {
    const int height = window_height;
    glRecti(left, height - bottom, right, height - top);
}

void DrawOutline(const ScreenRect& rect) {
    glColor3fv(kOutline);
    FillPixels(rect.left, rect.top, rect.right, rect.top + 1);
    FillPixels(rect.left, rect.bottom - 1, rect.right, rect.bottom);
    FillPixels(rect.left, rect.top, rect.left + 1, rect.bottom);
    FillPixels(rect.right - 1, rect.top, rect.right, rect.bottom);
}

// Inside the rectangle's top left corner, moved in where the window's edge would cut it.
void DrawLabel(const ScreenRect& rect, int number) {
    const std::string text = std::to_string(number);
    const auto* characters = reinterpret_cast<const unsigned char*>(text.c_str());
    const int width = glutBitmapLength(kLabelFont, characters) + 2 * kLabelPadding;
    const int height = kLabelTextHeight + 2 * kLabelPadding;
    const int left = std::max(0, std::min(rect.left, window_width - width));
    const int top = std::max(0, std::min(rect.top, window_height - height));
    glColor3fv(kOutline);
    FillPixels(left, top, left + width, top + height);
    glColor3fv(kLabelText);
    glRasterPos2i(left + kLabelPadding, window_height - top - kLabelPadding - kLabelTextHeight);
    for (const char character : text) glutBitmapCharacter(kLabelFont, static_cast<unsigned char>(character));
}

}  // namespace

void AnnotateRecordedSolids() {
    const std::vector<SolidCall>& solids = RecordedSolids();
    const SavedState saved;
    // The rectangles come from the report's own arithmetic, under the projection and viewport the
    // report reads at the end of the frame.
    FrameLog ending;
    ending.projection = saved.Projection();
    std::array<int, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    ending.viewport = viewport;
    FrameFacts facts;
    facts.window_width = window_width;
    facts.window_height = window_height;
    const FrameReport report = BuildFrameReport(facts, solids, ending);

    UsePlainDrawing();
    glMatrixMode(GL_MODELVIEW);
    glLineWidth(kOwnAxisEdgeWidth);
    const glm::dmat4 projection = glm::make_mat4(saved.Projection().data());
    const glm::dvec4 window_viewport = glm::make_vec4(viewport.data());
    for (const SolidCall& solid : solids) DrawOwnAxes(solid, projection, window_viewport, kOutline);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, kOwnAxisDashes);
    glLineWidth(kOwnAxisWidth);
    for (const SolidCall& solid : solids) DrawOwnAxes(solid, projection, window_viewport, nullptr);

    glViewport(0, 0, window_width, window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, window_width, 0.0, window_height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLineStipple(1, kOwnAxisExtensionDots);
    glLineWidth(kOwnAxisExtensionWidth);
    for (const SolidCall& solid : solids) DrawOwnAxisExtensions(solid, projection, window_viewport);
    glDisable(GL_LINE_STIPPLE);
    for (const SolidReport& solid : report.solids) {
        if (solid.screen) DrawOutline(*solid.screen);
    }
    for (std::size_t i = 0; i < report.solids.size(); ++i) {  // Labels last, so that no outline cuts one.
        if (report.solids[i].screen) DrawLabel(*report.solids[i].screen, static_cast<int>(i + 1));
    }
    ClearRecordedSolids();
}
