#include "snap/compare.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "snap/comparison/compare_report.h"
#include "snap/scene_run/display_server.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/image/png_writer.h"
#include "snap/output/output_file.h"
#include "snap/output/progress.h"
#include "snap/comparison/saved_figures.h"
#include "snap/scene_run/scene_stream.h"
#include "snap/output/snap_error.h"

namespace {

std::string HeldFrames(const std::vector<int>& frames) {
    if (frames.size() == 1) return "it holds frame " + std::to_string(frames.front()) + " only";
    return "it holds " + std::to_string(frames.size()) + " frames, " + std::to_string(frames.front()) +
           " to " + std::to_string(frames.back());
}

// The frames of the request, each of which the file must hold; all it holds when none were asked for.
std::vector<int> FramesToCompare(const SavedFigures& saved, const SnapRequest& request) {
    const std::vector<int>& held = saved.Frames();
    if (request.every_saved_frame) return held;
    std::vector<int> frames;
    for (int index = 0; index < request.frames.Count(); ++index) {
        const int frame = request.frames.At(index);
        if (!std::binary_search(held.begin(), held.end(), frame)) {
            throw SnapError(kBadInputStatus, saved.Path() + ": no frame " + std::to_string(frame) + " (" +
                                                 HeldFrames(held) + ")");
        }
        frames.push_back(frame);
    }
    return frames;
}

// Beyond this frame a run takes minutes or hours, all of it spent running the scene.
constexpr int kFarFrame = 100000;

// A file names the frames a run reaches: said before starting when no progress line will say it.
void SayFarFrames(const SavedFigures& saved, const SnapRequest& request) {
    const int last = saved.Frames().back();
    if (!request.every_saved_frame || last <= kFarFrame || (!request.quiet && isatty(STDERR_FILENO) != 0)) {
        return;
    }
    std::cerr << "tovrel-snap: " << saved.Path() << " holds frames up to " << last
              << ": the scene runs through every frame to there, which can take hours (--frames "
                 "chooses fewer)"
              << std::endl;
}

// The request as the JSON report names it: a file name that is not UTF-8 has each byte that is not
// replaced by U+FFFD, as the scene's printing is in --explain --json.
SnapRequest AsJsonNames(const SnapRequest& request) {
    SnapRequest named = request;
    const std::string quoted =
        nlohmann::json(request.against_file).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    named.against_file = nlohmann::json::parse(quoted).get<std::string>();
    return named;
}

}  // namespace

int CompareFrames(const SnapRequest& request, std::ostream& out) {
    std::unique_ptr<OutputFile> diff;
    if (!request.diff.empty()) {
        diff = std::make_unique<OutputFile>(request.diff);
        diff->RefuseStandardOutputBeside("the comparison's report");
    }
    const SnapRequest shown = request.json ? AsJsonNames(request) : request;
    const std::string there_name =
        request.against_scene ? "scene " + std::to_string(*request.against_scene) : shown.against_file;
    // The file is read and checked before any scene runs: bad input comes first, and what reading
    // it takes is the tool's alone.
    std::unique_ptr<SavedFigures> saved;
    FramePlan plan;
    plan.range = request.frames;
    if (!request.against_scene) {
        saved = std::make_unique<SavedFigures>(request.against_file);
        plan.listed = FramesToCompare(*saved, request);
        SayFarFrames(*saved, request);
    }
    const DisplayServer display;
    // Saved figures have no pixels: only a scene is drawn in full.
    const bool pictures = request.against_scene.has_value();
    SceneStream here(request.test_number, pictures);
    std::unique_ptr<SceneStream> there;
    if (pictures) there = std::make_unique<SceneStream>(*request.against_scene, true);
    here.Start(plan);
    if (there) there->Start(plan);

    ComparisonReport report(out, shown, there_name);
    bool diff_written = false;
    // The children draw no progress line of their own: two processes would fight over one line.
    FrameProgress progress(plan.listed.empty() ? plan.range.Count() : static_cast<int>(plan.listed.size()),
                           request.quiet);
    int compared = 0;
    const auto compare = [&](const StreamedFrame& frame, const FrameReport& expected, const Image* picture) {
        std::optional<Difference> difference =
            FirstSolidDifference(frame.figures, expected, request.tolerance, "in " + there_name);
        if (picture != nullptr) {
            if (!difference)
                difference = PixelDifference(ComparePixels(frame.picture, *picture, request.pixel_tolerance));
            if (difference && diff && !diff_written) {
                try {
                    WritePng(diff->TemporaryPath(),
                             DiffPicture(frame.picture, *picture, request.pixel_tolerance));
                } catch (const std::runtime_error& error) {
                    throw SnapError(kCannotRenderStatus,
                                    "cannot write \"" + request.diff + "\": " + error.what());
                }
                diff_written = true;
            }
        }
        report.Add(frame.figures.frame, difference);
        progress.Done(++compared);
    };
    if (there) {
        for (int frame = plan.After(0); frame != 0; frame = plan.After(frame)) {
            const StreamedFrame mine = here.Next();
            const StreamedFrame theirs = there->Next();
            compare(mine, theirs.figures, &theirs.picture);
        }
    } else {
        saved->ForEachFrame([&](const FrameReport& expected) {
            if (!std::binary_search(plan.listed.begin(), plan.listed.end(), expected.frame)) return;
            compare(here.Next(), expected, nullptr);
        });
    }
    if (diff_written) diff->Commit();
    report.Finish(diff_written ? request.diff : "");
    return report.AllAgree() ? 0 : kFramesDifferStatus;
}
