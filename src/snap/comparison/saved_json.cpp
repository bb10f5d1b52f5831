/*
 * Parses JSON straight from a descriptor, one block at a time, and hands over each frame as soon
 * as it is complete. Document tells the two shapes apart: an object without "frames" is itself the
 * frame, otherwise each entry of the list is one. Values are read by recursive descent, with
 * limits on depth, counts and lengths. Peek looks at a byte without taking it; Get takes it, moves
 * the offset and charges it to the current budget and digest. Errors in the text or in reading it
 * end in Refuse, which throws.
 */
#include "snap/comparison/saved_json.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "exit_status.h"
#include "fnv1a.h"
#include "snap/output/snap_error.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMostKeyBytes = 256;
constexpr std::size_t kBlockBytes = 1 << 16;
// Peek gives bytes as 0 to 255, so -1 cannot be mistaken for one.
constexpr int kEnd = -1;

// The bytes of one frame read so far and their digest; the limit holds for each frame on its own.
struct Budget {
    long long bytes = 0;
    std::uint64_t digest = kFnv1aStart;
};

// A byte as a message may quote it: printable ASCII as itself, anything else by its value.
std::string ByteText(int byte) {
    if (byte == 0) return "a NUL byte";
    // Space itself is left out, since quoted alone it is hard to see: it reads "byte 0x20".
    if (byte > 0x20 && byte < 0x7f) return std::string("'") + static_cast<char>(byte) + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
    return text;
}

// A key as a message quotes it: short, printable ASCII only.
std::string KeyText(const std::string& key) {
    constexpr std::size_t kMostShown = 32;
    std::string text;
    // Quotes and backslashes are escaped too, so the key's end stays clear in the message. A key
    // of 40 plain characters shows its first 32 and "...".
    for (const char c : key.substr(0, kMostShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
            text += escaped;
        }
    }
    return "\"" + text + (key.size() > kMostShown ? "...\"" : "\"");
}

// The code must not be a surrogate, which callers rule out. U+00E9 takes the second form: 0xC0 | 3
// and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Good for one document. It keeps references to the path and the handler, which must outlive it,
// and does not close the descriptor.
class Reader {
public:
    Reader(int descriptor, const std::string& path, const SavedFrameHandler& on_frame)
        : descriptor_(descriptor), path_(path), on_frame_(on_frame) {}

    void Document() {
        SkipSpace();
        if (Peek() == kEnd) Refuse("cut short: it is empty");
        if (Peek() != '{') {
            // Read to its end before it is refused, so that broken JSON is reported as that and
            // not as the wrong shape.
            Value(1);
            ExpectEnd();
            Refuse("is neither a frame report nor {\"frames\": [...]} of them");
        }
        Get();
        Json head = Json::object();
        bool frames_seen = false;
        SkipSpace();
        if (Peek() == '}') {
            Get();
        } else {
            for (;;) {
                SkipSpace();
                const std::string key = Key();
                // "frames" is never stored in head, so a flag of its own has to notice a second
                // one.
                if (head.contains(key) || (key == "frames" && frames_seen)) Twice(key);
                SkipSpace();
                Expect(':');
                SkipSpace();
                if (key == "frames") {
                    frames_seen = true;
                    if (Peek() != '[') Refuse("has a \"frames\" that is not a list");
                    Frames();
                } else {
                    if (head.size() == kMostMembers) TooMany("keys in one object", kMostMembers);
                    // Depth 2, as the document's object is the first level; an entry of "frames"
                    // is at 3, inside the object and the list.
                    head[key] = Value(2);
                }
                SkipSpace();
                const int next = Get();
                if (next == '}') break;
                if (next != ',') Unexpected(next);
            }
        }
        ExpectEnd();
        // The digest covers the whole document here, white space around it included. When there is
        // a "frames" list, the keys beside it are checked but not handed over.
        if (!frames_seen) on_frame_(head, top_.digest);
    }

private:
    // Each entry of the "frames" list is a frame with a budget of its own, handed out once read.
    void Frames() {
        Get();
        // Brackets, commas and white space between entries belong to no frame, so a long list does
        // not use up the limit of one frame.
        budget_ = nullptr;
        SkipSpace();
        if (Peek() == ']') {
            Get();
        } else {
            for (;;) {
                SkipSpace();
                Budget entry;
                budget_ = &entry;
                const Json frame = Value(3);
                // Cleared before `entry` goes out of scope, and before the comma or bracket after
                // the frame is read.
                budget_ = nullptr;
                on_frame_(frame, entry.digest);
                SkipSpace();
                const int next = Get();
                if (next == ']') break;
                if (next != ',') Unexpected(next);
            }
        }
        budget_ = &top_;
    }

    Json Value(int depth) {
        // Tested before going deeper, so the document cannot drive the recursion past kMostDepth
        // levels.
        if (depth > kMostDepth) {
            Refuse("at byte " + std::to_string(offset_ + 1) + ", lists and objects nested more than " +
                   std::to_string(kMostDepth) + " deep");
        }
        const int next = Peek();
        switch (next) {
            case '{':
                return Object(depth);
            case '[':
                return List(depth);
            case '"':
                return Text(kMostTextBytes, "a text");
            case 't':
                return Literal("true", Json(true));
            case 'f':
                return Literal("false", Json(false));
            case 'n':
                return Literal("null", Json(nullptr));
            default:
                if (next == '-' || (next >= '0' && next <= '9')) return Number();
                // Taken rather than peeked at, so that the offset in the message is this byte's
                // own. At the end of the file Get refuses first, with "cut short".
                Unexpected(Get());
        }
    }

    Json Object(int depth) {
        Get();
        Json object = Json::object();
        SkipSpace();
        if (Peek() == '}') {
            Get();
            return object;
        }
        for (;;) {
            SkipSpace();
            const std::string key = Key();
            // Refused rather than letting the later value silently replace the earlier one.
            if (object.contains(key)) Twice(key);
            if (object.size() == kMostMembers) TooMany("keys in one object", kMostMembers);
            SkipSpace();
            Expect(':');
            SkipSpace();
            object[key] = Value(depth + 1);
            SkipSpace();
            const int next = Get();
            if (next == '}') return object;
            if (next != ',') Unexpected(next);
        }
    }

    Json List(int depth) {
        Get();
        Json list = Json::array();
        SkipSpace();
        if (Peek() == ']') {
            Get();
            return list;
        }
        for (;;) {
            SkipSpace();
            // Tested once another entry is due, so a list of exactly kMostListEntries passes.
            if (list.size() == kMostListEntries) TooMany("entries in one list", kMostListEntries);
            list.push_back(Value(depth + 1));
            SkipSpace();
            const int next = Get();
            if (next == ']') return list;
            if (next != ',') Unexpected(next);
        }
    }

    std::string Key() {
        if (Peek() != '"') Unexpected(Get());
        return Text(kMostKeyBytes, "a key");
    }

    std::string Text(std::size_t most, const char* what) {
        Get();
        std::string text;
        for (;;) {
            if (text.size() > most) Refuse(At(std::string(what) + " longer than " + Size(most)));
            const int byte = Get();
            if (byte == '"') return text;
            // JSON wants control characters escaped, so a raw line break inside a text is refused.
            if (byte < 0x20) Unexpected(byte, "in a text");
            if (byte == '\\') {
                Escape(text);
            } else if (byte < 0x80) {
                text += static_cast<char>(byte);
            } else {
                Utf8(byte, text);
            }
        }
    }

    void Escape(std::string& text) {
        const int byte = Get();
        // The two strings run in parallel: 'n' is at index 5 of the first, and index 5 of the
        // second is a line feed.
        constexpr std::string_view kPlain = "\"\\/bfnrt";
        constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
        const std::size_t plain = kPlain.find(static_cast<char>(byte));
        if (byte > 0 && plain != std::string_view::npos) {
            text += kMeant[plain];
            return;
        }
        if (byte != 'u') Unexpected(byte, "after a backslash");
        std::uint32_t code = Hex4();
        // A low half may only follow a high one, which reads it below; met first, it has no
        // partner.
        if (code >= 0xDC00 && code <= 0xDFFF) Refuse(At("not JSON: a lone low surrogate"));
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (Get() != '\\' || Get() != 'u') Refuse(At("not JSON: a high surrogate without its low one"));
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Refuse(At("not JSON: a high surrogate without its low one"));
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(text, code);
    }

    std::uint32_t Hex4() {
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const int byte = Get();
            int digit = -1;
            if (byte >= '0' && byte <= '9') digit = byte - '0';
            if (byte >= 'a' && byte <= 'f') digit = byte - 'a' + 10;
            if (byte >= 'A' && byte <= 'F') digit = byte - 'A' + 10;
            if (digit < 0) Unexpected(byte, "in a \\u escape");
            // "00E9" goes 0, 0, 14, 14 * 16 + 9 = 233.
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return code;
    }

    // A multi-byte UTF-8 sequence whose lead byte is read: no overlong form, no surrogate, at most U+10FFFF.
    void Utf8(int lead, std::string& text) {
        int count = 0;
        // The range allowed for the next byte. Some leads narrow it for the second byte alone:
        // after E0 a byte under A0 would be an overlong form, after ED one over 9F a surrogate,
        // after F4 one over 8F a code past U+10FFFF.
        int low = 0x80;
        int high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            count = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            count = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            InvalidUtf8(lead, offset_);
        }
        text += static_cast<char>(lead);
        for (int i = 0; i < count; ++i) {
            // Only peeked at, so a wrong byte is not yet counted and its place is offset_ + 1. At
            // the end of the file, Get throws before the range test.
            const int byte = Peek();
            if (byte == kEnd) Get();  // Cut short.
            if (byte < low || byte > high) InvalidUtf8(byte, offset_ + 1);
            text += static_cast<char>(Get());
            low = 0x80;
            high = 0xBF;
        }
    }

    Json Number() {
        std::string text;
        const auto take = [&] {
            // Tested before the character is added, so the text never grows past the limit.
            if (text.size() == kMostNumberCharacters) {
                Refuse(At("a number longer than " + std::to_string(kMostNumberCharacters) + " characters"));
            }
            text += static_cast<char>(Get());
        };
        const auto digits = [&] {
            if (Peek() < '0' || Peek() > '9') Unexpected(Get(), "in a number");
            while (Peek() >= '0' && Peek() <= '9') take();
        };
        if (Peek() == '-') take();
        // A leading zero stands alone: in "012" the number ends after the 0, and whoever reads on
        // refuses the 1.
        if (Peek() == '0') {
            take();
        } else {
            digits();
        }
        bool whole = true;
        bool small = false;
        if (Peek() == '.') {
            whole = false;
            take();
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            whole = false;
            take();
            if (Peek() == '+' || Peek() == '-') {
                small = Peek() == '-';
                take();
            }
            digits();
        }
        const char* first = text.data();
        const char* last = text.data() + text.size();
        // Whole numbers stay integers, signed if negative and unsigned otherwise, so that large
        // ones keep all their digits. One that fits neither, such as 18446744073709551616, falls
        // through to a double.
        if (whole && text[0] == '-') {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) return Json(value);
        } else if (whole) {
            std::uint64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) return Json(value);
        }
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(first, last, value);
        // from_chars reports too large and too small alike, so the exponent's sign decides: 1e-400
        // becomes 0 with its sign kept, 1e400 is refused.
        if (result.ec == std::errc::result_out_of_range && small) return Json(text[0] == '-' ? -0.0 : 0.0);
        if (result.ec != std::errc() || !std::isfinite(value)) {
            Refuse(At("not JSON: the number " + text + " is out of range"));
        }
        return Json(value);
    }

    Json Literal(std::string_view word, Json value) {
        for (const char expected : word) {
            const int byte = Get();
            if (byte != expected) Unexpected(byte);
        }
        return value;
    }

    void Expect(char expected) {
        const int byte = Get();
        if (byte != expected) Unexpected(byte);
    }

    void ExpectEnd() {
        SkipSpace();
        const int after = Peek();
        if (after != kEnd) {
            Refuse("not JSON: at byte " + std::to_string(offset_ + 1) + ", " + ByteText(after) +
                   " after the end of the document");
        }
    }

    void SkipSpace() {
        // Needs a bound of its own, as white space between frames is charged to no budget.
        long long run = 0;
        for (int byte = Peek(); byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t'; byte = Peek()) {
            if (++run > kMostSpaceBytes)
                Refuse(At("more than " + Size(kMostSpaceBytes) + " of white space in a row"));
            Get();
        }
    }

    int Peek() {
        // The buffer is filled again only once all of it is used, so Fill can overwrite it from
        // the start.
        if (begin_ == end_ && !Fill()) return kEnd;
        // Without the cast a byte of 0xFF could come out as -1, which is kEnd.
        return static_cast<unsigned char>(buffer_[begin_]);
    }

    // The next byte; the end of the file inside the document is where it is cut short.
    int Get() {
        const int byte = Peek();
        if (byte == kEnd)
            Refuse("cut short: it ends inside the document, after byte " + std::to_string(offset_));
        ++begin_;
        ++offset_;
        if (budget_ != nullptr) {
            // A frame of exactly kMostFrameBytes passes; the next byte is refused.
            if (++budget_->bytes > kMostFrameBytes) {
                Refuse("at byte " + std::to_string(offset_) + ", a frame longer than " +
                       Size(kMostFrameBytes) + " (the most one may take)");
            }
            // Works on the raw bytes, so a frame with the same values but other spacing has
            // another digest.
            budget_->digest = Fnv1aStep(budget_->digest, static_cast<unsigned char>(byte));
        }
        return byte;
    }

    bool Fill() {
        if (at_end_) return false;
        for (;;) {
            const ssize_t count = read(descriptor_, buffer_, sizeof buffer_);
            // Interrupted by a signal before anything was read: not an error, so it tries again.
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) Refuse(std::string("cannot be read to its end: ") + std::strerror(errno));
            begin_ = 0;
            end_ = static_cast<std::size_t>(count);
            // Remembered, so that later peeks at the end do not read again and cannot find bytes
            // appended since.
            at_end_ = count == 0;
            return count > 0;
        }
    }

    static std::string Size(std::size_t bytes) { return Size(static_cast<long long>(bytes)); }
    static std::string Size(long long bytes) {
        if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
        return std::to_string(bytes) + " bytes";
    }

    // "at byte N, <what>" for the byte read last (or the one about to be read at the end).
    std::string At(const std::string& what) const {
        // The place goes after a leading label: "not JSON: a lone low surrogate" at byte 12
        // becomes "not JSON: at byte 12, a lone low surrogate".
        const std::size_t colon = what.find(": ");
        const std::string where = "at byte " + std::to_string(offset_ == 0 ? 1 : offset_);
        if (colon == std::string::npos) return where + ", " + what;
        return what.substr(0, colon + 2) + where + ", " + what.substr(colon + 2);
    }

    [[noreturn]] void Unexpected(int byte, const std::string& where = "") {
        Refuse("not JSON: at byte " + std::to_string(offset_) + ", " + ByteText(byte) +
               (where.empty() ? "" : " " + where) + " where it cannot be");
    }

    [[noreturn]] void InvalidUtf8(int byte, long long at) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
        Refuse("not JSON: at byte " + std::to_string(at) + ", an invalid UTF-8 byte " + text);
    }

    [[noreturn]] void Twice(const std::string& key) {
        Refuse(At("not the shape the tool writes: the key " + KeyText(key) + " twice in one object"));
    }

    [[noreturn]] void TooMany(const char* what, std::size_t most) {
        Refuse(At("more than " + std::to_string(most) + " " + what));
    }

    [[noreturn]] void Refuse(const std::string& what) const {
        throw SnapError(kBadInputStatus, path_ + ": " + what);
    }

    int descriptor_;
    const std::string& path_;
    const SavedFrameHandler& on_frame_;
    char buffer_[kBlockBytes] = {};
    // The bytes from begin_ up to end_ are read from the file but not yet taken.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    long long offset_ = 0;  // Bytes read so far.
    Budget top_;
    // What Get charges: the whole document at first, then an entry of "frames" while it is read,
    // and null between entries.
    Budget* budget_ = &top_;
};

}  // namespace

// Starts at the descriptor's current offset and leaves it open, so a caller that reads twice must
// rewind it in between. What on_frame throws passes through.
void ReadSavedJson(int descriptor, const std::string& path, const SavedFrameHandler& on_frame) {
    auto reader = std::make_unique<Reader>(descriptor, path, on_frame);  // Its buffer is large for a stack.
    reader->Document();
}
