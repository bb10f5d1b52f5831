#include "snap/compare.h"

#include <algorithm>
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

}  // namespace

int CompareFrames(const SnapRequest& request, std::ostream& out) {
    std::unique_ptr<OutputFile> diff;
    if (!request.diff.empty()) {
        diff = std::make_unique<OutputFile>(request.diff);
        diff->RefuseStandardOutputBeside("the comparison's report");
    }
    const std::string there_name =
        request.against_scene ? "scene " + std::to_string(*request.against_scene) : request.against_file;
    std::optional<DisplayServer> display;
    try {
        display.emplace();
    } catch (const SnapError&) {
        if (!request.against_scene) SavedFigures checked(request.against_file);  // Bad input comes first.
        throw;
    }
    // Saved figures have no pixels: only a scene is drawn in full. The children open their windows
    // while the file is read and checked.
    const bool pictures = request.against_scene.has_value();
    SceneStream here(request.test_number, pictures);
    std::unique_ptr<SceneStream> there;
    if (pictures) there = std::make_unique<SceneStream>(*request.against_scene, true);
    std::unique_ptr<SavedFigures> saved;
    FramePlan plan;
    plan.range = request.frames;
    if (!request.against_scene) {
        saved = std::make_unique<SavedFigures>(request.against_file);
        plan.listed = FramesToCompare(*saved, request);
    }
    here.Start(plan);
    if (there) there->Start(plan);

    ComparisonReport report(out, request, there_name);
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
