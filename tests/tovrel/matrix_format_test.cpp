// The matrix print-out, byte for byte: each field is the number as printf's %6.2g writes it, then one
// blank; four lines of four fields and an empty line; the stream keeps precision 2 afterwards.
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "tovrel.h"

namespace {

struct FieldCase {
    const char* name;
    float value;
    const char* field;  // Empty where only printf is the oracle.
};
TOVREL_PRINT_CASE_AS_NAME(FieldCase)

const FieldCase kFieldCases[] = {
    {"Zero", 0.0f, "     0"},
    {"One", 1.0f, "     1"},
    {"MinusOne", -1.0f, "    -1"},
    {"Half", 0.5f, "   0.5"},
    {"TwelveAndAHalfRoundsToEven", 12.5f, "    12"},
    {"JustBelowHundred", 99.4f, "    99"},
    {"RoundsToHundred", 99.5f, " 1e+02"},
    {"WiderThanTheField", 150.0f, "1.5e+02"},
    {"NegativeZero", -0.0f, "    -0"},
    {"TenThousandth", 0.0001f, "0.0001"},
    {"HundredThousandth", 0.00001f, " 1e-05"},
    {"TenBillion", 1e10f, " 1e+10"},
    {"NotANumber", std::numeric_limits<float>::quiet_NaN(), "   nan"},
    {"Infinity", std::numeric_limits<float>::infinity(), "   inf"},
    {"MinusInfinity", -std::numeric_limits<float>::infinity(), "  -inf"},
    {"Third", 1.0f / 3.0f, "  0.33"},
    {"MinusSevenEighths", -0.875f, " -0.88"},
    {"ViewEntry", 0.98639392f, "  0.99"},
    {"LargeNegative", -1234.5f, "-1.2e+03"},
};

// Two significant digits, padded on the left to at least six characters. 99.5 rounds to 1.0e+02,
// whose exponent is no longer below the precision, so printf switches to the exponent form and
// drops the trailing zero: " 1e+02".
std::string Printf62g(float value) {
    char field[32];
    std::snprintf(field, sizeof field, "%6.2g", static_cast<double>(value));
    return field;
}

std::string Written(const GLfloat* column_major) {
    std::ostringstream out;
    WriteMatrix(out, column_major);
    return out.str();
}

class MatrixFieldTest : public testing::TestWithParam<FieldCase> {};

// All sixteen elements hold the same value, so this checks the format alone and says nothing about
// element order. Printf's field is first held against the literal, which tells a surprising C
// library apart from a wrong WriteMatrix.
TEST_P(MatrixFieldTest, WritesEachFieldAsPrintfDoes) {
    GLfloat matrix[16];
    for (GLfloat& element : matrix) element = GetParam().value;
    const std::string field = Printf62g(GetParam().value);
    EXPECT_EQ(field, GetParam().field) << "the oracle itself disagrees with the expected field";
    // The blank follows the last field too. Six is only a minimum width: 150 takes seven
    // characters and makes its line longer.
    const std::string line = field + " " + field + " " + field + " " + field + " \n";
    EXPECT_EQ(Written(matrix), line + line + line + line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Values, MatrixFieldTest, testing::ValuesIn(kFieldCases), CaseName());

TEST(MatrixPrintTest, WritesTheIdentityAsFourLinesAndAnEmptyOne) {
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(Written(identity),
              "     1      0      0      0 \n"
              "     0      1      0      0 \n"
              "     0      0      1      0 \n"
              "     0      0      0      1 \n"
              "\n");
}

TEST(MatrixPrintTest, WritesOneMatrixRowPerLine) {
    // Column-major, as GL keeps it: element (row r, column c) at r + 4c.
    GLfloat matrix[16];
    // Each value names its place: row 2, column 3 holds 23 at index 14. Printing in storage order
    // would start with 0 10 20 30 instead.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            matrix[row + 4 * column] = static_cast<GLfloat>(10 * row + column);
    }
    EXPECT_EQ(Written(matrix),
              "     0      1      2      3 \n"
              "    10     11     12     13 \n"
              "    20     21     22     23 \n"
              "    30     31     32     33 \n"
              "\n");
}

TEST(MatrixPrintTest, LeavesPrecisionTwoOnTheStream) {
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::ostringstream out;
    // Neither the default 6 nor the 2 expected below, so the 2 can only come from WriteMatrix.
    out.precision(9);
    WriteMatrix(out, identity);
    EXPECT_EQ(out.precision(), 2);
    // Emptying the text keeps the stream's format settings, so the next number shows the precision
    // left behind.
    out.str("");
    out << 3.14159;
    EXPECT_EQ(out.str(), "3.1");
}

// Records how much had been written each time the stream was flushed.
class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::size_t> flushed_at;

protected:
    // Flushing the stream ends up here. Nothing drains the buffer, so its size is the total
    // written so far; a return of -1 would set badbit on the stream.
    int sync() override {
        flushed_at.push_back(str().size());
        return 0;
    }
};

TEST(MatrixPrintTest, FlushesAtTheEndOfEveryLine) {
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    FlushRecorder recorder;
    std::ostream out(&recorder);
    WriteMatrix(out, identity);
    // Four fields of six characters, each with its blank, and the newline make 29, so the flushes
    // are due at 29, 58, 87, 116 and, after the empty line, 117. An additional flush elsewhere
    // fails the comparison as well.
    const std::size_t line = std::string("     1      0      0      0 \n").size();
    EXPECT_EQ(recorder.flushed_at,
              (std::vector<std::size_t>{line, 2 * line, 3 * line, 4 * line, 4 * line + 1}));
}

}  // namespace
