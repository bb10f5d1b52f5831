/*
 * Runs the given tidy on one page and turns its exit status and whatever it prints on its error
 * stream into test expectations.
 */
#include "tidy.h"

#include <gtest/gtest.h>

#include "snap_helpers.h"

void ExpectValidHtml(const std::string& tidy, const std::string& path) {
    if (tidy.empty()) {
        ADD_FAILURE() << "no tidy to check the HTML with: install the Debian package tidy";
        return;
    }
    const SnapResult checked = RunProgram(tidy, {{"-errors", "-quiet", path}, "", {}});
    EXPECT_EQ(checked.ending.status, 0) << checked.error;
    EXPECT_EQ(checked.error, "") << "tidy's findings on the page";
}
