#include "snap/steps.h"

#include <glm/gtc/type_ptr.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exit_status.h"
#include "observe/frame_log.h"
#include "observe/solid_recorder.h"
#include "snap/image/gif_writer.h"
#include "snap/output/output_file.h"
#include "snap/output/snap_error.h"
#include "snap/report/chain_steps.h"
#include "snap/report/frame_report.h"
#include "snap/scene_run/display_server.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/scene_run/scene_guard.h"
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

glm::dmat4 FromColumnMajor(const float* values) { return glm::dmat4(glm::make_mat4(values)); }

ChosenSolid ChooseSolid(const SnapRequest& request, const FrameReport& report) {
    const std::string frame =
        "frame " + std::to_string(request.frame) + " of scene " + std::to_string(request.test_number);
    const std::size_t count = report.solids.size();
    if (count == 0) throw SnapError(kBadInputStatus, frame + " draws no solid: it has no steps to show");
    if (static_cast<std::size_t>(request.solid) > count) {
        throw SnapError(kBadInputStatus, frame + " draws " + std::to_string(count) +
                                             (count == 1 ? " solid" : " solids") + ": there is no solid " +
                                             std::to_string(request.solid));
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
    if (solid.projection) {
        chosen.view.projection = FromColumnMajor(solid.projection->data());
    } else if (log.projection) {
        chosen.view.projection = glm::make_mat4(log.projection->data());
    }
    if (solid.viewport) {
        chosen.view.viewport = glm::make_vec4(solid.viewport->data());
    } else if (log.viewport) {
        chosen.view.viewport = glm::make_vec4(log.viewport->data());
    }
    return chosen;
}

}  // namespace

int WriteSteps(const SnapRequest& request) {
    const SceneGuard guard(request.test_number, ScenePrinting::kToStandardError);
    OutputFile output(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    capture.SetOnDrawnOver(SceneCapture::OnDrawnOver::kIgnore);
    FramePlan plan;
    plan.range = FrameRange{request.frame, request.frame, 1};
    plan.progress = !request.quiet;
    std::optional<ChosenSolid> chosen;
    WatchPlannedFrames(
        capture, request.test_number, plan, true,
        [&](const FrameReport& report, const Image*) { chosen = ChooseSolid(request, report); });
    if (!chosen)
        throw SnapError(kBadInputStatus, "frame " + std::to_string(request.frame) + " was never drawn");

    const ChainSteps steps = PlanChainSteps(chosen->report, request.world_reading);
    capture.EndCheapFrames();
    try {
        GifWriter gif(output.TemporaryPath(), kHoldCentiseconds);
        StepPicture picture;
        picture.reading = request.world_reading ? "read in the world" : "read locally";
        picture.model = steps.start;
        picture.caption = steps.start_caption;
        picture.as_the_frame_drew_it = steps.steps.empty();
        gif.AddFrame(DrawStepPicture(chosen->view, picture),
                     steps.steps.empty() ? kLastHoldCentiseconds : kHoldCentiseconds);
        for (std::size_t i = 0; i < steps.steps.size(); ++i) {
            const ChainStep& step = steps.steps[i];
            picture.earlier.push_back(picture.model);
            picture.caption = step.caption;
            picture.turn = TurnOf(step, chosen->view.solid);
            if (!step.cut) {
                for (int k = 1; k < kMoveFrames; ++k) {
                    picture.model = step.At(static_cast<double>(k) / kMoveFrames);
                    gif.AddFrame(DrawStepPicture(chosen->view, picture), kMoveCentiseconds);
                }
            }
            const bool last = i + 1 == steps.steps.size();
            picture.model = step.end;
            picture.as_the_frame_drew_it = last;
            gif.AddFrame(DrawStepPicture(chosen->view, picture),
                         last ? kLastHoldCentiseconds : kHoldCentiseconds);
        }
        gif.Finish();
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRunStatus, "cannot write \"" + request.output + "\": " + error.what());
    }
    output.Commit();
    return 0;
}
