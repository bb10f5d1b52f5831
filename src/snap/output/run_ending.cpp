/*
 * Builds endings and puts them into words within texts of fixed size. The named constructors fill
 * a value through Of and Copy; WriteHead, WriteParenthesised and WriteSaid each word one part of
 * it, and WriteEndingSentence and WriteEndingHow join those parts. The kind decides which fields
 * mean something, so a new kind needs a head and a decision on where its frame is named. The
 * writers append to the FixedText they are given, so text already in it stays in front.
 */
#include "snap/output/run_ending.h"

namespace {

// Keeps at most 511 characters and always ends with a zero; a null text becomes an empty one,
// which the writers treat as none.
void Copy(char (&to)[kEndingTextBytes], const char* text) {
    std::size_t length = 0;
    for (; text != nullptr && text[length] != '\0' && length + 1 < kEndingTextBytes; ++length)
        to[length] = text[length];
    to[length] = '\0';
}

RunEnding Of(EndingKind kind, std::optional<int> test_number, std::optional<int> frame) {
    RunEnding ending;
    ending.kind = kind;
    ending.test_number = test_number;
    ending.frame = frame;
    return ending;
}

// A sentence reads "scene N ", its head, " during frame F" for the kinds that name the frame there,
// and its tail: " (cause)" for a crash or an exit call, whose how is the cause alone, or ": said".
// How is otherwise the head and the tail.
bool NamesFrameAfterHead(EndingKind kind) {
    // kReported would give true here, but WriteEndingSentence returns before asking about it.
    return kind != EndingKind::kDrawsNothing && kind != EndingKind::kEndedEarly && kind != EndingKind::kSaid;
}

void WriteHead(const RunEnding& ending, FixedText& out) {
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // without a head.
    switch (ending.kind) {
        case EndingKind::kCrashed:
            out.Text("crashed");
            return;
        case EndingKind::kExitCall:
            out.Text("ended the program");
            return;
        case EndingKind::kException:
            out.Text("threw an exception");
            return;
        case EndingKind::kDrawsNothing:
            out.Text("draws nothing");
            return;
        // The frame stands inside this head, which is why NamesFrameAfterHead leaves the kind out;
        // otherwise the sentence would name it twice.
        case EndingKind::kEndedEarly:
            out.Text("ended during frame ")
                .Number(ending.frame.value_or(0))
                .Text(", before its last frame (status ")
                .Number(ending.status)
                .Text(")");
            return;
        case EndingKind::kEndedWithStatus:
            out.Text("ended with status ").Number(ending.status);
            return;
        case EndingKind::kStopped:
            out.Text("was stopped (").Text(ending.cause).Text(")");
            return;
        case EndingKind::kEnded:
            out.Text("ended");
            return;
        case EndingKind::kReported:
        case EndingKind::kSaid:
            // Only kSaid gets this far, since both callers deal with kReported first.
            out.Text(ending.cause);
            return;
    }
}

// What a crash or an exit call says in parentheses; false for the other kinds.
bool WriteParenthesised(const RunEnding& ending, FixedText& out) {
    if (ending.kind == EndingKind::kCrashed) {
        out.Text(ending.cause);
        return true;
    }
    if (ending.kind == EndingKind::kExitCall) {
        out.Text("exit status ").Number(ending.status);
        return true;
    }
    return false;
}

void WriteSaid(const RunEnding& ending, FixedText& out) {
    if (ending.said[0] != '\0') out.Text(": ").Text(ending.said);
}

}  // namespace

// Appends until 511 characters are held and silently drops the rest, keeping one place for the
// terminating zero. The text must not be null.
FixedText& FixedText::Text(const char* text) {
    while (*text != '\0' && length_ + 1 < sizeof text_) text_[length_++] = *text++;
    text_[length_] = '\0';
    return *this;
}

// Collects the digits from the last to the first and appends them in reverse: 40 is stored as '0',
// '4' and written "40". The loop runs at least once, so 0 gives "0".
FixedText& FixedText::Number(long number) {
    char digits[24];
    int count = 0;
    const auto bits = static_cast<unsigned long>(number);
    // Negated as unsigned because the lowest long has no positive counterpart; for -7 the
    // subtraction wraps round to 7.
    unsigned long magnitude = number < 0 ? 0UL - bits : bits;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) Text("-");
    while (count > 0) {
        const char digit[2] = {digits[--count], '\0'};
        Text(digit);
    }
    return *this;
}

RunEnding RunEnding::Crashed(int test_number, int frame, const char* signal_name) {
    RunEnding ending = Of(EndingKind::kCrashed, test_number, frame);
    Copy(ending.cause, signal_name);
    return ending;
}

RunEnding RunEnding::ExitCall(int test_number, int frame, int status) {
    RunEnding ending = Of(EndingKind::kExitCall, test_number, frame);
    ending.status = status;
    return ending;
}

RunEnding RunEnding::Exception(int test_number, int frame, const char* what) {
    RunEnding ending = Of(EndingKind::kException, test_number, frame);
    Copy(ending.said, what);
    return ending;
}

RunEnding RunEnding::DrawsNothing(int test_number) {
    return Of(EndingKind::kDrawsNothing, test_number, std::nullopt);
}

RunEnding RunEnding::EndedEarly(int test_number, int frame, int status) {
    RunEnding ending = Of(EndingKind::kEndedEarly, test_number, frame);
    ending.status = status;
    return ending;
}

RunEnding RunEnding::EndedWithStatus(int test_number, int frame, int status, const std::string& said) {
    RunEnding ending = Of(EndingKind::kEndedWithStatus, test_number, frame);
    ending.status = status;
    Copy(ending.said, said.c_str());
    return ending;
}

RunEnding RunEnding::Stopped(int test_number, int frame, const std::string& why, const std::string& said) {
    RunEnding ending = Of(EndingKind::kStopped, test_number, frame);
    Copy(ending.cause, why.c_str());
    Copy(ending.said, said.c_str());
    return ending;
}

RunEnding RunEnding::Ended(int test_number, int frame) { return Of(EndingKind::kEnded, test_number, frame); }

// Stores both wordings ready made, how in cause and the sentence in said, and each writer passes
// its own on without composing anything.
RunEnding RunEnding::Reported(std::optional<int> test_number, std::optional<int> frame,
                              const std::string& how, const std::string& sentence) {
    RunEnding ending = Of(EndingKind::kReported, test_number, frame);
    Copy(ending.cause, how.c_str());
    Copy(ending.said, sentence.c_str());
    return ending;
}

// The whole line is the cause, so without a scene its sentence and its how read the same.
RunEnding RunEnding::Said(const std::string& line) {
    RunEnding ending = Of(EndingKind::kSaid, std::nullopt, std::nullopt);
    Copy(ending.cause, line.c_str());
    return ending;
}

// The number is stored apart from the text: SceneSaid(4, "has no title") has the sentence "scene 4
// has no title" and the how "has no title".
RunEnding RunEnding::SceneSaid(int test_number, const std::string& rest) {
    RunEnding ending = Said(rest);
    ending.test_number = test_number;
    return ending;
}

RunEnding RunEnding::WithFrame(int frame_waited_for) const {
    RunEnding ending = *this;
    // A frame already known is kept, and an ending without a scene gets none. For kDrawsNothing
    // and kSaid the frame is added to the value, but their sentences do not show it.
    if (ending.test_number && !ending.frame && frame_waited_for > 0) ending.frame = frame_waited_for;
    return ending;
}

// Leaves out the scene, and the frame too except in the head of kEndedEarly. Stopped(2, 5, "time
// limit", "no answer") gives "was stopped (time limit): no answer", while a crash gives its cause
// alone.
void WriteEndingHow(const RunEnding& ending, FixedText& out) {
    if (ending.kind == EndingKind::kReported) {
        out.Text(ending.cause);
        return;
    }
    if (WriteParenthesised(ending, out)) return;
    WriteHead(ending, out);
    WriteSaid(ending, out);
}

// Joins the parts in a fixed order: Exception(7, 2, "bad index") gives "scene 7 ", "threw an
// exception", " during frame 2" and ": bad index". A missing frame is written as 0.
void WriteEndingSentence(const RunEnding& ending, FixedText& out) {
    if (ending.kind == EndingKind::kReported) {
        out.Text(ending.said);
        return;
    }
    if (ending.test_number) out.Text("scene ").Number(*ending.test_number).Text(" ");
    WriteHead(ending, out);
    if (NamesFrameAfterHead(ending.kind)) out.Text(" during frame ").Number(ending.frame.value_or(0));
    // Written to a text of its own because the opening bracket must come first, and whether there
    // is anything to enclose is known only from the result.
    FixedText parenthesised;
    if (WriteParenthesised(ending, parenthesised)) {
        out.Text(" (").Text(parenthesised.Get()).Text(")");
        return;
    }
    WriteSaid(ending, out);
}

// The returned string may allocate, so a signal handler has to call WriteEndingSentence with its
// own FixedText instead; the same holds for EndingHow and WriteEndingHow.
std::string EndingSentence(const RunEnding& ending) {
    FixedText text;
    WriteEndingSentence(ending, text);
    return text.Get();
}

std::string EndingHow(const RunEnding& ending) {
    FixedText text;
    WriteEndingHow(ending, text);
    return text.Get();
}
