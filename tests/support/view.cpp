/*
 * Compares sixteen floats with a double matrix entry by entry and, at the first mismatch, reports
 * both in full.
 */
#include "view.h"

#include <cmath>

testing::AssertionResult MatrixNear(const float* observed, const glm::dmat4& expected, double tolerance) {
    const double* wanted = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(observed[i] - wanted[i]) > tolerance) {
            auto failure = testing::AssertionFailure();
            // Both arrays run column by column, so i = 13 is row 1, column 3.
            failure << "element " << i << " (row " << i % 4 << ", column " << i / 4 << ") expected "
                    << wanted[i] << ", observed " << observed[i] << "\nobserved:";
            for (int j = 0; j < 16; ++j) failure << ' ' << observed[j];
            failure << "\nexpected:";
            for (int j = 0; j < 16; ++j) failure << ' ' << wanted[j];
            return failure;
        }
    }
    return testing::AssertionSuccess();
}
