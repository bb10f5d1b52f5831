#include "snap/page/document.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "snap/page/assets.h"
#include "snap/page/page_parts.h"
#include "snap/page/template.h"
#include "snap/report/report_text.h"

namespace {

using Json = nlohmann::ordered_json;

// Fields of a solid that are not its shape's parameters.
const std::set<std::string_view> kSolidFields = {"kind",   "depth",  "colour", "lit",   "model",
                                                 "centre", "bounds", "screen", "chain", "through_projection"};

// A value the report could not give as a finite number: null, or "NaN", "Infinity" or "-Infinity".
// Shown as the text report shows such values ("not finite" when the report does not say which).
std::string NonFinite(const Json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isnan(number) ? "nan" : number > 0 ? "inf" : "-inf";
    }
    if (value == "NaN") return "nan";
    if (value == "Infinity") return "inf";
    if (value == "-Infinity") return "-inf";
    return "not finite";
}

bool IsFinite(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

std::string FixedOf(const Json& value, int decimals) {
    return IsFinite(value) ? FixedNumber(value.get<double>(), decimals) : NonFinite(value);
}

// A whole number in full, however large (10^30 has 31 digits); another as the report has it.
std::string Number(const Json& value) {
    if (!IsFinite(value)) return NonFinite(value);
    const double number = value.get<double>();
    return number == std::floor(number) ? FixedNumber(number, 0) : value.dump();
}

std::string SizeText(const Json& solid) {
    const std::string kind = solid.at("kind").get<std::string>();
    for (const auto& [name, value] : solid.items()) {
        if (kSolidFields.count(name) != 0) continue;
        const std::string shown = name != "size"                             ? name
                                  : kind.find("cube") != std::string::npos   ? "edge"
                                  : kind.find("sphere") != std::string::npos ? "radius"
                                                                             : "size";
        return shown + " " + Number(value);
    }
    return "";
}

// The solid's table row and, when it is on screen, its rectangle on the picture: an SVG rectangle
// whose one-pixel stroke covers the report's outermost pixels, as the annotated picture's does.
Json SolidView(const Json& solid, std::size_t number) {
    const Json& centre = solid.at("centre");
    const Json& screen = solid.at("screen");
    Json view;
    view["number"] = number;
    view["kind"] = solid.at("kind");
    view["size"] = SizeText(solid);
    view["depth"] = solid.at("depth");
    view["centre"] =
        Bracketed({FixedOf(centre.at(0), 2), FixedOf(centre.at(1), 2), FixedOf(centre.at(2), 2)});
    if (screen.is_array()) {
        const int left = screen.at(0).get<int>();
        const int top = screen.at(1).get<int>();
        const int right = screen.at(2).get<int>();
        const int bottom = screen.at(3).get<int>();
        view["screen"] = ScreenText(ScreenRect{left, top, right, bottom});
        view["rect"] = {{"x", left + 0.5},       {"y", top + 0.5}, {"w", right - left - 1},
                        {"h", bottom - top - 1}, {"tx", left + 2}, {"ty", top + 11}};
    } else {
        view["screen"] = ScreenText(std::nullopt);
        view["rect"] = nullptr;
    }
    return view;
}

// "2nd", "3rd", "11th", "21st": the step of a range as the title names it.
std::string Ordinal(long long number) {
    const long long tens = number % 100;
    const long long units = number % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : units == 1             ? "st"
                         : units == 2             ? "nd"
                         : units == 3             ? "rd"
                                                  : "th";
    return std::to_string(number) + suffix;
}

// "Scene 9, frame 150", "Scene 9, frames 1 to 20" or, with a step, "Scene 9, frames 1 to 359, every 2nd".
std::string Title(const Json& first, const Json& second_frame, const Json& last_frame, std::size_t count) {
    const std::string scene = "Scene " + Number(first.at("scene"));
    if (count == 1) return scene + ", frame " + Number(first.at("frame"));
    std::string title = scene + ", frames " + Number(first.at("frame")) + " to " + Number(last_frame);
    if (IsFinite(first.at("frame")) && IsFinite(second_frame)) {
        const auto step = second_frame.get<long long>() - first.at("frame").get<long long>();
        if (step > 1) title += ", every " + Ordinal(step);
    }
    return title;
}

// The frame's solids and glBegin/glEnd blocks past `held` taken out of its report, and counted in it
// as "solids_left_out" and "primitives_left_out".
void LeaveOut(PageFrame* frame, std::size_t held) {
    const struct {
        const char* list;
        const char* count;
        std::size_t* left_out;
    } kinds[] = {{"solids", "solids_left_out", &frame->solids_left_out},
                 {"primitives", "primitives_left_out", &frame->primitives_left_out}};
    for (const auto& kind : kinds) {
        const auto found = frame->report.find(kind.list);
        if (found != frame->report.end() && found->is_array() && found->size() > held) {
            *kind.left_out += found->size() - held;
            found->erase(found->begin() + static_cast<std::ptrdiff_t>(held), found->end());
        }
        if (*kind.left_out > 0) frame->report[kind.count] = *kind.left_out;
    }
}

}  // namespace

std::string PagePolicy() {
    return ContentPolicy(kPageStyle, {&kPageSharedScript, &kPageViewScript, &kPageScript});
}

std::size_t PageSolidsPerFrame(std::size_t frame_count) {
    return std::max<std::size_t>(
        1, std::min(kPageSolidsPerFrame, kPageSolids / std::max<std::size_t>(1, frame_count)));
}

ReportPageBuilder::ReportPageBuilder(std::size_t frame_count)
    : solids_per_frame_(PageSolidsPerFrame(frame_count)) {}

void ReportPageBuilder::Add(const PageFrame& frame) {
    const auto primitives = frame.report.find("primitives");
    const bool trimmed = frame.report.at("solids").size() > solids_per_frame_ ||
                         (primitives != frame.report.end() && primitives->size() > solids_per_frame_) ||
                         frame.solids_left_out > 0 || frame.primitives_left_out > 0;
    PageFrame held{};  // The frame as the page holds it, when that differs from the frame given.
    if (added_ == 0 || trimmed) {
        held = frame;
        LeaveOut(&held, solids_per_frame_);
    }
    const PageFrame& shown = added_ == 0 || trimmed ? held : frame;
    if (added_ > 0) {
        reports_json_ += ',';
        pictures_json_ += ',';
    }
    reports_json_ += ScriptSafe(shown.report);
    last_frame_ = shown.report.at("frame");
    if (added_ == 1) second_frame_ = last_frame_;
    if (added_ == 0) {
        pictures_json_ += "\"\"";  // The first picture is in the page's <img>.
        first_ = held;
    } else {
        pictures_json_ += ScriptSafe(DataUrl(shown.png));
    }
    ++added_;
}

std::string ReportPageBuilder::Page() const {
    const PageFrame& first = first_;
    Json context;
    context["title"] = Title(first.report, second_frame_, last_frame_, added_);
    context["policy"] = PagePolicy();
    context["style"] = kPageStyle.text;
    context["script"] = kPageScript.text;
    context["shared_script"] = kPageSharedScript.text;
    context["view_script"] = kPageViewScript.text;
    context["scene"] = first.report.at("scene");
    context["frame"] = first.report.at("frame");
    context["last_index"] = added_ - 1;
    context["range"] = added_ > 1;
    context["width"] = 800;
    context["height"] = 600;
    context["picture"] = DataUrl(first.png);
    context["report_text"] = first.report_text;
    context["solids"] = Json::array();
    const Json& solids = first.report.at("solids");
    for (std::size_t i = 0; i < solids.size(); ++i)
        context["solids"].push_back(SolidView(solids.at(i), i + 1));
    if (first.solids_left_out > 0) {
        context["left_out"] = {{"drawn", solids.size() + first.solids_left_out}, {"held", solids.size()}};
    }
    for (const char* list : {"passed", "failed", "facts"}) context[list] = Json::array();
    for (const Json& check : first.report.at("checks")) {
        const char* list = check.value("fact", false)   ? "facts"
                           : check.at("ok").get<bool>() ? "passed"
                                                        : "failed";
        context[list].push_back(check);
    }
    context["reports_json"] = "[" + reports_json_ + "]";
    context["pictures_json"] = "[" + pictures_json_ + "]";
    return RenderTemplate(kPageMarkup.text, context);
}

std::string ReportPage(const std::vector<PageFrame>& frames) {
    ReportPageBuilder builder(frames.size());
    for (const PageFrame& frame : frames) builder.Add(frame);
    return builder.Page();
}
