// Each limit of the saved figures' reader at its edge: a document that takes exactly what the limit
// allows is read whole, one byte, key, entry or level more is refused with the limit's words. The
// limits are the ones the manual gives (a frame of 16 MiB, a text of 1 MiB, a key of 256 bytes, 65 536
// entries in a list, 256 keys in an object, nesting 16 deep, a number of 64 characters, 1 MiB of white
// space in a row). Catches a limit off by one either way, and a frame whose bytes are counted from the
// document's start rather than its own. Then the edges of what is JSON: the last control byte and
// the last code point, a document cut short inside a UTF-8 sequence, a key quoted in a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "case_name.h"
#include "snap/comparison/saved_json.h"
#include "snap/output/snap_error.h"

namespace {

constexpr long long kMiB = 1 << 20;

// What reading `text` from a file gave: the frames handed out, or the line that refused it.
struct Read {
    int frames = 0;
    std::string error;
};

Read ReadText(const std::string& text) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fflush(file);
    std::rewind(file);
    Read read;
    try {
        ReadSavedJson(fileno(file), "saved.json",
                      [&](const nlohmann::ordered_json&, std::uint64_t) { ++read.frames; });
    } catch (const SnapError& error) {
        read.error = error.what();
    }
    std::fclose(file);
    return read;
}

std::string Quoted(long long bytes) {
    return "\"" + std::string(static_cast<std::size_t>(bytes), 'a') + "\"";
}

// {"frames":[F]} with F a frame of exactly `bytes` bytes: texts of 1 MiB at most in one list.
std::string FrameOfBytes(long long bytes) {
    const std::string opening = R"({"p":[)";
    const std::string closing = "]}";
    long long left = bytes - static_cast<long long>(opening.size() + closing.size());
    std::string entries;
    while (left > 0) {
        const bool first = entries.empty();
        const long long room = left - (first ? 0 : 1) - 2;  // A comma, then the two quotes.
        const long long size = std::min(room, kMiB);
        entries += (first ? "" : ",") + Quoted(size);
        left -= size + 2 + (first ? 0 : 1);
    }
    return R"({"frames":[)" + opening + entries + closing + "]}";
}

std::string ListOf(long long entries) {
    std::string list = "[0";
    for (long long i = 1; i < entries; ++i) list += ",0";
    return R"({"frames":[{"p":)" + list + "]}]}";
}

std::string KeysOf(long long count) {
    std::string keys;
    for (long long i = 0; i < count; ++i) keys += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":0";
    return "{" + keys + "}";
}

// Levels of lists and objects, the document's own object the first.
std::string NestedLevels(long long levels) {
    const auto inner = static_cast<std::size_t>(levels - 1);
    return R"({"a":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
}

std::string NumberOf(long long characters) {
    return R"({"a":1)" + std::string(static_cast<std::size_t>(characters - 1), '0') + "}";
}

struct LimitCase {
    const char* name;
    std::string (*document)(long long size);
    long long most;
    const char* refusal;  // What the line says one past the limit.
};
TOVREL_PRINT_CASE_AS_NAME(LimitCase)

const LimitCase kLimitCases[] = {
    {"FrameBytes", FrameOfBytes, 16 * kMiB, "a frame longer than 16 MiB (the most one may take)"},
    {"TextBytes", [](long long size) { return R"({"a":)" + Quoted(size) + "}"; }, kMiB,
     "a text longer than 1 MiB"},
    {"KeyBytes", [](long long size) { return "{" + Quoted(size) + ":0}"; }, 256,
     "a key longer than 256 bytes"},
    {"ListEntries", ListOf, 65536, "more than 65536 entries in one list"},
    {"KeysOfTheDocument", KeysOf, 256, "more than 256 keys in one object"},
    {"KeysOfAFrame", [](long long count) { return R"({"frames":[)" + KeysOf(count) + "]}"; }, 256,
     "more than 256 keys in one object"},
    {"Nesting", NestedLevels, 16, "lists and objects nested more than 16 deep"},
    {"NumberCharacters", NumberOf, 64, "a number longer than 64 characters"},
    {"WhiteSpaceInARow",
     [](long long size) { return "{\"a\":" + std::string(static_cast<std::size_t>(size), ' ') + "0}"; }, kMiB,
     "more than 1 MiB of white space in a row"},
};

class SavedJsonLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(SavedJsonLimitTest, HoldsExactlyToItsLimit) {
    const LimitCase& row = GetParam();
    const Read at_limit = ReadText(row.document(row.most));
    EXPECT_EQ(at_limit.error, "") << "at the limit";
    EXPECT_EQ(at_limit.frames, 1);
    const Read beyond = ReadText(row.document(row.most + 1));
    EXPECT_EQ(beyond.frames, 0);
    EXPECT_EQ(beyond.error.rfind("saved.json: ", 0), 0U) << beyond.error;
    EXPECT_NE(beyond.error.find(row.refusal), std::string::npos) << beyond.error;
}

INSTANTIATE_TEST_SUITE_P(Limits, SavedJsonLimitTest, testing::ValuesIn(kLimitCases), CaseName());

TEST(SavedJsonLimitTest, EachFrameOfAListHasABudgetOfItsOwn) {
    // Two frames of 10 MiB: 20 MiB in all, each within its 16.
    const std::string frame = FrameOfBytes(10 * kMiB);
    const std::string entry = frame.substr(11, frame.size() - 13);  // Without {"frames":[ and ]}.
    const Read read = ReadText(R"({"frames":[)" + entry + "," + entry + "]}");
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.frames, 2);
}

struct EdgeCase {
    const char* name;
    std::string text;
    const char* error;  // Empty: read whole.
};
TOVREL_PRINT_CASE_AS_NAME(EdgeCase)

const EdgeCase kEdgeCases[] = {
    {"LastControlByteInAText", "{\"a\":\"\x1f\"}",
     "saved.json: not JSON: at byte 7, byte 0x1F in a text where it cannot be"},
    {"DeleteInAText", "{\"a\":\"\x7f\"}", ""},
    {"LastCodePoint", "{\"a\":\"\xf4\x8f\xbf\xbf\"}", ""},
    {"PastTheLastCodePoint", "{\"a\":\"\xf4\x90\x80\x80\"}",
     "saved.json: not JSON: at byte 8, an invalid UTF-8 byte 0x90"},
    {"CutShortInsideAUtf8Sequence", "{\"a\":\"\xc3",
     "saved.json: cut short: it ends inside the document, after byte 7"},
    {"KeyWithAQuoteTwice", R"({"a\"b":1,"a\"b":2})",
     "saved.json: not the shape the tool writes: at byte 16, the key \"a\\x22b\" twice in one object"},
};

class SavedJsonEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(SavedJsonEdgeTest, IsReadOrRefusedWithWhereAndWhat) {
    const Read read = ReadText(GetParam().text);
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_EQ(read.frames, read.error.empty() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, SavedJsonEdgeTest, testing::ValuesIn(kEdgeCases), CaseName());

}  // namespace
