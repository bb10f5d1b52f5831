// A frame's report as the report page holds it: its JSON, the first frame's text too, and no more
// of its solids and glBegin/glEnd blocks than the page keeps. The picture is the caller's to add.
#pragma once

#include <cstddef>

#include "snap/page/document.h"
#include "snap/report/frame_report.h"

// `held`: the solids (and blocks) of one frame the page keeps (PageSolidsPerFrame); `with_text`: the
// report's text beside its JSON, which the page shows of its first frame only.
PageFrame PageFrameOf(const FrameReport& report, std::size_t held, bool with_text);
