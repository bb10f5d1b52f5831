// The bounded reader of saved figures against nlohmann's own parser: every valid text reads back as
// the same value (numbers keep their kind: a whole number stays whole), a {"frames": [...]} list is
// handed out entry by entry with a digest that follows the entry's text, and what is not JSON is
// refused with where it is.
// Catches an escape, a surrogate pair or a UTF-8 sequence decoded wrongly, a number read with the
// wrong kind or value, a frame handed out twice or not at all, and a digest blind to a change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap/comparison/saved_json.h"
#include "snap/output/snap_error.h"

namespace {

using Json = nlohmann::ordered_json;

struct Read {
    std::vector<Json> frames;
    std::vector<std::uint64_t> digests;
    std::string error;  // The line, when it was refused.
};

Read ReadText(const std::string& text) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    Read read;
    try {
        ReadSavedJson(ends[0], "saved.json", [&](const Json& frame, std::uint64_t digest) {
            read.frames.push_back(frame);
            read.digests.push_back(digest);
        });
    } catch (const SnapError& error) {
        read.error = error.what();
    }
    close(ends[0]);
    return read;
}

struct ValueCase {
    const char* name;
    const char* value;
};
TOVREL_PRINT_CASE_AS_NAME(ValueCase)

const ValueCase kValueCases[] = {
    {"Escapes", R"("a\"b\\c\/d\be\ff\ng\rh\ti")"},
    {"UnicodeEscapes", R"("\u0041\u00e9\u20AC\uD83D\uDE00")"},
    {"RawUtf8", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
    {"Numbers", "[0, -0, 1, -1, 0.5, -2.25e3, 1E+2, 1e-2, 123456789012, 0.30000001192092896]"},
    {"LargestWholeNumbers", "[9223372036854775807, -9223372036854775808, 18446744073709551615]"},
    {"BeyondWholeNumbers", "[18446744073709551616, -9223372036854775809]"},
    {"Underflow", "[1e-400, -1e-400]"},
    {"Literals", "[true, false, null]"},
    {"Nested", R"({"a": [{"b": []}, {}], "c": {"d": [[1], [2, 3]]}})"},
    {"SpacedOut", " \t\r\n[ 1 ,\n 2 ] \n"},
};

class SavedJsonValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(SavedJsonValueTest, ReadsAsNlohmannParsesIt) {
    const std::string document = std::string(R"({"value":)") + GetParam().value + "}";
    const Read read = ReadText(document);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.frames.size(), 1U);
    const Json expected = Json::parse(document);
    EXPECT_EQ(read.frames[0], expected);
    EXPECT_EQ(read.frames[0].dump(), expected.dump()) << "the same kinds of number";
}

INSTANTIATE_TEST_SUITE_P(Values, SavedJsonValueTest, testing::ValuesIn(kValueCases), CaseName());

TEST(SavedJsonTest, HandsOutEachFrameOfTheListWithADigestOfItsText) {
    const Read read = ReadText(R"({"scene":6,"frames":[{"frame":1},{"frame":2},{"frame":1}],"after":[1]})");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.frames.size(), 3U) << "the keys beside the list are no frame";
    EXPECT_EQ(read.frames[0], Json::parse(R"({"frame":1})"));
    EXPECT_EQ(read.frames[1], Json::parse(R"({"frame":2})"));
    EXPECT_EQ(read.digests[0], read.digests[2]) << "the same text";
    EXPECT_NE(read.digests[0], read.digests[1]);
    const Read spaced = ReadText(R"({"frames":[{"frame": 1}]})");
    ASSERT_EQ(spaced.digests.size(), 1U);
    EXPECT_NE(spaced.digests[0], read.digests[0]) << "another text of the same value";
    EXPECT_EQ(ReadText(R"({"frames":[]})").frames.size(), 0U);
}

struct RefusedCase {
    const char* name;
    std::string text;
    const char* error;
};
TOVREL_PRINT_CASE_AS_NAME(RefusedCase)

const RefusedCase kRefusedCases[] = {
    {"TrailingComma", R"({"frames":[{"frame":1},]})",
     "saved.json: not JSON: at byte 24, ']' where it cannot be"},
    {"MissingColon", R"({"a" 1})", "saved.json: not JSON: at byte 6, '1' where it cannot be"},
    {"SingleQuotes", R"({'a':1})", "saved.json: not JSON: at byte 2, ''' where it cannot be"},
    {"MinusAlone", R"({"a":-})", "saved.json: not JSON: at byte 7, '}' in a number where it cannot be"},
    {"PointWithoutDigits", R"({"a":1.})",
     "saved.json: not JSON: at byte 8, '}' in a number where it cannot be"},
    {"ControlCharacterInText", "{\"a\":\"\t\"}",
     "saved.json: not JSON: at byte 7, byte 0x09 in a text where it cannot be"},
    {"OverlongUtf8", "{\"a\":\"\xc0\xaf\"}", "saved.json: not JSON: at byte 7, an invalid UTF-8 byte 0xC0"},
    {"EncodedSurrogate", "{\"a\":\"\xed\xa0\x80\"}",
     "saved.json: not JSON: at byte 8, an invalid UTF-8 byte 0xA0"},
    {"HighSurrogateAlone", R"({"a":"\ud800x"})",
     "saved.json: not JSON: at byte 13, a high surrogate without its low one"},
    {"BadHexDigit", R"({"a":"\u12g4"})",
     "saved.json: not JSON: at byte 11, 'g' in a \\u escape where it cannot be"},
    {"CutShortInsideAList", R"({"frames":[{"frame":1})",
     "saved.json: cut short: it ends inside the document, after byte 22"},
    {"SecondDocument", R"({"frame":1} {"frame":2})",
     "saved.json: not JSON: at byte 13, '{' after the end of the document"},
};

class SavedJsonRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(SavedJsonRefusedTest, SaysWhatAndWhere) {
    EXPECT_EQ(ReadText(GetParam().text).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Texts, SavedJsonRefusedTest, testing::ValuesIn(kRefusedCases), CaseName());

}  // namespace
