// Text from outside the tool (file names, option values, a scene's printing, saved figures) as the
// tool's messages and text report quote it: safe for a terminal and, in a message, one line. Control
// characters, C1 controls and bytes that are not UTF-8 are written as escapes (\n, \r, \t, \e, \xNN,
// \u009b), so that nothing quoted can move the cursor, colour the terminal or start a line of its
// own; a message quotes at most kMostQuotedBytes of it. Pure text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most of one quoted text a message shows; the rest is counted.
inline constexpr std::size_t kMostQuotedBytes = 200;

// `text` in double quotes, escaped, cut after kMostQuotedBytes of it with "... (N bytes in all)".
std::string QuotedInput(std::string_view text);

// `text` escaped and cut as QuotedInput does, without the quotes: a number as it was given.
std::string ShownInput(std::string_view text);

// A whole message made one safe line: every control character escaped, newlines too; at most
// `most_bytes` of it, the rest counted.
std::string OneLine(std::string_view text, std::size_t most_bytes = 4096);

// Text of many lines (a report): newlines and tabs kept, every other control character and every
// byte that is not UTF-8 escaped.
std::string TerminalSafe(std::string_view text);
