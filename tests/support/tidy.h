// The pages the tools write checked by Debian's tidy, independently of the tools' own writers.
#pragma once

#include <string>

// Fails the test unless `tidy` (a path) finds nothing to say about the HTML file at `path`; also fails
// it, naming the package to install, when there is no tidy.
void ExpectValidHtml(const std::string& tidy, const std::string& path);
