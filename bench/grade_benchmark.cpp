// What tovrel-grade costs, measured on the real programs: a generated class of learners' scenes in slot
// 10 (correct ones, one degree off, the calls in another order, crashes at frame 40, empty slots,
// compile errors) graded over 1:360 against scene 6 and against its saved figures (no pictures drawn
// or compared), each once one submission at a time and once with -j N; against the cost of doing one
// submission by hand: compiling its display.cpp, linking it with the rest of tovrel-snap and one
// `tovrel-snap 10 --frames 1:360 --against 6|arm.json --json` run. Prints, side by side for the two
// references, the time by hand, the cost per submission and its ratio to the hand-made one, and the
// speed-up of -j N with its share of the ideal; then what comparing the pixels costs, and what the
// pictures cost of the run a learner's grading makes against saved figures (the same run, by hand,
// with and without --pictures).
//   tovrel-grade-benchmark [class size, default 8] [jobs, default 4]
// Never a pass/fail check.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grade/isolation/build_recipe.h"
#include "grade/isolation/limited_process.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The project's display.cpp with slot 10 holding `body`.
std::string SceneFile(const std::string& source, const std::string& body) {
    std::string text = source;
    const std::string slot = "void Display10() {}";
    return text.replace(text.find(slot), slot.size(), "void Display10() {\n" + body + "\n}");
}

std::string Arm(const std::string& tilt, bool lift_first) {
    const std::string lift = "glTranslatef(0.0f, 3.0f, 0.0f);\n";
    return "StartStandardFrame();\nDrawBase();\nglPushMatrix();\nstatic int theta = 0;\n" +
           std::string(lift_first ? lift : "") +
           "glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\n" + "glRotatef(" + tilt +
           ", 0.0f, 0.0f, 1.0f);\n" + (lift_first ? "" : lift) +
           "DrawPillar();\ntheta = AdvanceDegrees(theta, "
           "1);\nglPopMatrix();\nFinishFrame();\nglutPostRedisplay();";
}

// The mix of a class, by share of a hundred.
struct Kind {
    const char* name;
    int share;
    std::string body;
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Run(const std::vector<std::string>& command, const std::string& log) {
    ProcessLimits limits;
    limits.seconds = 600;
    const auto start = std::chrono::steady_clock::now();
    const ProcessEnd end = RunLimited(command, "/dev/null", log, limits);
    if (!end.exited) std::fprintf(stderr, "%s: ended by signal %d\n", command.front().c_str(), end.signal);
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int class_size = argc > 1 ? std::atoi(argv[1]) : 8;
    const int jobs = argc > 2 ? std::atoi(argv[2]) : 4;
    std::string reason;
    const std::optional<BuildRecipe> recipe = ReadBuildRecipe(TOVREL_BUILD_DIR, &reason);
    if (!recipe) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    char name[] = "/tmp/tovrel-grade-benchmark.XXXXXX";
    const fs::path folder = mkdtemp(name);
    const std::string source = ReadText(recipe->source_directory + "/src/scenes/display.cpp");
    const Kind kinds[] = {
        {"correct", 40, Arm("30.0f", true)},
        {"one degree off", 20, Arm("31.0f", true)},
        {"another order", 15, Arm("30.0f", false)},
        {"crash at frame 40", 10,
         "static int frame = 0;\nif (++frame == 40) { volatile int* nowhere = nullptr; *nowhere = 1; }\n" +
             Arm("30.0f", true)},
        {"empty slot", 10, ""},
        {"compile error", 5, "int x = ;"},
    };
    std::vector<std::string> submissions;
    for (int index = 0; index < class_size; ++index) {
        int place = index % 100;
        const Kind* kind = &kinds[0];
        for (const Kind& candidate : kinds) {
            if (place < candidate.share) {
                kind = &candidate;
                break;
            }
            place -= candidate.share;
        }
        char learner[32];
        std::snprintf(learner, sizeof learner, "learner%03d.cpp", index);
        const fs::path path = folder / "class" / learner;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << SceneFile(source, kind->body);
        submissions.push_back(path.string());
    }

    const std::string figures = (folder / "arm.json").string();
    ProcessLimits limits;
    limits.seconds = 600;
    RunLimited({recipe->snap, "6", "--explain", "--frames", "1:360", "--json", "--quiet"}, figures,
               "/dev/null", limits);

    // By hand: one correct submission compiled, linked (from the folder its link line names paths
    // from) and compared with each reference, the median of three.
    fs::current_path(recipe->link_directory);
    const std::string log = (folder / "log").string();
    const std::string program = (folder / "tovrel-snap").string();
    const auto median_of_three = [](const auto& measure) {
        std::vector<double> rounds;
        rounds.reserve(3);
        for (int round = 0; round < 3; ++round) rounds.push_back(measure());
        std::sort(rounds.begin(), rounds.end());
        return rounds[1];
    };
    const auto by_hand = [&](const std::string& against) {
        return median_of_three([&] {
            const std::string object = (folder / "display.o").string();
            double total = Run(CompileCommand(*recipe, submissions.front(), object), log);
            total += Run(LinkCommand(*recipe, object, program), log);
            total +=
                Run({program, "10", "--frames", "1:360", "--against", against, "--json", "--quiet"}, log);
            return total;
        });
    };
    const auto grade = [&](int with_jobs, const std::string& against) {
        const std::string out =
            (folder / ("grades-j" + std::to_string(with_jobs) + (against == "6" ? "" : "-file"))).string();
        std::vector<std::string> command{
            TOVREL_GRADE, "--slot", "10", "--against", against, "-j", std::to_string(with_jobs),
            "--out",      out};
        command.insert(command.end(), submissions.begin(), submissions.end());
        return Run(command, log);
    };

    std::printf("class of %d submissions in slot 10 over 1:360\n", class_size);
    std::printf("%-12s %9s %14s %10s %9s %18s\n", "against", "by hand", "-j 1 a learner", "to hand",
                ("-j " + std::to_string(jobs)).c_str(), "speed-up of ideal");
    double pixels = 0;
    for (const std::string& against : {std::string("6"), figures}) {
        const double hand = by_hand(against);
        const double one_at_a_time = grade(1, against);
        const double side_by_side = grade(jobs, against);
        const double a_learner = one_at_a_time / class_size;
        const double speed_up = one_at_a_time / side_by_side;
        std::printf("%-12s %7.2f s %12.2f s %9.2fx %7.1f s %8.2f of %d (%.0f%%)\n",
                    against == "6" ? "scene 6" : "arm.json", hand, a_learner, a_learner / hand, side_by_side,
                    speed_up, jobs, 100.0 * speed_up / jobs);
        pixels = pixels == 0 ? one_at_a_time : pixels / one_at_a_time;
    }
    std::printf("comparing the pixels costs %.2fx (-j 1, against the scene to against its saved figures)\n",
                pixels);
    const std::vector<std::string> explain{program, "10",     "--explain", "--frames",
                                           "1:360", "--json", "--quiet"};
    const double figures_only = median_of_three([&] { return Run(explain, log); });
    const fs::path pictures = folder / "pictures";
    const double with_pictures = median_of_three([&] {
        fs::create_directories(pictures);
        std::vector<std::string> command = explain;
        command.insert(command.end(), {"--pictures", pictures.string()});
        const double seconds = Run(command, log);
        fs::remove_all(pictures);
        return seconds;
    });
    std::printf("a learner's run against saved figures, by hand: %.2f s, %.2f s of it the pictures\n",
                with_pictures, with_pictures - figures_only);
    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
