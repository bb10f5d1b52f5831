// The class page: one self-contained HTML file (no network, the report page's Content-Security-Policy
// of hashed style and script), one row a learner, sortable, each linking to the learner's own page.
#pragma once

#include <string>
#include <vector>

#include "grade/outputs/grade_row.h"

// `thumbnails` holds, for each row, a data: URL of its small picture or an empty text.
std::string ClassPage(const std::vector<GradeRow>& rows, const std::vector<std::string>& thumbnails,
                      const std::string& title);
