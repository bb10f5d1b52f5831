// tovrel-snap --explain --json on scenes that call each wrapped state setter (setter_scenes.cpp): a
// setting names its value, the call that set it as written and the line of that call, a glPopAttrib
// included; blending by alpha has an effect on a glBegin/glEnd block exactly where a colour or a
// diffuse material given inside it has an alpha below 1 at its type's scale. Catches a wrapper that
// notes the wrong settings, writes its call or its values wrongly, misses a glPopAttrib, scales an
// alpha wrongly or misses a material's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

// Used twice: joined to the source directory to open the file, and as the start of the expected
// "source" text. It therefore has to be spelled the way the report spells the path.
constexpr char kScenes[] = "tests/scenes/setter_scenes.cpp";

// Frame 1 of the scene in this slot, as its report's JSON; run once a slot.
const Json& FrameOf(const std::string& slot) {
    // Many rows share a slot, and each run starts the tool, so the parsed frame is kept for the
    // life of the process. References to elements of a std::map survive later insertions, so a
    // frame returned earlier stays valid when another slot is added.
    static std::map<std::string, Json> frames;
    const auto known = frames.find(slot);
    if (known != frames.end()) return known->second;
    const ToolRun run = RunTool(TOVREL_SETTER_SCENES, {slot, "--frames", "1:1", "--explain", "--json"});
    // EXPECT is used because gtest's ASSERT macros only work in functions that return void. The
    // function carries on after a failure and ends with a value its callers can handle.
    EXPECT_EQ(run.status, 0) << run.error;
    // The last argument turns exceptions off: output that is not JSON gives a discarded value,
    // which the next check looks for, and the output itself is then shown in the failure message.
    const Json report = Json::parse(run.out, nullptr, false);
    // The order matters: the const operator[] may only be used on a key that is present, so
    // contains() has to come before it.
    const bool one_frame =
        !report.is_discarded() && report.contains("frames") && report["frames"].size() == 1;
    EXPECT_TRUE(one_frame) << run.out;
    // A failed run is stored as an empty object. It is not repeated for the slot's other rows, and
    // their lookups find no setting and fail in their own checks instead of throwing.
    return frames[slot] = one_frame ? report["frames"][0] : Json::object();
}

// The drawing state of the index-th entry of the frame's "solids" or "primitives".
Json StateOf(const std::string& slot, const char* drawings, std::size_t index) {
    const Json& frame = FrameOf(slot);
    // A missing list counts as an empty one, so the bounds check below covers both a missing list
    // and one that is too short.
    const Json list = frame.value(drawings, Json::array());
    if (index >= list.size()) return Json::object();
    // An entry holds only the position of its state in the frame's "states" list, so several
    // drawings can point to the same state. With "state": 2, the result is states[2].
    const std::size_t state = list[index].value("state", std::size_t{0});
    const Json states = frame.value("states", Json::array());
    // A position past the end gives an empty object, which the tests report as a missing setting.
    return state < states.size() ? states[state] : Json::object();
}

// "tests/scenes/setter_scenes.cpp:40": the one line of the scenes that holds `text`, found here rather
// than written down, so that an edit above it does not break the test.
std::string LineOf(const std::string& text) {
    // If the file cannot be opened, the first getline fails, nothing is found and the last check
    // reports it.
    std::ifstream source(std::string(TOVREL_SOURCE_DIR) + "/" + kScenes);
    std::string found;
    std::string line;
    // Lines are counted from 1, and the count is raised in the loop header so that lines skipped
    // by continue are counted too.
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find(text) == std::string::npos) continue;
        // The search runs on to the end of the file instead of stopping at the first match,
        // because a text that fits two lines could name the wrong one. The match is a plain
        // substring, so the opening bracket in "glFogi(GL_FOG_MODE" is what keeps it apart from
        // "glFogiv(GL_FOG_MODE".
        EXPECT_EQ(found, "") << text << " is on more than one line";
        found = std::string(kScenes) + ":" + std::to_string(number);
    }
    EXPECT_NE(found, "") << text << " not found in " << kScenes;
    return found;
}

// A row finds one setting by slot, list, position and name, then gives the three things the report
// must say about it: its value, the call that set it and where that call stands.
struct SettingCase {
    const char* name;
    const char* slot;
    const char* drawings;  // "solids" or "primitives".
    // Counted from 0 in drawing order within the chosen list; solids and primitives are counted
    // separately.
    std::size_t index;
    const char* setting;
    // Parsed before it is compared, so a name carries its own quotes, as in "GL_FILL", and numbers
    // stand in an array even when there is only one, as in [3].
    const char* value;   // As JSON.
    const char* set_by;  // The call as the report writes it.
    // Any part of the line will do, as long as no other line of the scenes contains it.
    const char* line;    // Text of the call's line in the scenes.
};

// Values are what GL holds, while calls keep the arguments as passed: glLightiv given 2147483647,
// the largest 32-bit integer, reads back as 1. One call may set several settings, so
// glPolygonOffset(1, 2) appears as factor 1 and as units 2. The setter is tracked for each
// setting: on the second solid of slot 12 the front polygon mode still belongs to glPopAttrib
// while the back one belongs to glPolygonMode. Fog modes passed as floats must still be written by
// name.
const SettingCase kSettingCases[] = {
    {"RestoredByPopAttrib", "12", "solids", 0, "front polygon mode", R"("GL_FILL")", "glPopAttrib()",
     "glPopAttrib()"},
    {"SwitchRestoredByPopAttrib", "12", "solids", 0, "depth test", R"("on")", "glPopAttrib()",
     "glPopAttrib()"},
    {"SetAfterPopAttrib", "12", "solids", 1, "shade model", R"("GL_FLAT")", "glShadeModel(GL_FLAT)",
     "glShadeModel(GL_FLAT)"},
    {"StillRestoredAfterOthersSet", "12", "solids", 1, "front polygon mode", R"("GL_FILL")", "glPopAttrib()",
     "glPopAttrib()"},
    {"OneFaceModeByPolygonMode", "12", "solids", 1, "back polygon mode", R"("GL_LINE")",
     "glPolygonMode(GL_BACK, GL_LINE)", "glPolygonMode(GL_BACK, GL_LINE)"},
    {"LineWidth", "12", "solids", 1, "line width", "[3]", "glLineWidth(3)", "glLineWidth("},

    {"SwitchOnByEnable", "13", "solids", 0, "fog", R"("on")", "glEnable(GL_FOG)", "glEnable(GL_FOG)"},
    {"FogModeByFogiv", "13", "solids", 0, "fog mode", R"("GL_LINEAR")", "glFogiv(GL_FOG_MODE, {GL_LINEAR})",
     "glFogiv(GL_FOG_MODE"},
    {"FogStartByFogf", "13", "solids", 0, "fog start", "[10]", "glFogf(GL_FOG_START, 10)",
     "glFogf(GL_FOG_START"},
    {"FogEndByFogfv", "13", "solids", 0, "fog end", "[80]", "glFogfv(GL_FOG_END, {80})",
     "glFogfv(GL_FOG_END"},
    {"FogDensityByFogi", "13", "solids", 0, "fog density", "[2]", "glFogi(GL_FOG_DENSITY, 2)",
     "glFogi(GL_FOG_DENSITY"},
    {"FogColourByFogfv", "13", "solids", 0, "fog colour", "[0.5, 0.25, 0, 1]",
     "glFogfv(GL_FOG_COLOR, {0.5, 0.25, 0, 1})", "glFogfv(GL_FOG_COLOR"},
    {"FogModeByFogi", "13", "solids", 1, "fog mode", R"("GL_EXP")", "glFogi(GL_FOG_MODE, GL_EXP)",
     "glFogi(GL_FOG_MODE"},
    {"FogModeByFogfv", "13", "solids", 2, "fog mode", R"("GL_EXP2")", "glFogfv(GL_FOG_MODE, {GL_EXP2})",
     "glFogfv(GL_FOG_MODE"},
    {"FogModeByFogf", "13", "solids", 3, "fog mode", R"("GL_LINEAR")", "glFogf(GL_FOG_MODE, GL_LINEAR)",
     "glFogf(GL_FOG_MODE"},

    {"PositionByLightfv", "14", "solids", 0, "light 0 position", "[0, 10, 0, 1]",
     "glLightfv(GL_LIGHT0, GL_POSITION, {0, 10, 0, 1})", "GL_POSITION"},
    {"SpotCutoffByLightf", "14", "solids", 0, "light 0 spot cutoff", "[45]",
     "glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45)", "GL_SPOT_CUTOFF"},
    {"SpotExponentByLighti", "14", "solids", 0, "light 0 spot exponent", "[2]",
     "glLighti(GL_LIGHT0, GL_SPOT_EXPONENT, 2)", "GL_SPOT_EXPONENT"},
    {"SpotDirectionByLightfv", "14", "solids", 0, "light 0 spot direction", "[0, -1, 0]",
     "glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, {0, -1, 0})", "GL_SPOT_DIRECTION"},
    {"OneValueByLightfv", "14", "solids", 0, "light 0 constant attenuation", "[2]",
     "glLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, {2})", "GL_CONSTANT_ATTENUATION"},
    {"OneValueByLightiv", "14", "solids", 0, "light 0 linear attenuation", "[1]",
     "glLightiv(GL_LIGHT0, GL_LINEAR_ATTENUATION, {1})", "GL_LINEAR_ATTENUATION"},
    {"IntegersByLightiv", "14", "solids", 0, "light 0 diffuse", "[1, 0, 0, 1]",
     "glLightiv(GL_LIGHT0, GL_DIFFUSE, {2147483647, 0, 0, 2147483647})", "kRedLight);"},
    {"LocalViewerByLightModelf", "14", "solids", 0, "local viewer", R"("on")",
     "glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1)", "GL_LIGHT_MODEL_LOCAL_VIEWER"},
    {"SpecularColourByLightModeli", "14", "solids", 0, "specular colour", R"("GL_SEPARATE_SPECULAR_COLOR")",
     "glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR)",
     "GL_LIGHT_MODEL_COLOR_CONTROL"},
    {"AmbientByLightModelfv", "14", "solids", 0, "light model ambient", "[0.125, 0.25, 0.5, 1]",
     "glLightModelfv(GL_LIGHT_MODEL_AMBIENT, {0.125, 0.25, 0.5, 1})", "GL_LIGHT_MODEL_AMBIENT"},
    {"TwoSidedByLightModeliv", "14", "solids", 0, "two-sided lighting", R"("on")",
     "glLightModeliv(GL_LIGHT_MODEL_TWO_SIDE, {1})", "glLightModeliv(GL_LIGHT_MODEL_TWO_SIDE"},
    {"ShininessByMaterialf", "14", "solids", 0, "front material shininess", "[20]",
     "glMaterialf(GL_FRONT, GL_SHININESS, 20)", "glMaterialf(GL_FRONT, GL_SHININESS"},
    {"AmbientByAmbientAndDiffuse", "14", "solids", 0, "front material ambient", "[1, 0.5, 0.25, 1]",
     "glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, {1, 0.5, 0.25, 1})", "kOrange);"},
    {"DiffuseByAmbientAndDiffuse", "14", "solids", 0, "front material diffuse", "[1, 0.5, 0.25, 1]",
     "glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, {1, 0.5, 0.25, 1})", "kOrange);"},
    {"IntegersByMaterialiv", "14", "solids", 0, "back material emission", "[0, 0, 0, 1]",
     "glMaterialiv(GL_BACK, GL_EMISSION, {0, 0, 0, 2147483647})", "GL_EMISSION"},
    {"OneValueByMaterialfv", "14", "solids", 0, "back material shininess", "[10]",
     "glMaterialfv(GL_BACK, GL_SHININESS, {10})", "glMaterialfv(GL_BACK, GL_SHININESS"},
    {"ShininessByMateriali", "14", "solids", 1, "front material shininess", "[5]",
     "glMateriali(GL_FRONT, GL_SHININESS, 5)", "glMateriali(GL_FRONT, GL_SHININESS"},

    {"CulledFace", "15", "solids", 0, "culled face", R"("GL_FRONT")", "glCullFace(GL_FRONT)", "glCullFace("},
    {"FrontFace", "15", "solids", 0, "front face", R"("GL_CW")", "glFrontFace(GL_CW)", "glFrontFace("},
    {"OffsetFactor", "15", "solids", 0, "polygon offset factor", "[1]", "glPolygonOffset(1, 2)",
     "glPolygonOffset("},
    {"OffsetUnits", "15", "solids", 0, "polygon offset units", "[2]", "glPolygonOffset(1, 2)",
     "glPolygonOffset("},
    {"ScissorBox", "15", "solids", 0, "scissor box", "[10, 20, 300, 200]", "glScissor(10, 20, 300, 200)",
     "glScissor("},
    {"AlphaFunction", "15", "solids", 0, "alpha function", R"("GL_GREATER")", "glAlphaFunc(GL_GREATER, 0.25)",
     "glAlphaFunc("},
    {"AlphaReference", "15", "solids", 0, "alpha reference", "[0.25]", "glAlphaFunc(GL_GREATER, 0.25)",
     "glAlphaFunc("},
    {"DepthFunction", "15", "solids", 0, "depth function", R"("GL_LESS")", "glDepthFunc(GL_LESS)",
     "glDepthFunc("},
    {"DepthWrites", "15", "solids", 0, "depth writes", R"("off")", "glDepthMask(GL_FALSE)", "glDepthMask("},
    {"BlendSource", "15", "solids", 0, "blend source factor", R"("GL_ONE")", "glBlendFunc(GL_ONE, GL_ONE)",
     "glBlendFunc(GL_ONE, GL_ONE)"},
    {"BlendDestination", "15", "solids", 0, "blend destination factor", R"("GL_ONE")",
     "glBlendFunc(GL_ONE, GL_ONE)", "glBlendFunc(GL_ONE, GL_ONE)"},
    {"LogicOp", "15", "solids", 0, "logic op", R"("GL_XOR")", "glLogicOp(GL_XOR)", "glLogicOp("},
    {"ColourMask", "15", "solids", 0, "colour mask", "[1, 0, 1, 0]",
     "glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE)", "glColorMask("},
    {"ColourMaterialFace", "15", "solids", 0, "colour material face", R"("GL_FRONT")",
     "glColorMaterial(GL_FRONT, GL_DIFFUSE)", "glColorMaterial("},
    {"ColourMaterialMode", "15", "solids", 0, "colour material mode", R"("GL_DIFFUSE")",
     "glColorMaterial(GL_FRONT, GL_DIFFUSE)", "glColorMaterial("},
    {"SwitchOffByDisable", "15", "primitives", 0, "alpha test", R"("off")", "glDisable(GL_ALPHA_TEST)",
     "glDisable(GL_ALPHA_TEST)"},
    {"PointSize", "15", "primitives", 0, "point size", "[3]", "glPointSize(3)", "glPointSize("},
};

// All rows run in one test, so the trace is what tells which row a failure belongs to.
TEST(StateSettersTest, EachSettingNamesItsValueTheCallThatSetItAndItsLine) {
    for (const SettingCase& row : kSettingCases) {
        SCOPED_TRACE(row.name);
        const Json state = StateOf(row.slot, row.drawings, row.index);
        // A missing setting ends the whole test, leaving later rows unchecked, because the lookup
        // below needs the key to exist. The comparisons after it are not fatal, so one row can
        // report a wrong value, call and line together.
        ASSERT_TRUE(state.contains(row.setting)) << state.dump();
        const Json& setting = state[row.setting];
        // A missing "value" becomes null, which no row expects. JSON numbers compare by value, so
        // 3 and 3.0 are equal here.
        EXPECT_EQ(setting.value("value", Json()), Json::parse(row.value)) << setting.dump();
        EXPECT_EQ(setting.value("set_by", ""), row.set_by);
        EXPECT_EQ(setting.value("source", ""), LineOf(row.line));
    }
}

// One glBegin/glEnd block and whether blending by alpha should count as having an effect on it.
struct AlphaCase {
    // An owned string, unlike the names in the other table, because the colour rows join theirs
    // together at run time.
    std::string name;
    const char* slot;
    std::size_t block;
    bool translucent;  // An alpha below 1 given in the block: blending by alpha can change its pixels.
};

// The colour calls in the order scene 10 draws their blocks, each with its type's largest alpha and
// then with the one just below it.
const char* const kColourCalls[] = {"glColor4b",  "glColor4bv",  "glColor4s",  "glColor4sv",
                                    "glColor4i",  "glColor4iv",  "glColor4ub", "glColor4ubv",
                                    "glColor4us", "glColor4usv", "glColor4ui", "glColor4uiv",
                                    "glColor4f",  "glColor4fv",  "glColor4d",  "glColor4dv"};

// Builds two rows for each colour call and adds the material rows. The block number rises with
// each row, so the 16 calls cover blocks 0 to 31: glColor4b has 0 and 1, and glColor4ub, the
// seventh, has 12 and 13. A call added or moved in the list has to be added or moved in the scene
// as well.
std::vector<AlphaCase> AlphaCases() {
    std::vector<AlphaCase> rows;
    std::size_t block = 0;
    for (const char* call : kColourCalls) {
        rows.push_back({std::string(call) + " at its largest alpha", "10", block++, false});
        // Just below the largest means different things for each type. For an unsigned byte it is
        // 254/255, about 0.996. For an unsigned int it is 4294967294/4294967295, which rounds to 1
        // in single precision, so this row passes only if the alpha is judged before such
        // rounding.
        rows.push_back({std::string(call) + " just below it", "10", block++, true});
    }
    // Scene 11's blocks, each after one material call.
    const AlphaCase materials[] = {
        {"glMaterialfv diffuse alpha 0.5", "11", 0, true},
        {"glMaterialfv diffuse alpha 1", "11", 1, false},
        {"glMaterialfv ambient and diffuse alpha 0.5", "11", 2, true},
        {"glMaterialfv ambient alpha 0.5", "11", 3, false},
        {"glMaterialfv specular alpha 0.5", "11", 4, false},
        {"glMaterialiv diffuse at the largest alpha", "11", 5, false},
        {"glMaterialiv diffuse just below it", "11", 6, true},
        {"glMaterialiv ambient and diffuse just below it", "11", 7, true},
    };
    // The block numbers start again from 0 because these rows belong to another slot. The ambient
    // and specular rows expect no effect since GL's fixed-function lighting takes the alpha of a
    // lit vertex from the diffuse material alone; a call that sets ambient and diffuse together
    // does change it.
    rows.insert(rows.end(), std::begin(materials), std::end(materials));
    return rows;
}

// Checks both signs of an idle blend together: the flag on the "blending" entry and the absence of
// the blend factors.
TEST(StateSettersTest, BlendingByAlphaTakesEffectWhereABlockWasGivenAnAlphaBelowOne) {
    for (const AlphaCase& row : AlphaCases()) {
        SCOPED_TRACE(row.name);
        const Json state = StateOf(row.slot, "primitives", row.block);
        // Also catches a block the scene never drew, since its state comes back as an empty
        // object.
        ASSERT_TRUE(state.contains("blending")) << state.dump();
        // A missing flag is read as false, meaning that blending has an effect. An opaque row
        // therefore passes only if the report states the flag as true.
        EXPECT_EQ(state["blending"].value("no_effect", false), !row.translucent) << state["blending"].dump();
        // The source factor is listed only where blending can change a pixel, so its presence has
        // to agree with the flag. A report that got just one of the two right would fail here.
        EXPECT_EQ(state.contains("blend source factor"), row.translucent);
    }
}

}  // namespace
