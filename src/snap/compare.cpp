#include "snap/compare.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "snap/command_line/quoted_text.h"
#include "snap/comparison/compare_page_builder.h"
#include "snap/comparison/compare_report.h"
#include "snap/scene_run/display_server.h"
#include "snap/comparison/frame_by_frame.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/frame_mistakes.h"
#include "snap/image/png_writer.h"
#include "snap/output/output_file.h"
#include "snap/output/progress.h"
#include "snap/comparison/saved_figures.h"
#include "snap/scene_run/scene_stream.h"
#include "snap/output/snap_error.h"
#include "snap/scene_run/run_setup.h"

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
    const std::string quoted = nlohmann::json(request.comparison.against_file)
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    named.comparison.against_file = nlohmann::json::parse(quoted).get<std::string>();
    return named;
}

// A run stopped by a scene or a failure still finishes its report, JSON document and all.
void EndReport(ComparisonReport& report, const SnapError& error, int frame) {
    report.End(error.Ending().WithFrame(frame), error.ExitStatus() == kSceneEndedStatus);
}

// Writes the diff picture of the frame chosen into the output file's temporary; nothing when none is.
std::optional<DiffPictureNote> WriteDiff(const SnapRequest& request, const DiffFrameChoice& choice,
                                         const PixelRule& pixel_rule, OutputFile& file) {
    if (choice.Frame() == 0) return std::nullopt;
    try {
        WritePng(file.TemporaryPath(), choice.Picture(pixel_rule));
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRunStatus, "cannot write " + QuotedInput(request.diff) + ": " + error.what());
    }
    return DiffPictureNote{request.diff, choice.Frame(), choice.Pixels(), request.diff_frame.has_value()};
}

// The scene compared with, read a frame ahead: each frame compared comes with the frame after it,
// which a scene one frame ahead matches. Those frames are planned beside the frames compared; a scene
// that cannot draw one of them (it is still, or it ends) leaves it unknown, and what stopped it
// stops the run only when a frame compared is wanted.
class SceneAhead {
public:
    SceneAhead(SceneStream& stream, const FramePlan& compared) : stream_(stream), plan_(compared) {
        std::vector<int> frames;
        for (int frame = compared.After(0); frame != 0; frame = compared.After(frame)) {
            if (frames.empty() || frames.back() != frame) frames.push_back(frame);
            if (frame < std::numeric_limits<int>::max()) frames.push_back(frame + 1);
            plan_.shown_through = frame;  // A still scene, or one that stops, ends only the frames after.
        }
        plan_.listed = frames;
    }

    const FramePlan& Plan() const { return plan_; }

    StreamedFrame Frame(int frame) {
        if (ahead_ && ahead_->report.frame == frame) {
            StreamedFrame held = std::move(*ahead_);
            ahead_.reset();
            return held;
        }
        ahead_.reset();
        if (stopped_) throw *stopped_;
        return stream_.Next();
    }

    // The frame after the one Frame last gave; nothing when it is not known.
    const StreamedFrame* After(int frame) {
        if (stopped_ || frame == std::numeric_limits<int>::max()) return nullptr;
        try {
            ahead_ = stream_.Next();
        } catch (const SnapError& error) {
            stopped_ = error;
            return nullptr;
        }
        return &*ahead_;
    }

private:
    SceneStream& stream_;
    FramePlan plan_;
    std::optional<StreamedFrame> ahead_;
    std::optional<SnapError> stopped_;
};

// The comparison; a run that a scene ended, with a page to write, gives its error in `ended` and
// returns, so that the page, written with the frames before it, is put in place as the run unwinds
// normally.
int Compare(const SnapRequest& request, std::ostream& out, std::optional<SnapError>& ended) {
    // The scenes draw in child processes, each guarded there.
    RunSetup run(request.test_number, std::nullopt,
                 {{request.diff, "the comparison's report"}, {request.compare_page, ""}});
    OutputFile* const diff = run.File(0);
    OutputFile* const page_file = run.File(1);
    const SnapRequest shown = request.json ? AsJsonNames(request) : request;
    const std::string there_name = request.comparison.against_scene
                                       ? "scene " + std::to_string(*request.comparison.against_scene)
                                       : shown.comparison.against_file;
    // The file is read and checked before any scene runs: bad input comes first, and what reading
    // it takes is the tool's alone.
    std::unique_ptr<SavedFigures> saved;
    FramePlan plan;
    plan.range = request.frames;
    if (!request.comparison.against_scene) {
        saved = std::make_unique<SavedFigures>(request.comparison.against_file);
        plan.listed = FramesToCompare(*saved, request);
        SayFarFrames(*saved, request);
    }
    run.StartDisplay();
    // Saved figures have no pixels: only a scene is drawn in full.
    const bool pictures = request.comparison.against_scene.has_value();
    // Each side's figures are its --explain report, mistakes and all, for the page.
    SceneStream here(request.test_number, pictures, FindFrameMistakes);
    std::unique_ptr<SceneStream> there;
    std::unique_ptr<SceneAhead> there_ahead;
    if (pictures) {
        there = std::make_unique<SceneStream>(*request.comparison.against_scene, true, FindFrameMistakes);
        there_ahead = std::make_unique<SceneAhead>(*there, plan);
    }
    here.Start(plan);
    if (there) there->Start(there_ahead->Plan());

    ComparisonReport report(out, shown.comparison, request.test_number, request.json, there_name);
    ComparePageBuilder page({request.comparison.pixel_tolerance, request.comparison.pixel_specks});
    FrameByFrame frames(request.comparison, there_name, page_file ? &page : nullptr, {&report});
    DiffFrameChoice diff_choice(request.diff_frame);
    // The children draw no progress line of their own: two processes would fight over one line.
    FrameProgress progress(plan.listed.empty() ? plan.range.Count() : static_cast<int>(plan.listed.size()),
                           request.quiet);
    int compared = 0;
    // `after` is the frame after `there_report` there, when it is known.
    const auto compare = [&](const StreamedFrame& here_frame, const FrameReport& there_report,
                             const StreamedFrame* there_frame, const FrameReport* after,
                             const StreamedFrame* there_frame_after) {
        FrameVerdict verdict = frames.Figures(here_frame.report, there_report);
        if (there_frame != nullptr) {
            const PixelComparison pixels = ComparePixels(here_frame.picture, there_frame->picture,
                                                         frames.Pixels(), here_frame.report.solids);
            FrameByFrame::AddPixels(verdict, pixels);
            if (diff != nullptr)
                diff_choice.Offer(pixels.differing, here_frame.report, there_frame->report,
                                  here_frame.picture, there_frame->picture);
        }
        frames.AddFrameShift(verdict, here_frame.report,
                             {after, there_frame_after != nullptr ? &there_frame_after->picture : nullptr,
                              there_frame_after != nullptr ? &here_frame.picture : nullptr});
        frames.Record(here_frame.report.frame, verdict, here_frame.report, there_report,
                      there_frame != nullptr ? &here_frame.picture : nullptr,
                      there_frame != nullptr ? &there_frame->picture : nullptr);
        progress.Done(++compared);
    };
    // The page of a run a scene ended holds the frames compared before it, and its summary says so.
    const auto write_page = [&] {
        const ComparePageNames names{
            "Scene " + std::to_string(request.test_number) + " against " + there_name,
            "scene " + std::to_string(request.test_number), there_name};
        page_file->WriteText(page.Page(report, names));
        page_file->Commit();
    };
    int waited_for = 0;  // The frame the scenes are drawing.
    FrameBehind<StreamedFrame> saved_frames(
        [&](const StreamedFrame& here_frame, const FrameReport& there_report, const FrameReport* after) {
            compare(here_frame, there_report, nullptr, after, nullptr);
        });
    try {
        if (there) {
            for (int frame = plan.After(0); frame != 0; frame = plan.After(frame)) {
                waited_for = frame;
                const StreamedFrame here_frame = here.Next();
                const StreamedFrame there_frame = there_ahead->Frame(frame);
                const StreamedFrame* after = there_ahead->After(frame);
                compare(here_frame, there_frame.report, &there_frame,
                        after != nullptr ? &after->report : nullptr, after);
            }
        } else {
            saved->ForEachFrame([&](const FrameReport& there_report) {
                saved_frames.Read(there_report);
                if (!std::binary_search(plan.listed.begin(), plan.listed.end(), there_report.frame)) return;
                waited_for = there_report.frame;
                saved_frames.Wait(here.Next(), there_report);
            });
            saved_frames.Flush();
        }
    } catch (const SnapError& error) {
        saved_frames.Flush();
        EndReport(report, error, waited_for);
        if (!page_file || error.ExitStatus() != kSceneEndedStatus) throw;
        write_page();
        ended = error;
        return error.ExitStatus();
    }
    std::optional<DiffPictureNote> note;
    if (diff) note = WriteDiff(request, diff_choice, frames.Pixels(), *diff);
    if (note) diff->Commit();
    report.Finish(note);
    if (page_file) write_page();
    return report.AllAgree() ? 0 : kFoundFaultStatus;
}

}  // namespace

int CompareFrames(const SnapRequest& request, std::ostream& out) {
    std::optional<SnapError> ended;
    const int status = Compare(request, out, ended);
    if (ended) throw *ended;
    return status;
}
