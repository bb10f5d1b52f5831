// Shared by the grader's tests: whole files written, the project's display.cpp with slot 10
// filled in as a learner hands it in, and whether learners, run as users of their own, can reach this
// tree's sources and build.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "page_text.h"  // ReadText.

// Writes the file whole, making its folders first.
void WriteText(const std::string& path, const std::string& text);

// The project's display.cpp with slot 10 replaced by `body`, and `prelude` at file scope before it.
std::string SceneFile(const std::string& body, const std::string& prelude = "");

// As root, learners run as users of their own, who must reach this tree's sources and build: from a
// clone in a folder closed to others (root's home, a private temporary folder) the grader refuses. The
// first folder on the way that is closed to others; empty when there is none, or when not root.
std::string FolderClosedToLearners();

#define SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD()                                       \
    if (const std::string closed = FolderClosedToLearners(); !closed.empty())              \
    GTEST_SKIP() << closed                                                                 \
                 << " is closed to other users: learners' code, run as users of its own, " \
                    "cannot reach the build (GradeClosedBuildTest checks the refusal)"
