// A frame report read back from the JSON that report_format.cpp writes, into the same FrameReport,
// field for field: what the comparison, the page and the child process's stream work on. Every field is
// checked for its shape, and what is wrong is said in one line, never as a crash. What the JSON does not
// hold (the swaps, the window size, where a chain starts, the calls' addresses, the pushes never popped,
// which its mistakes name instead) keeps its default.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "snap/report/frame_report.h"

// The report of one frame's JSON document; nothing, with what is wrong in *wrong ("frame 3, solid 2 has
// no \"model\""), when it does not have the shape of one. Beside the frame number and the solids (each
// with its kind, colour, lighting and model matrix), every field may be left out, as files saved by
// earlier versions of the tool leave some out. A figure may be "NaN", "Infinity" or "-Infinity" where
// a number is not finite, as report_format.cpp writes it.
std::optional<FrameReport> ReportFromJson(const nlohmann::ordered_json& frame, std::string* wrong);
// The same from the document's text; a text that is not JSON is said so in *wrong.
std::optional<FrameReport> ReportFromJsonText(const std::string& text, std::string* wrong);

// What nlohmann's parser says, without its exception's name: "not JSON: ...", or "cut short: ..." when
// the text ends too early.
std::string JsonParseProblem(const std::exception& error);
