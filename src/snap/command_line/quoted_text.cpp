#include "snap/command_line/quoted_text.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at`, 0 when the bytes there are not one (overlong forms,
// surrogates and code points beyond U+10FFFF included).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned int low = 0x80;
    unsigned int high = 0xBF;  // The bounds of the second byte.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

std::string Hex(const char* format, unsigned int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The character or byte at `at` as it is shown, and how many bytes it took.
std::string Shown(std::string_view text, std::size_t at, bool keep_lines, std::size_t* used) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(text, at);
    *used = length == 0 ? 1 : length;
    if (length == 0) return Hex("\\x%02X", lead);
    if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
        return Hex("\\u%04x", static_cast<unsigned char>(text[at + 1]));  // A C1 control, U+0080 to U+009F.
    }
    if (length > 1) return std::string(text.substr(at, length));
    switch (lead) {
        case '\n':
            return keep_lines ? "\n" : "\\n";
        case '\t':
            return keep_lines ? "\t" : "\\t";
        case '\r':
            return "\\r";
        case 0x1B:
            return "\\e";
        default:
            return lead < 0x20 || lead == 0x7F ? Hex("\\x%02X", lead)
                                               : std::string(1, static_cast<char>(lead));
    }
}

// At most `most_bytes` of the input, escaped; the count of all its bytes when some were left out.
std::string Escaped(std::string_view text, bool keep_lines, std::size_t most_bytes) {
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t used = 0;
        const std::string piece = Shown(text, at, keep_lines, &used);
        if (at + used > most_bytes) break;
        shown += piece;
        at += used;
    }
    if (at < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes in all)";
    return shown;
}

}  // namespace

std::string QuotedInput(std::string_view text) {
    return "\"" + Escaped(text, false, kMostQuotedBytes) + "\"";
}

std::string ShownInput(std::string_view text) { return Escaped(text, false, kMostQuotedBytes); }

std::string OneLine(std::string_view text, std::size_t most_bytes) {
    return Escaped(text, false, most_bytes);
}

std::string TerminalSafe(std::string_view text) { return Escaped(text, true, text.size()); }
