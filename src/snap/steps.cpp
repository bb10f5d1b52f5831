/*
 * Shows how one solid's chain of calls places it, as an animated GIF. WriteSteps watches a single
 * frame, and ChooseSolid copies the solid, its neighbours and its view out of that frame's logs.
 * PlanChainSteps then turns the chain into steps and AddChainPictures draws them. When a mistake
 * is to be corrected, MovedToTheModelview makes a second chain, which follows the first in the
 * same GIF. The output is committed only after the GIF is finished.
 */
#include "snap/steps.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exit_status.h"
#include "observe/frame_log.h"
#include "observe/solid_recorder.h"
#include "snap/command_line/quoted_text.h"
#include "snap/comparison/chain_mistakes.h"
#include "snap/image/gif_writer.h"
#include "snap/output/output_file.h"
#include "snap/output/snap_error.h"
#include "snap/report/chain_steps.h"
#include "snap/report/frame_report.h"
#include "snap/report/report_text.h"
#include "snap/scene_run/display_server.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/scene_run/run_setup.h"
#include "snap/scene_run/step_pictures.h"
#include "snap/scene_run/watched_frames.h"

namespace {

constexpr int kMoveFrames = 20;  // Pictures of a call on its way, 3 hundredths of a second each.
constexpr int kMoveCentiseconds = 3;
constexpr int kHoldCentiseconds = 100;      // The end of each step, held one second,
constexpr int kLastHoldCentiseconds = 300;  // and the last, three, before the loop starts again.

// What the run needs of frame N: the report of the chosen solid and how the frame drew it.
struct ChosenSolid {
    SolidReport report;
    StepView view;
};

// Takes 16 floats column by column, as OpenGL stores a matrix, and widens them to double before
// they are multiplied or inverted.
glm::dmat4 FromColumnMajor(const float* values) { return glm::dmat4(glm::make_mat4(values)); }

// Has to run while the logs still hold the reported frame. One index serves both report.solids and
// RecordedSolids(), so the two must be in the same order. What the pictures need is copied into
// the result, which outlives the callback it is made in.
ChosenSolid ChooseSolid(const SnapRequest& request, const FrameReport& report) {
    const std::string frame =
        "frame " + std::to_string(request.frame) + " of scene " + std::to_string(request.test_number);
    const std::size_t count = report.solids.size();
    if (count == 0) throw SnapError(kBadInputStatus, frame + " draws no solid: it has no steps to show");
    // Solids are numbered from 1: of three, solid 3 is index 2 and solid 4 is refused. The
    // subtraction below needs a number of at least 1.
    if (static_cast<std::size_t>(request.solid) > count) {
        throw SnapError(kBadInputStatus, frame + " draws " + Plural(count, "solid", "solids") +
                                             ": there is no solid " + std::to_string(request.solid));
    }
    const auto index = static_cast<std::size_t>(request.solid - 1);
    ChosenSolid chosen;
    chosen.report = report.solids[index];
    const FrameLog& log = LoggedFrame();
    const std::vector<SolidCall>& solids = RecordedSolids();
    chosen.view.solid = solids[index];
    for (std::size_t i = 0; i < solids.size(); ++i) {
        if (i != index) chosen.view.context.push_back(solids[i]);
    }
    if (report.camera) chosen.view.camera = *report.camera;
    const SolidCall& solid = chosen.view.solid;
    // The projection recorded with the solid comes first, because a frame can change it between
    // solids. The frame's own is the fallback, and with neither the view keeps its default.
    if (solid.projection) {
        chosen.view.projection = FromColumnMajor(solid.projection->data());
    } else if (log.projection) {
        chosen.view.projection = glm::make_mat4(log.projection->data());
    }
    // Drawn where it lands: the projection's own setup, and the calls left in it moved to the modelview.
    if (chosen.report.through_projection) {
        // With C the product of the calls made on the projection, the recorded projection P is S *
        // C, S being its setup. P * inverse(C) gives back S, and the modelview M becomes C * M, so
        // S * (C * M) equals the P * M the frame used and the solid stays where it was drawn. C
        // has to be invertible for this.
        glm::dmat4 calls(1.0);
        for (const ChainEntry& entry : chosen.report.through_projection->calls)
            calls = calls * CallMatrix(entry.call, entry.arguments);
        chosen.view.projection = chosen.view.projection * glm::inverse(calls);
        const glm::mat4 modelview(calls * FromColumnMajor(solid.modelview.data()));
        std::copy(glm::value_ptr(modelview), glm::value_ptr(modelview) + 16,
                  chosen.view.solid.modelview.begin());
        // The solid's own projection still has the calls multiplied in; keeping it beside the
        // changed modelview would leave them in both.
        chosen.view.solid.projection.reset();
    }
    // Chosen as the projection is: the solid's own, then the frame's, then the default.
    if (solid.viewport) {
        chosen.view.viewport = glm::make_vec4(solid.viewport->data());
    } else if (log.viewport) {
        chosen.view.viewport = glm::make_vec4(log.viewport->data());
    }
    return chosen;
}

// The mistake whose correction --why asks to draw: one that the frame alone can correct.
void CheckCorrectable(const std::string& code) {
    // The lookup comes first because an unknown code is whatever the user typed and is shown
    // through QuotedInput, while a code that was found is shown as it is.
    const MistakeEntry* mistake = MistakeCoded(code);
    if (mistake == nullptr)
        throw SnapError(kBadInputStatus, "--why " + QuotedInput(code) + ": no mistake has that code");
    if (mistake->mistake != Mistake::kProjectionMode) {
        throw SnapError(kBadInputStatus,
                        "--why " + code +
                            " --steps: only projection-mode is corrected from the frame alone; " + code +
                            " needs the chain the solid should match, which --against compares");
    }
}

// The solid as its chain places it once the calls it was moved by with the projection current are
// made on the modelview instead, right after the camera: what glMatrixMode(GL_MODELVIEW) after the
// projection's setup gives.
SolidReport MovedToTheModelview(const SnapRequest& request, const SolidReport& solid) {
    if (!solid.through_projection) {
        throw SnapError(kBadInputStatus, "solid " + std::to_string(request.solid) + " of frame " +
                                             std::to_string(request.frame) + " of scene " +
                                             std::to_string(request.test_number) +
                                             " has no call made with GL_PROJECTION current: nothing to "
                                             "correct");
    }
    // Works on a copy, since the chain as written is still drawn beside the corrected one.
    SolidReport corrected = solid;
    corrected.through_projection.reset();
    corrected.chain.clear();
    glm::dmat4 calls(1.0);
    // Each entry is taken by value: its `after` is cleared and it is moved into the new chain,
    // while the original report stays whole.
    for (ChainEntry entry : solid.through_projection->calls) {
        calls = calls * CallMatrix(entry.call, entry.arguments);
        entry.after.reset();  // Where it lands through the projection, no step of this chain.
        corrected.chain.push_back(std::move(entry));
    }
    // The moved calls go in front of the solid's own, which matches the product below: a
    // translation by 2 along x made on the projection, then a chain that translates by 1, puts the
    // solid at x = 3.
    corrected.chain.insert(corrected.chain.end(), solid.chain.begin(), solid.chain.end());
    corrected.model = calls * solid.model;
    return corrected;
}

// One chain's pictures: its start, then each call on its way and at its end, each caption after
// `heading`. The last is the frame's own drawing when `ends_as_drawn`.
void AddChainPictures(GifWriter& gif, const StepView& view, const ChainSteps& steps,
                      const std::string& reading, const std::string& heading, bool ends_as_drawn) {
    // One picture is reused throughout, so the reading, the earlier positions and the last model
    // carry over from step to step.
    StepPicture picture;
    picture.reading = reading;
    picture.model = steps.start;
    picture.caption = heading + steps.start_caption;
    // A chain without steps has only this picture, which is then also the last: it takes the
    // as-drawn mark and the longer hold.
    picture.as_the_frame_drew_it = ends_as_drawn && steps.steps.empty();
    gif.AddFrame(DrawStepPicture(view, picture),
                 steps.steps.empty() ? kLastHoldCentiseconds : kHoldCentiseconds);
    for (std::size_t i = 0; i < steps.steps.size(); ++i) {
        const ChainStep& step = steps.steps[i];
        // Saved before the model changes: it is where the previous step ended, or the start for
        // the first step, so step i is drawn with i + 1 earlier positions.
        picture.earlier.push_back(picture.model);
        picture.caption = heading + step.caption;
        picture.turn = TurnOf(step, view.solid);
        // A cut step has no pictures on the way and goes straight to its end.
        if (!step.cut) {
            // Runs from 1 to 19, the fractions 0.05 to 0.95, for 57 hundredths of a second in all.
            // Fraction 0 would repeat the picture before, and the end is drawn below from step.end
            // with its own hold.
            for (int k = 1; k < kMoveFrames; ++k) {
                picture.model = step.At(static_cast<double>(k) / kMoveFrames);
                gif.AddFrame(DrawStepPicture(view, picture), kMoveCentiseconds);
            }
        }
        const bool last = i + 1 == steps.steps.size();
        picture.model = step.end;
        // Set only at the end of the last step; the pictures before it show places the solid
        // passes through.
        picture.as_the_frame_drew_it = ends_as_drawn && last;
        gif.AddFrame(DrawStepPicture(view, picture), last ? kLastHoldCentiseconds : kHoldCentiseconds);
    }
}

}  // namespace

int WriteSteps(const SnapRequest& request) {
    // Checked first, so a code that cannot be corrected is refused before the run is set up or a
    // frame drawn.
    if (request.corrected_mistake) CheckCorrectable(*request.corrected_mistake);
    RunSetup run(request.test_number, ScenePrinting::kToStandardError, {{request.output, ""}});
    OutputFile& output = *run.File();
    SceneCapture& capture = run.StartCapture(DrawingFromEnvironment(), SceneCapture::OnDrawnOver::kIgnore);
    FramePlan plan;
    plan.range = FrameRange{request.frame, request.frame, 1};
    plan.progress = !request.quiet;
    std::optional<ChosenSolid> chosen;
    // The plan holds one frame, so the callback runs at most once. It ignores the picture, as the
    // steps are drawn anew from the recorded solids.
    WatchPlannedFrames(
        capture, request.test_number, plan, true,
        [&](const FrameReport& report, const Image*) { chosen = ChooseSolid(request, report); });
    if (!chosen)
        throw SnapError(kBadInputStatus, "frame " + std::to_string(request.frame) + " was never drawn");

    const ChainSteps steps = PlanChainSteps(chosen->report, request.world_reading);
    std::optional<ChainSteps> corrected;
    // Planned before the GIF is opened and outside the try below, so a solid with nothing to
    // correct is refused with its own message and not as a failed write.
    if (request.corrected_mistake)
        corrected = PlanChainSteps(MovedToTheModelview(request, chosen->report), request.world_reading);
    capture.EndCheapFrames();
    try {
        // Lives inside the try block, so the writer is destroyed before Commit is reached.
        GifWriter gif(output.TemporaryPath(), kHoldCentiseconds);
        const std::string reading = request.world_reading ? "read in the world" : "read locally";
        AddChainPictures(gif, chosen->view, steps, reading, corrected ? "As written:  " : "", true);
        // Not marked as drawn by the frame: the corrected chain applies the moved calls after the
        // camera, while the frame applied them ahead of it, through the projection, so the two can
        // end in different places.
        if (corrected) AddChainPictures(gif, chosen->view, *corrected, reading, "Corrected:  ", false);
        gif.Finish();
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRunStatus,
                        "cannot write " + QuotedInput(request.output) + ": " + error.what());
    }
    output.Commit();
    return 0;
}
