// Frame cost of every drawing scene against the floor, a frame that only clears colour and depth and
// swaps, all in one process and one window. Repetitions of all scenes are shuffled together so that
// drift of a shared, noisy machine hits every scene alike; the closing table gives each scene's frame
// rate as a ratio to the floor's, with the renderer's name. Never a pass/fail check.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_window.h"
#include "tovrel.h"

namespace {

constexpr int kRepetitions = 12;
constexpr double kSecondsPerRepetition = 0.2;

// Default scene first, then the numbered scenes that draw something.
constexpr int kDrawingScenes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};

void DrawFloorFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void TimeFrames(benchmark::State& state, SceneCallback draw_frame) {
    while (state.KeepRunning()) {
        draw_frame();
    }
}

std::string SceneName(int test_number) {
    return test_number == 0 ? "default" : "scene " + std::to_string(test_number);
}

// Prints the usual console output and keeps each benchmark's median time per frame.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds_per_frame_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void PrintTable(const std::vector<std::string>& names) const {
        const auto floor = seconds_per_frame_.find("floor");
        std::printf("\nRenderer: %s\n%-10s %12s %16s\n", RendererName().c_str(), "frame", "frames/s",
                    "ratio to floor");
        for (const std::string& name : names) {
            const auto found = seconds_per_frame_.find(name);
            if (found == seconds_per_frame_.end()) continue;
            std::printf("%-10s %12.1f", name.c_str(), 1.0 / found->second);
            if (floor != seconds_per_frame_.end()) {
                std::printf(" %16.3f", floor->second / found->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> seconds_per_frame_;
};

}  // namespace

int main(int argc, char** argv) {
    // Shuffled repetitions unless the command line says otherwise; later flags win.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int argument_count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&argument_count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argument_count, arguments.data())) return 1;

    OpenBenchWindow("Tovrel benchmark");

    std::vector<std::string> names{"floor"};
    std::vector<std::pair<std::string, SceneCallback>> frames{{"floor", DrawFloorFrame}};
    for (const int test_number : kDrawingScenes) {
        frames.emplace_back(SceneName(test_number), SceneForNumber(test_number));
        names.push_back(SceneName(test_number));
    }
    for (const auto& [name, draw_frame] : frames) {
        benchmark::RegisterBenchmark(name.c_str(), TimeFrames, draw_frame)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(kSecondsPerRepetition)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable(names);
    benchmark::Shutdown();
    return 0;
}
