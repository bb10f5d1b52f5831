// The fixed-function state that decides what a solid or a glBegin/glEnd block looks like on the way
// from its vertices to the framebuffer, read from GL where it is drawn, each setting with the last
// call seen to set it. Only the settings that matter for what is drawn are read: no light or material
// with lighting off, no depth function with the depth test off, no line width for filled faces.
// Left out: texture images, stencil functions, clip plane equations and the vertices a block draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One setting as GL held it, with the call that set it.
struct StateEntry {
    std::string name;             // "front polygon mode", "depth test", "light 0 position", ...
    std::string value;            // "GL_LINE", "on", "off"; empty for numbers.
    std::vector<double> numbers;  // A setting that is numbers: line width, colours, positions.
    std::string set_by;           // "glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)"; empty: none seen.
    std::uintptr_t address = 0;   // Inside the instruction that made that call; 0 when unknown.
    bool no_effect = false;       // A switch that is on where what it does cannot change a pixel.
};

using DrawState = std::vector<StateEntry>;

// How a drawing reaches the framebuffer, which decides the settings that matter for it.
enum class DrawnAs { kFaces, kLines, kPoints };

// The state in force now for a drawing of this kind. Needs a current GL context, outside any
// glBegin/glEnd block. Blending that leaves every colour as it is drawn is on without effect: with
// `translucent_colours`, the drawing's colours are not all those GL holds now and may be translucent.
DrawState ReadDrawState(DrawnAs drawn_as, bool translucent_colours = false);

// A solid of this kind ("wire cube", "sphere") is drawn as lines or faces.
DrawnAs SolidDrawnAs(std::string_view kind);
// A glBegin mode is drawn as points, lines or faces.
DrawnAs BlockDrawnAs(unsigned int mode);

// The setter wrappers' side: the settings a call sets, with its text and the wrapper's return
// address. A glPopAttrib restores what it saved: every setting is then its own until set again.
void NoteStateCall(const std::vector<std::string>& names, const std::string& call,
                   const void* return_address);
void NoteStateRestored(std::string call, const void* return_address);
// The colour wrappers' side: a colour or diffuse material of this alpha was given. Whether one below 1
// was given since the last time asked.
void NoteColourAlpha(double alpha);
bool TakeTranslucentColourNoted();

// The names of the settings a call sets: the switch glEnable and glDisable turn, the settings read with
// these queries (glDepthFunc sets what GL_DEPTH_FUNC reads), the polygon modes of a face, and the
// settings of a light or of a face's material.
std::vector<std::string> SwitchSettings(unsigned int cap);
std::vector<std::string> QueriedSettings(const std::vector<unsigned int>& queries);
std::vector<std::string> PolygonModeSettings(unsigned int face);
std::vector<std::string> LightSettings(unsigned int light, unsigned int parameter);
std::vector<std::string> MaterialSettings(unsigned int face, unsigned int parameter);
// How many values a glLight*v, glMaterial*v, glFog*v or glLightModel*v call reads for a parameter.
int ParameterValues(unsigned int parameter);

// "GL_LINE", "GL_LEQUAL", ...; the number in hexadecimal for values not named.
std::string GlEnumName(unsigned int value);
