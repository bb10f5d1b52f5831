// A comparison as a learner may read it when the reference is the solution: what differs and where
// in their own chain, never the reference's calls, its source lines or its checks' details. Pure
// wording on one difference, and the reference's figures as a page may carry them.
#pragma once

#include <string>

#include "snap/comparison/frame_comparison.h"
#include "snap/report/frame_report.h"

// Stands for the reference's call where a finding would name it.
inline constexpr const char* kHiddenCall = "the expected call differs";

// `difference`, found between `here` and the reference (`there_name`: "in scene 6"), with the
// reference's call taken out of its sentence, its parts and its chain entry; a mistake whose sentence
// names the reference's calls or numbers is said by its name and the learner's own call.
void HideReference(Difference& difference, const FrameReport& here, const std::string& there_name);

// The reference's figures without what would show its code: its solids' chains and its checks' details.
FrameReport WithoutReferenceCode(FrameReport there);
