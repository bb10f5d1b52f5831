/*
 * Redraws one recorded solid with fixed-function OpenGL in the current GLUT window and returns the
 * result as an RGB image. DrawStepPicture loads the frame's viewport, projection and camera, then
 * draws in layers: world axes, faded earlier copies, the solid, its own axes, the caption. Its
 * helpers talk to each other only through OpenGL's global state, so their order matters: the
 * copies rely on lighting being off, and the caption replaces the projection. Nothing is swapped;
 * the picture is read straight from the back buffer.
 */
#include "snap/scene_run/step_pictures.h"

#include <GL/freeglut.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string_view>

#include "snap/report/frame_report.h"
#include "tovrel.h"

namespace {

// 0 would leave a copy in the solid's own colour, 1 would make it vanish into the background.
constexpr float kFade = 0.75f;               // How much of the background a faded copy takes.
constexpr GLfloat kOwnAxisWidth = 3.0f;      // Dashed in the axis colours over a black edge, as
constexpr GLfloat kOwnAxisEdgeWidth = 5.0f;  // the annotated picture draws them.
// Read from the low bit up, four pixels on and four off; the black edge shows through the gaps.
constexpr GLushort kOwnAxisDashes = 0x0F0F;
constexpr double kOwnAxisReach = 1.6;  // Past the solid's own box, in its half-sizes.
constexpr int kCaptionLeft = 8;
constexpr int kCaptionTop = 8;
constexpr int kCaptionPadding = 3;
constexpr int kCaptionTextHeight = 10;
void* const kCaptionFont = GLUT_BITMAP_8_BY_13;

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

// Its own axes from its own origin, past its box, dashed over a black edge, in front of everything.
void DrawOwnAxes(const SolidCall& solid, const glm::dmat4& modelview) {
    glm::dvec3 low;
    glm::dvec3 high;
    SolidOwnBox(solid, &low, &high);
    // The box need not be centred on the origin, so the farther side counts: from -1 to 3 along x
    // gives a reach of 3.
    const glm::dvec3 reach = glm::max(glm::abs(low), glm::abs(high));
    // All three axes get the length of the longest reach. The floor of 0.5 keeps them at least 0.8
    // long for a flat or tiny solid. The length is in the solid's own units, so a scale in the
    // modelview stretches the axes too.
    const double length = kOwnAxisReach * std::max({reach.x, reach.y, reach.z, 0.5});
    LoadModelview(modelview);
    glDisable(GL_LIGHTING);
    // Without the depth test the solid cannot hide the axes, and whatever is drawn later wins;
    // that is why the black edge pass must come before the coloured one.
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
    // Stipple and line width are global state and would otherwise carry over into lines drawn
    // later, such as the next picture's world axes.
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    glEnable(GL_DEPTH_TEST);
}

// Black text on a white label in the window's top left corner.
void DrawCaption(const std::string& caption) {
    // From here one unit is one window pixel, with the origin at the bottom left. The frame's
    // viewport and projection are lost and not restored, so the caption has to be the last thing
    // drawn.
    glViewport(0, 0, window_width, window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, window_width, 0.0, window_height, -1.0, 1.0);
    LoadModelview(glm::dmat4(1.0));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    const auto* characters = reinterpret_cast<const unsigned char*>(caption.c_str());
    // The font is 8 pixels wide, so a caption of six characters gives 48 + 6 = 54.
    const int width = glutBitmapLength(kCaptionFont, characters) + 2 * kCaptionPadding;
    const int height = kCaptionTextHeight + 2 * kCaptionPadding;
    // Heights run upwards: in a window 600 high the label is 16 high and spans 576 to 592, which
    // leaves 8 above it.
    const int bottom = window_height - kCaptionTop - height;
    glColor3f(1.0f, 1.0f, 1.0f);
    glRecti(kCaptionLeft, bottom, kCaptionLeft + width, bottom + height);
    // Must come before glRasterPos2i, which stores the current colour for the bitmaps; a colour
    // set after it would not reach the text.
    glColor3f(0.0f, 0.0f, 0.0f);
    glRasterPos2i(kCaptionLeft + kCaptionPadding, bottom + kCaptionPadding);
    for (const char character : caption)
        glutBitmapCharacter(kCaptionFont, static_cast<unsigned char>(character));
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

}  // namespace

Image DrawStepPicture(const StepView& view, const glm::dmat4& model, const std::vector<glm::dmat4>& earlier,
                      const std::string& caption, bool as_the_frame_drew_it) {
    glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(glm::value_ptr(view.projection));
    glEnable(GL_DEPTH_TEST);
    // The clear is not limited by the viewport, so the window around a smaller viewport gets the
    // background colour too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadModelview(view.camera);
    DrawAxis();  // Leaves lighting off.

    GLfloat background[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The colour glClear has just used, so the copies fade towards what is really behind them.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
    const std::array<float, 4>& colour = view.solid.colour;
    // Pure red on white becomes (1, 0.75, 0.75).
    glColor3f(colour[0] + (background[0] - colour[0]) * kFade,
              colour[1] + (background[1] - colour[1]) * kFade,
              colour[2] + (background[2] - colour[2]) * kFade);
    // Each copy is a world-from-solid matrix, so the camera goes on its left. Drawn with the depth
    // test on, copies and solid hide one another by distance, not by drawing order.
    for (const glm::dmat4& copy : earlier) {
        LoadModelview(view.camera * copy);
        DrawShape(view.solid);
    }

    // The recorded modelview already contains the frame's camera, so it is used alone and `model`
    // is ignored; otherwise the camera is applied to `model`.
    const glm::dmat4 modelview =
        as_the_frame_drew_it ? glm::dmat4(glm::make_mat4(view.solid.modelview.data())) : view.camera * model;
    // OpenGL transforms a light's position by the modelview current when it is set. With the
    // solid's matrix loaded instead, a light placed by EnableLighting would move along with the
    // solid.
    LoadModelview(view.camera);
    if (view.solid.lit) EnableLighting();  // Right after the camera, as the scenes light their solids.
    LoadModelview(modelview);
    glColor4fv(colour.data());
    DrawShape(view.solid);
    // Needs the solid drawn first: the axes ignore depth and would be painted over by it
    // otherwise.
    DrawOwnAxes(view.solid, modelview);
    DrawCaption(caption);
    glFinish();
    return ReadBackBuffer();
}
