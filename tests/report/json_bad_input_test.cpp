// Bad input refused before the scene runs prints nothing on standard output, --json or not, run for
// real: status 2 and one line on standard error, for a command line tovrel-snap refuses and for a
// saved figures file it refuses, with --explain --json and --against --json. A script tells a refusal
// by its status and an empty output, never by a document of no frames.
// Catches a document begun before the input is checked (a head, or a head and an "ended" made up for
// a run that never took place).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

constexpr char kFile[] = "{file}";  // Stands for a saved figures file with an unknown kind.

struct BadInputCase {
    const char* name;
    std::vector<std::string> arguments;
};
TOVREL_PRINT_CASE_AS_NAME(BadInputCase)

const BadInputCase kBadInputCases[] = {
    {"ExplainFirstAfterLast", {"6", "--frames", "5:1", "--explain", "--json"}},
    {"ExplainUnknownOption", {"6", "--frames", "1:2", "--explain", "--json", "--colour"}},
    {"ExplainFrameZero", {"6", "--frame", "0", "--explain", "--json"}},
    {"AgainstMissingFile", {"6", "--frames", "1:2", "--against", "no-such-figures.json", "--json"}},
    {"AgainstUnknownKind", {"6", "--frames", "1:2", "--against", kFile, "--json"}},
    {"AgainstNegativeTolerance", {"6", "--frames", "1:2", "--against", "6", "--tolerance", "-1", "--json"}},
};

class JsonBadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(JsonBadInputTest, PrintsNothingOnStandardOutput) {
    const TemporaryFolder folder;
    const std::string figures = folder.File("figures.json");
    std::ofstream(figures) << R"({"frame":1,"solids":[{"kind":"dodecagon","colour":[1,0,0,1],"lit":true,)"
                           << R"("model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]})";
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == kFile) argument = figures;
    }
    const SnapResult result = RunProgram(SnapProgram(), SnapRun{arguments, folder.Path(), {}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 2) << result.error;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.error.rfind("tovrel-snap: ", 0), 0U) << result.error;
    EXPECT_EQ(result.error.find('\n'), result.error.size() - 1) << "more than one line: " << result.error;
}

INSTANTIATE_TEST_SUITE_P(Inputs, JsonBadInputTest, testing::ValuesIn(kBadInputCases), CaseName());

}  // namespace
