/*
 * Copies the GL state in force when a solid is drawn into a SolidCall and appends it to one
 * process-wide list. That list grows until it is cleared, and callers read it through a live
 * reference, so a later record or clear changes what they hold.
 */
#include "observe/solid_recorder.h"

#include <GL/gl.h>

#include <utility>

#include "observe/frame_log.h"

namespace {

std::vector<SolidCall>& Solids() {
    static std::vector<SolidCall> solids;
    return solids;
}

bool recording = true;

}  // namespace

const std::vector<SolidCall>& RecordedSolids() { return Solids(); }

void ClearRecordedSolids() { Solids().clear(); }

void SetSolidRecording(bool on) { recording = on; }

void RecordSolid(std::string kind, std::vector<SolidParameter> parameters) {
    if (!recording) return;
    SolidCall call;
    call.kind = std::move(kind);
    call.parameters = std::move(parameters);
    glGetFloatv(GL_MODELVIEW_MATRIX, call.modelview.data());
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    call.modelview_depth = depth;
    call.projection.emplace();
    glGetFloatv(GL_PROJECTION_MATRIX, call.projection->data());
    call.viewport.emplace();
    glGetIntegerv(GL_VIEWPORT, call.viewport->data());
    glGetFloatv(GL_CURRENT_COLOR, call.colour.data());
    call.lit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    // Must precede the push_back, which moves call and its kind away.
    ObserveSolidState(call.kind);
    Solids().push_back(std::move(call));
}
