// tovrel-grade, run for real over tiny classes whose learners' names no folder takes as they are: a
// blank, accents that make one folder, a name that is not UTF-8; --only by the file or folder handed
// in, by its name and by its folder's; --collect after a folder or a learner of the list went. Catches
// two learners told apart by the order they are named in, one run for a learner writing over another
// learner's folder, a handed-in name --only refuses, an --only or a path that names nobody, and a
// learner --collect shows who is no longer in the class; and the README's line for one learner, run as
// written. The learners do not compile: the verdict is not the point, and nothing is graded faster.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Words = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

const std::string kUnbuilt = "int x = ;";

// The class's files under {s}; each case names the ones it hands in.
const char* const kHandedIn[] = {"alice.cpp", "bob smith/display.cpp", "carol.cpp", "zoë.cpp", "zoé.cpp",
                                 "zo\xe9.cpp"};

struct GraderRun {
    Words arguments;  // {s}: the class's folder; {g}: the output folder; {l}: the lists'.
    int status;
    std::string said;            // Part of the one line on standard error, or of standard output at 0.
    std::string removed_before;  // A folder taken away before the run.
};

struct NamesCase {
    const char* name;
    std::vector<GraderRun> runs;
    Pairs folders;  // Each learner's folder in {g} at the end, and the path its grade says was handed in.
    Pairs table;    // grades.json's rows at the end, learner and path; none: no table written.
};
TOVREL_PRINT_CASE_AS_NAME(NamesCase)

const NamesCase kCases[] = {
    {"ABlankInTheName",
     {{{"{s}/bob smith/", "{s}/alice.cpp"}, 0, "2 submissions graded", ""}},
     {{"alice", "{s}/alice.cpp"}, {"bob_smith", "{s}/bob smith/"}},
     {{"alice", "{s}/alice.cpp"}, {"bob_smith", "{s}/bob smith/"}}},
    {"AccentsThatMakeOneFolderAreRefused",
     {{{"{s}/zoë.cpp", "{s}/alice.cpp", "{s}/zoé.cpp"},
       2,
       "tovrel-grade: \"{s}/zoé.cpp\" and \"{s}/zoë.cpp\" would share the folder \"zo__\": rename one of "
       "them\n",
       ""}},
     {},
     {}},
    {"ANameThatIsNotUtf8",
     {{{"{s}/zo\xe9.cpp"}, 0, "1 submission graded", ""}},
     {{"zo_", "{s}/zo\xEF\xBF\xBD.cpp"}},
     {{"zo_", "{s}/zo\xEF\xBF\xBD.cpp"}}},
    {"OneFolderByTwoOnlyRunsIsRefused",
     {{{"--only", "zoë", "{s}/zoë.cpp"}, 0, "zo__: does not compile", ""},
      {{"--only", "zoé", "{s}/zoé.cpp"},
       2,
       "tovrel-grade: \"{g}/zo__\" is the folder of zoë: zoé (\"{s}/zoé.cpp\") would share it; rename one of "
       "them, or move the folder away\n",
       ""}},
     {{"zo__", "{s}/zoë.cpp"}},
     {}},
    {"OnlyByTheFileHandedIn",
     {{{"--only", "zoë.cpp", "{s}/alice.cpp", "{s}/bob smith/", "{s}/zoë.cpp"},
       0,
       "zo__: does not compile",
       ""}},
     {{"zo__", "{s}/zoë.cpp"}},
     {}},
    {"OnlyByTheFolderHandedIn",
     {{{"--only", "bob smith", "{s}/alice.cpp", "{s}/bob smith/", "{s}/zoë.cpp"},
       0,
       "bob_smith: does not compile",
       ""}},
     {{"bob_smith", "{s}/bob smith/"}},
     {}},
    {"OnlyByItsFoldersName",
     {{{"--only", "zo__", "{s}/alice.cpp", "{s}/zoë.cpp"}, 0, "zo__: does not compile", ""}},
     {{"zo__", "{s}/zoë.cpp"}},
     {}},
    {"OnlyByAnUnknownNameSaysTheNames",
     {{{"--only", "zoe", "{s}/alice.cpp", "{s}/bob smith/", "{s}/zoë.cpp"},
       2,
       "tovrel-grade: --only zoe: no such submission; the class's names: alice, 'bob smith', zoë\n",
       ""}},
     {},
     {}},
    {"OnlyByANameButForCaseSaysTheOneMeant",
     {{{"--only", "Alice", "{s}/alice.cpp", "{s}/zoë.cpp"},
       2,
       "tovrel-grade: --only Alice: no such submission; \"{s}/alice.cpp\" is --only alice\n",
       ""}},
     {},
     {}},
    {"OnlyEmpty",
     {{{"--only", "", "{s}/alice.cpp"},
       2,
       "tovrel-grade: --only is empty: give a learner's name, as handed in or as their folder is named\n",
       ""}},
     {},
     {}},
    {"AnEmptyPath",
     {{{"{s}/alice.cpp", ""},
       2,
       "tovrel-grade: a submission's path is empty: name a learner's file or folder\n",
       ""}},
     {},
     {}},
    {"ThePathOfTheRoot",
     {{{"/"}, 2, "tovrel-grade: submission \"/\" names no file or folder\n", ""}},
     {},
     {}},
    {"CollectAfterAFolderWasRemoved",
     {{{"{s}/alice.cpp", "{s}/carol.cpp"}, 0, "2 submissions graded", ""},
      {{"--collect", "--out", "{g}"}, 0, "1 submission graded", "{g}/carol"}},
     {{"alice", "{s}/alice.cpp"}},
     {{"alice", "alice.cpp"}}},  // Without a list, what the folder names them by.
    {"CollectAfterALearnerLeftTheList",
     {{{"--list", "{l}/all.txt"}, 0, "3 submissions graded", ""},
      {{"--collect", "--out", "{g}", "--list", "{l}/fewer.txt"}, 0, "2 submissions graded", ""}},
     {{"alice", "{s}/alice.cpp"}, {"carol", "{s}/carol.cpp"}, {"zo__", "{s}/zoë.cpp"}},
     {{"alice", "{s}/alice.cpp"}, {"zo__", "{s}/zoë.cpp"}}},
};

class LearnerNamesTest : public testing::TestWithParam<NamesCase> {
protected:
    void SetUp() override {
        for (const char* file : kHandedIn) WriteText(folder_.File("s/") + file, SceneFile(kUnbuilt));
        WriteText(folder_.File("l/all.txt"), Placed("{s}/alice.cpp\n{s}/carol.cpp\n{s}/zoë.cpp\n"));
        WriteText(folder_.File("l/fewer.txt"), Placed("{s}/zoë.cpp\n{s}/alice.cpp\n"));
    }

    // The text with the case's folders in place of {s}, {g} and {l}.
    std::string Placed(std::string text) const {
        const std::pair<const char*, std::string> folders[] = {
            {"{s}", folder_.File("s")}, {"{g}", folder_.File("g")}, {"{l}", folder_.File("l")}};
        for (const auto& [mark, path] : folders) {
            for (std::size_t at = text.find(mark); at != std::string::npos;
                 at = text.find(mark, at + path.size()))
                text.replace(at, 3, path);
        }
        return text;
    }

    Words Arguments(const GraderRun& run) const {
        Words arguments;
        if (run.arguments.front() != "--collect")
            arguments = {"--slot", "10", "--against", "6", "--frames", "1:2", "--out", Placed("{g}")};
        for (const std::string& word : run.arguments) arguments.push_back(Placed(word));
        return arguments;
    }

    const TemporaryFolder folder_;
};

TEST_P(LearnerNamesTest, EachLearnerKeepsAFolderAndARowOfTheirOwn) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const NamesCase& row = GetParam();
    for (const GraderRun& run : row.runs) {
        SCOPED_TRACE(Placed(testing::PrintToString(run.arguments)));
        if (!run.removed_before.empty()) fs::remove_all(Placed(run.removed_before));
        const SnapResult result = RunProgram(TOVREL_GRADE, SnapRun{Arguments(run), "", {}});
        EXPECT_EQ(result.ending.status, run.status) << result.error;
        if (run.status == 0) {
            EXPECT_NE(result.out.find(Placed(run.said)), std::string::npos) << result.out;
        } else {
            EXPECT_EQ(result.error, Placed(run.said));
        }
    }
    Pairs folders;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.File("g"), error)) {
        if (!entry.is_directory()) continue;
        const Json grade = Json::parse(ReadText(entry.path().string() + "/grade.json"), nullptr, false);
        folders.emplace_back(entry.path().filename().string(),
                             grade.is_object() ? grade["row"].value("handed_in", "") : "no grade");
    }
    std::sort(folders.begin(), folders.end());
    // A learner's own folder names what they handed in by its last part alone, never by the teacher's path.
    const auto last_part = [](const std::string& path) {
        const std::size_t end = path.find_last_not_of('/');
        const std::size_t start = end == std::string::npos ? std::string::npos : path.find_last_of('/', end);
        return start == std::string::npos ? path : path.substr(start + 1);
    };
    Pairs expected;
    for (const auto& [learner, path] : row.folders) expected.emplace_back(learner, last_part(Placed(path)));
    EXPECT_EQ(folders, expected);
    const std::string tables = folder_.File("g/grades.json");
    ASSERT_EQ(fs::exists(tables), !row.table.empty());
    if (row.table.empty()) return;
    Pairs table;
    for (const Json& line : Json::parse(ReadText(tables)))
        table.emplace_back(line["learner"].get<std::string>(), line["handed_in"].get<std::string>());
    expected.clear();
    for (const auto& [learner, path] : row.table) expected.emplace_back(learner, Placed(path));
    EXPECT_EQ(table, expected);
    // The same column in the other tables and on the class page.
    for (const auto& [learner, path] : expected) {
        std::string csv_line = "\r\n";
        csv_line.append(learner).append(",").append(path).append(",");
        EXPECT_NE(ReadText(folder_.File("g/grades.csv")).find(csv_line), std::string::npos);
        EXPECT_NE(ReadText(folder_.File("g/junit.xml")).find("<property name=\"handed_in\" value=\"" + path),
                  std::string::npos);
        EXPECT_NE(ReadText(folder_.File("g/index.html")).find("<td>" + path + "</td>"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, LearnerNamesTest, testing::ValuesIn(kCases), CaseName());

// The README's line that regrades one learner, run as written over a class whose learner's folder
// name holds a blank.
TEST(LearnerNamesReadmeTest, TheLineThatRegradesOneLearnerGradesThemAlone) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const std::string readme = ReadText(std::string(TOVREL_SOURCE_DIR) + "/README.md");
    const std::regex block("```sh\n([^`]*--only[^`]*)```");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(readme, found, block)) << "no line with --only in the README";
    const TemporaryFolder folder;
    WriteText(folder.File("submissions/alice.cpp"), SceneFile(kUnbuilt));
    WriteText(folder.File("submissions/bob smith/display.cpp"), SceneFile(kUnbuilt));
    fs::create_symlink(TOVREL_BUILD_DIR, folder.File("build"));
    const SnapResult saved = RunSnap({{"6", "--explain", "--frames", "1:2", "--json"}, "", {}});
    ASSERT_EQ(saved.ending.status, 0) << saved.error;
    WriteText(folder.File("arm.json"), saved.out);
    const SnapResult run = RunProgram("/bin/sh", SnapRun{{"-e", "-c", found[1].str()}, folder.Path(), {}});
    ASSERT_EQ(run.ending.status, 0) << found[1].str() << run.error;
    EXPECT_EQ(run.out.rfind("bob_smith: does not compile", 0), 0U) << run.out;
    EXPECT_EQ(ReadText(folder.File("grades/bob_smith/handed-in.txt")), "bob smith");
    EXPECT_FALSE(fs::exists(folder.File("grades/alice"))) << "another learner graded";
}

}  // namespace
