// The matrix routines against GL's own matrix state: a row-major matrix loaded or multiplied reads
// back as that matrix, the caller's array is left transposed, and the print-out shows the current
// modelview one matrix row per line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tovrel.h"
#include "view.h"

namespace {

// Row-major, as the routines take it: a translation by (3, -4, 25) in the last column.
constexpr GLfloat kRowMajorTranslation[16] = {
    1, 0, 0, 3,   //
    0, 1, 0, -4,  //
    0, 0, 1, 25,  //
    0, 0, 0, 1,
};

// A row-major matrix with no symmetry, so that a missing or doubled transpose shows.
constexpr GLfloat kRowMajorGeneral[16] = {
    1,  2,  3,  4,   //
    5,  6,  7,  8,   //
    9,  10, 11, 12,  //
    13, 14, 15, 16,
};

glm::dmat4 FromRowMajor(const GLfloat* m) {
    glm::dmat4 matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) matrix[column][row] = m[4 * row + column];
    }
    return matrix;
}

void ExpectTransposed(const GLfloat* array, const GLfloat* row_major) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(array[row + 4 * column], row_major[4 * row + column])
                << "row " << row << ", column " << column;
        }
    }
}

GLfloat current_modelview[16];

const GLfloat* CurrentModelview() {
    glGetFloatv(GL_MODELVIEW_MATRIX, current_modelview);
    return current_modelview;
}

std::string PrintedMatrix() {
    std::ostringstream captured;
    std::streambuf* const standard_output = std::cout.rdbuf(captured.rdbuf());
    PrintMatrix();
    std::cout.rdbuf(standard_output);
    return captured.str();
}

TEST(LoadMatrixTest, LoadsARowMajorMatrixAndLeavesTheArrayTransposed) {
    glMatrixMode(GL_MODELVIEW);
    GLfloat m[16];
    std::copy(std::begin(kRowMajorGeneral), std::end(kRowMajorGeneral), m);

    LoadMatrix(m);
    EXPECT_TRUE(MatrixNear(CurrentModelview(), FromRowMajor(kRowMajorGeneral), 0.0));
    ExpectTransposed(m, kRowMajorGeneral);

    LoadMatrix(m);  // The array now holds the column-major form, so this loads the transpose.
    EXPECT_TRUE(MatrixNear(CurrentModelview(), glm::transpose(FromRowMajor(kRowMajorGeneral)), 0.0));
    EXPECT_TRUE(std::equal(std::begin(kRowMajorGeneral), std::end(kRowMajorGeneral), m));
}

TEST(LoadMatrixTest, ReplacesTheMatrixOfTheCurrentMode) {
    glMatrixMode(GL_PROJECTION);
    GLfloat m[16];
    std::copy(std::begin(kRowMajorTranslation), std::end(kRowMajorTranslation), m);
    LoadMatrix(m);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_TRUE(MatrixNear(projection, FromRowMajor(kRowMajorTranslation), 0.0));
    glMatrixMode(GL_MODELVIEW);
}

TEST(MultMatrixTest, MultipliesOnTheRightAndLeavesTheArrayTransposed) {
    glMatrixMode(GL_MODELVIEW);
    const glm::dmat4 view = StandardView();
    glLoadMatrixd(glm::value_ptr(view));
    GLfloat m[16];
    std::copy(std::begin(kRowMajorGeneral), std::end(kRowMajorGeneral), m);

    MultMatrix(m);

    EXPECT_TRUE(MatrixNear(CurrentModelview(), view * FromRowMajor(kRowMajorGeneral), 1e-3));
    ExpectTransposed(m, kRowMajorGeneral);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(PrintMatrixTest, ShowsALoadedTranslationInTheLastColumn) {
    glMatrixMode(GL_MODELVIEW);
    GLfloat m[16];
    std::copy(std::begin(kRowMajorTranslation), std::end(kRowMajorTranslation), m);
    LoadMatrix(m);
    EXPECT_EQ(PrintedMatrix(),
              "     1      0      0      3 \n"
              "     0      1      0     -4 \n"
              "     0      0      1     25 \n"
              "     0      0      0      1 \n"
              "\n");
    EXPECT_EQ(std::cout.precision(), 2);
}

TEST(PrintMatrixTest, ShowsTheViewMatrixAfterTheDefaultCamera) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 30.0, 60.0, 0.0, 10.0, 0.0, 0.0, 1.0, 0.0);
    // Row by row, the default camera's view as printf's %6.2g shows it.
    const glm::dmat4 view = DefaultView();
    std::string expected;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            char field[16];
            const double element = view[column][row];
            // Entries that are 0 in exact arithmetic come out of either computation as rounding noise.
            std::snprintf(field, sizeof field, "%6.2g ", std::fabs(element) < 1e-5 ? 0.0 : element);
            expected += field;
        }
        expected += "\n";
    }
    EXPECT_EQ(PrintedMatrix(), expected + "\n");
}

}  // namespace
