/*
 * Feeds everything that can change a grade into one Fingerprint and returns it as hex text. Files
 * go in by their text, and settings go in as numbers or as short words naming the choice made.
 */
#include "grade/learner/grading_fingerprint.h"

#include "grade/outputs/fingerprint.h"
#include "tovrel_version.h"

namespace {

// What a grade compares and writes: a grade kept from other rules is made again.
constexpr const char* kGradingRules =
    "every figure, drawing state and pixel by the speck rule, the camera as a matrix, findings, score, "
    "comparison page";

// First, last and step joined by colons: frames 1 to 360 by 1 give "1:360:1".
std::string RangeText(const FrameRange& range) {
    return std::to_string(range.first) + ":" + std::to_string(range.last) + ":" + std::to_string(range.step);
}

}  // namespace

std::string GradingFingerprint(const GradeContext& context, const std::string& build_folder) {
    const GradeSettings& settings = context.settings;
    Fingerprint fingerprint;
    fingerprint.Add(TOVREL_VERSION).Add(std::to_string(settings.test_number)).Add(context.reference_name);
    // The figures' text is added and not their path, so editing the reference in place makes kept
    // grades stale.
    fingerprint.Add(FileText(context.reference_figures));
    fingerprint.Add(RangeText(context.learner_frames)).Add(std::to_string(context.frames.size()));
    // Any change to the wording of this constant changes every fingerprint, so all kept grades are
    // made again.
    fingerprint.Add(kGradingRules);
    fingerprint.Add(std::to_string(settings.comparison.tolerance)).Add(std::to_string(settings.timeout));
    fingerprint.Add(std::to_string(settings.comparison.pixel_tolerance))
        .Add(std::to_string(settings.comparison.pixel_specks));
    fingerprint.Add(settings.comparison.any_order ? "any order" : "drawing order");
    // Adds nothing when the option is off, unlike the choices around it, which add one of two
    // words.
    if (settings.comparison.accept_frame_shift) fingerprint.Add("frame shift accepted");
    fingerprint.Add(settings.comparison.every_frame ? "every frame" : "findings");
    fingerprint.Add(settings.comparison.hide_reference ? "reference hidden" : "reference shown");
    fingerprint.Add(settings.sandbox ? "sandbox" : "no sandbox");
    fingerprint.Add(std::to_string(context.scratch_bytes)).Add(std::to_string(context.tmp_bytes));
    fingerprint.Add(FileText(build_folder + "/tovrel-grade-build.json"));
    return fingerprint.Hex();
}
