// A frame report written out: as a short text a learner can read (a table of the solids, each
// matrix row by row with 4 decimals, the other drawing, the checks), or as one JSON document for
// scripts. Only formatting here; the figures come from frame_report.cpp.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "snap/output/run_ending.h"
#include "snap/report/frame_report.h"

// A parameter by the name a learner knows it by: a cube's "size" is its edge, a sphere's its radius.
std::string ParameterName(const std::string& kind, const std::string& name);
// "cube, edge 2": a solid's kind and its first parameter, named as a learner knows it.
std::string SolidSummary(const std::string& kind, const std::vector<SolidParameter>& parameters);

std::string ReportText(const FrameReport& report);
// One JSON document on one line, ending in a newline: scene, frame, camera, solids, primitives, checks,
// printed.
std::string ReportJson(const FrameReport& report);

// What stopped a run early: {"scene": 10, "frame": 40, "how": "segmentation fault", "detail": "scene 10
// crashed during frame 40 (segmentation fault)"}, the scene and the frame where the ending names them.
nlohmann::ordered_json EndedJson(const RunEnding& ending);

// --explain over a range as one JSON document written as the frames come: the head, then the frames'
// documents (ReportJson without its newline) one a line, separated by ",\n", then the tail.
std::string FramesJsonHead(int test_number);
std::string FramesJsonTail();

// What finishes a JSON document around its "ended" object when a run stops early: for a range, the
// head when no frame was written, the end of the frames list and the key; for one frame, a document
// of its own, {"scene": 12, "frame": 200, "ended": ...}.
struct EndedWrapping {
    std::string before;
    std::string after;
};
EndedWrapping FramesEndedWrapping(int test_number, bool any_frame);
EndedWrapping FrameEndedWrapping(int test_number, int frame);
// The wrapping around EndedJson(ending): the rest of the document, ending in a newline.
std::string EndedDocumentEnd(const EndedWrapping& wrapping, const RunEnding& ending);

// A call as the scene wrote it, its numbers as short as they are exact to 4 decimals:
// "glRotatef(30, 0, 0, 1)"; a matrix argument as its 16 numbers row by row.
std::string ChainCallText(const std::string& call, const std::vector<double>& arguments);
// One chain entry and where it was called: "glTranslatef(0, 4, 0) at src/scenes/display.cpp:301",
// or the call alone when its source is unknown.
std::string ChainEntryText(const ChainEntry& entry);
