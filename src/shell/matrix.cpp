// Matrix routines for scene code: print the modelview matrix, and load or multiply by a matrix
// written row by row. OpenGL keeps matrices column by column, so the routines transpose.
#include <iomanip>
#include <iostream>
#include <utility>

#include "tovrel.h"

namespace {

constexpr int kPrintPrecision = 2;
constexpr int kFieldWidth = 6;

// Swaps rows and columns in place, so a row-major array becomes column-major and back.
void Transpose(GLfloat* m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = i; j < 4; ++j) {
            std::swap(m[4 * i + j], m[4 * j + i]);
        }
    }
}

}  // namespace

// The precision stays set on the stream afterwards; the width applies to the number only.
void WriteMatrix(std::ostream& out, const GLfloat* column_major) {
    out.precision(kPrintPrecision);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            out << std::setw(kFieldWidth) << column_major[row + 4 * column] << ' ';
        }
        out << std::endl;
    }
    out << std::endl;
}

void PrintMatrix() {
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    WriteMatrix(std::cout, modelview);
}

void LoadMatrix(GLfloat* m) {
    Transpose(m);
    glLoadMatrixf(m);
}

void MultMatrix(GLfloat* m) {
    Transpose(m);
    glMultMatrixf(m);
}
