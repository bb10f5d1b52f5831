// How a run ended before its last frame, as a value: the scene, the frame, how, and what was said. The
// line on standard error, a grader's finding and the reports' "ended" object are all made from it, never
// read back from a sentence. Plain data with texts of fixed room, so that a signal handler can fill one
// and write it out without allocating.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

enum class EndingKind : int {
    kCrashed,          // "scene 16 crashed during frame 40 (segmentation fault)"; cause: the signal's name.
    kExitCall,         // "scene 12 ended the program during frame 3 (exit status 0)".
    kException,        // "scene 19 threw an exception during frame 3: no more frames"; said: what().
    kDrawsNothing,     // "scene 10 draws nothing".
    kEndedEarly,       // "scene 10 ended during frame 3, before its last frame (status 0)".
    kEndedWithStatus,  // "scene 10 ended with status 6 during frame 3: <said>".
    kStopped,          // "scene 10 was stopped (<cause>) during frame 1: <said>".
    kEnded,            // "scene 10 ended during frame 3".
    kReported,         // Another run's own "ended" object: cause is its how, said its sentence.
    kSaid,             // A line of the tool's own, in cause, after "scene N " when it names the scene.
                       // The last kind.
};

// The room of each text, its terminating zero included; a sentence is as long at most.
constexpr std::size_t kEndingTextBytes = 512;

struct RunEnding {
    EndingKind kind = EndingKind::kSaid;
    std::optional<int> test_number;
    std::optional<int> frame;
    int status = 0;                     // The exit status of kExitCall, kEndedEarly, kEndedWithStatus.
    char cause[kEndingTextBytes] = {};  // Empty: none.
    char said[kEndingTextBytes] = {};   // Empty: none.

    // Async-signal-safe, as the guard builds them.
    static RunEnding Crashed(int test_number, int frame, const char* signal_name);
    static RunEnding ExitCall(int test_number, int frame, int status);
    static RunEnding Exception(int test_number, int frame, const char* what);
    // The grader's and the tools' others.
    static RunEnding DrawsNothing(int test_number);
    static RunEnding EndedEarly(int test_number, int frame, int status);
    static RunEnding EndedWithStatus(int test_number, int frame, int status, const std::string& said);
    static RunEnding Stopped(int test_number, int frame, const std::string& why, const std::string& said);
    static RunEnding Ended(int test_number, int frame);
    static RunEnding Reported(std::optional<int> test_number, std::optional<int> frame,
                              const std::string& how, const std::string& sentence);
    static RunEnding Said(const std::string& line);
    static RunEnding SceneSaid(int test_number, const std::string& rest);

    // An ending that names its scene but no frame takes `frame`, when it is above 0: the frame the
    // run waited for when it ended.
    RunEnding WithFrame(int frame) const;
};

// A text built without allocating, cut at its room: what a signal handler can build a line in.
class FixedText {
public:
    FixedText& Text(const char* text);
    FixedText& Number(long number);
    const char* Get() const { return text_; }
    std::size_t Size() const { return length_; }

private:
    char text_[kEndingTextBytes] = {};
    std::size_t length_ = 0;
};

// The sentence ("scene 16 crashed during frame 40 (segmentation fault)") and how, as the "ended"
// object says it ("segmentation fault"). Async-signal-safe.
void WriteEndingSentence(const RunEnding& ending, FixedText& out);
void WriteEndingHow(const RunEnding& ending, FixedText& out);

std::string EndingSentence(const RunEnding& ending);
std::string EndingHow(const RunEnding& ending);
