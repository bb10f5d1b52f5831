// What tovrel-snap costs, measured on the real binary as a user runs it: writing frame 1000 of the walk
// against writing frame 1 (the cheap frames before it should keep the ratio at 2 or less), against
// frame 1000 with every frame drawn in full, the GIF of one full turn of scene 3 against 360 frames
// drawn in full and swapped as the program draws them, explaining a frame against writing its PNG,
// comparing the walk with itself over 360 frames against writing its GIF, comparing it with its
// saved figures against explaining those frames, annotating a frame against its plain PNG, the
// report page of the walk against its GIF, and the steps of a solid's chain against a GIF of as many
// frames. The runs of each comparison alternate, in turn order, so
// that drift of a shared machine hits every side alike; the figures are medians.
// Run it on a display (a private Xvfb will do): without one each run would also start a server.
// Never a pass/fail check.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 11;

// One way to run the tool: its arguments and whether every frame is drawn in full; the output path
// follows the arguments unless the run writes to standard output only.
struct Variant {
    const char* name;
    std::vector<std::string> arguments;
    bool full_frames;
    bool takes_output = true;
};

// Seconds from start to end of one run of tovrel-snap, its standard output going to `standard_output`;
// negative if it failed.
double SecondsToRun(const Variant& variant, const std::string& output,
                    const char* standard_output = "/dev/null") {
    std::vector<std::string> arguments{TOVREL_SNAP};
    arguments.insert(arguments.end(), variant.arguments.begin(), variant.arguments.end());
    if (variant.takes_output) arguments.push_back(output);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("TOVREL_SNAP_FULL_FRAMES=", 0) != 0) environment.emplace_back(*entry);
    }
    if (variant.full_frames) environment.emplace_back("TOVREL_SNAP_FULL_FRAMES=1");
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standard_output, O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::map<std::string, double> medians;  // Seconds, by variant name, for the closing summary.

// Each round runs every variant once, the first of them moving on by one each round.
void TimeVariants(benchmark::State& state, const std::vector<Variant>& variants) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tovrel-snap-benchmark-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::vector<double>> seconds(variants.size());
    int round = 0;
    while (state.KeepRunning()) {
        double total = 0.0;
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const std::size_t which = (i + static_cast<std::size_t>(round)) % variants.size();
            const double taken = SecondsToRun(variants[which], (folder / "out").string());
            if (taken < 0) {
                state.SkipWithError("tovrel-snap failed");
                break;
            }
            seconds[which].push_back(taken);
            total += taken;
        }
        state.SetIterationTime(total);
        ++round;
    }
    std::filesystem::remove_all(folder);
    const double reference = Median(seconds[0]);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const double median = Median(seconds[i]);
        medians[variants[i].name] = median;
        state.counters[std::string(variants[i].name) + "_ms"] = median * 1000.0;
        if (i > 0 && reference > 0)
            state.counters[std::string(variants[i].name) + "_ratio"] = median / reference;
    }
}

void WriteFrameThousand(benchmark::State& state) {
    TimeVariants(state, {{"frame1", {"9", "--frame", "1", "-o"}, false},
                         {"frame1000", {"9", "--frame", "1000", "-o"}, false},
                         {"frame1000_full", {"9", "--frame", "1000", "-o"}, true}});
}

void WriteGifOfATurn(benchmark::State& state) {
    TimeVariants(state, {{"drawn360", {"3", "--frame", "360", "-o"}, true},
                         {"gif360", {"3", "--frames", "1:360", "--gif"}, false},
                         {"gif360_half", {"3", "--frames", "1:360", "--scale", "0.5", "--gif"}, false}});
}

// Explaining frame 150 of the walk, its chains' source lines read from the debug information, with
// the picture written as well, against writing that picture alone.
void ExplainAFrame(benchmark::State& state) {
    TimeVariants(state, {{"png150", {"9", "--frame", "150", "-o"}, false},
                         {"explain150", {"9", "--frame", "150", "--explain", "--json", "-o"}, false}});
}

void CompareTwoScenes(benchmark::State& state) {
    // Nothing differs, so the --diff picture is never written; the two copies still draw every frame.
    TimeVariants(state, {{"gif360_walk", {"9", "--frames", "1:360", "--gif"}, false},
                         {"against360", {"9", "--frames", "1:360", "--against", "9", "--diff"}, false}});
}

void CompareWithSavedFigures(benchmark::State& state) {
    const std::string saved = (std::filesystem::temp_directory_path() /
                               ("tovrel-snap-figures-" + std::to_string(getpid()) + ".json"))
                                  .string();
    const Variant explain{"explain360", {"9", "--frames", "1:360", "--explain", "--json"}, false, false};
    if (SecondsToRun(explain, "", saved.c_str()) < 0) {
        state.SkipWithError("tovrel-snap --explain failed");
        return;
    }
    TimeVariants(state,
                 {explain, {"saved360", {"9", "--frames", "1:360", "--against", saved}, false, false}});
    std::filesystem::remove(saved);
}

// Frame 150 of the walk with its overlay drawn, against the plain picture of that frame.
void AnnotateAFrame(benchmark::State& state) {
    TimeVariants(state, {{"plain150", {"9", "--frame", "150", "-o"}, false},
                         {"annotated150", {"9", "--frame", "150", "--annotate", "-o"}, false}});
}

// The report page of the walk's 180 frames against their GIF at scale 1.
void WritePageOfTheWalk(benchmark::State& state) {
    TimeVariants(state, {{"gif_walk", {"9", "--frames", "1:360:2", "--gif"}, false},
                         {"page_walk", {"9", "--frames", "1:360:2", "--html"}, false}});
}

// The steps of the arm of scene 6 (five calls that move smoothly: 101 pictures, 6 of them held)
// against a GIF of as many frames of the same scene.
void WriteStepsOfTheArm(benchmark::State& state) {
    TimeVariants(state, {{"gif101_arm", {"6", "--frames", "1:101", "--gif"}, false},
                         {"steps_arm", {"6", "--solid", "2", "--steps"}, false}});
}

}  // namespace

BENCHMARK(WriteFrameThousand)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteGifOfATurn)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExplainAFrame)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompareTwoScenes)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompareWithSavedFigures)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AnnotateAFrame)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WritePageOfTheWalk)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteStepsOfTheArm)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char* over, const char* under) {
        const auto a = medians.find(over);
        const auto b = medians.find(under);
        return a == medians.end() || b == medians.end() || b->second <= 0 ? 0.0 : a->second / b->second;
    };
    const char* display = std::getenv("DISPLAY");
    std::printf("\nMedians of %d interleaved runs of tovrel-snap on display \"%s\":\n", kRounds,
                display != nullptr ? display : "");
    std::printf("  frame 1000 of scene 9 / frame 1:              %.2f (target 2 or less)\n",
                ratio("frame1000", "frame1"));
    std::printf("  frame 1000 drawing every frame in full / frame 1: %.2f\n",
                ratio("frame1000_full", "frame1"));
    std::printf("  GIF of scene 3, frames 1:360 / 360 frames drawn:  %.2f\n", ratio("gif360", "drawn360"));
    std::printf("  the same GIF at --scale 0.5 / 360 frames drawn:    %.2f\n",
                ratio("gif360_half", "drawn360"));
    std::printf("  frame 150 of scene 9 explained, with its PNG / the PNG: %.2f (target 1.2 or less)\n",
                ratio("explain150", "png150"));
    std::printf("  walk against itself, frames 1:360 / its GIF:      %.2f (target 2.5 or less)\n",
                ratio("against360", "gif360_walk"));
    std::printf("  walk against its saved figures / explaining them: %.2f (target 1.5 or less)\n",
                ratio("saved360", "explain360"));
    std::printf("  frame 150 of scene 9 annotated / the plain PNG:   %.2f (target 1.2 or less)\n",
                ratio("annotated150", "plain150"));
    std::printf("  page of scene 9, frames 1:360:2 / its GIF:        %.2f (target 2 or less)\n",
                ratio("page_walk", "gif_walk"));
    std::printf("  steps of scene 6's arm, 101 pictures / a GIF of 101 frames: %.2f (target 2 or less)\n",
                ratio("steps_arm", "gif101_arm"));
    return 0;
}
