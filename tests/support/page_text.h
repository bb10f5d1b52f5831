// The pages and files the tools write, read as text: the file whole, the part between two markers,
// how often a part occurs, and text as HTML writes it, worked out here rather than by the tool's own
// escaping.
#pragma once

#include <cstddef>
#include <string>

// The file's bytes; empty if it cannot be read.
std::string ReadText(const std::string& path);

// The text between `before` and the next `after`, searched from the first `before`; empty if either
// is missing.
std::string Between(const std::string& text, const std::string& before, const std::string& after);

// How many times `part` occurs in `text`, none of them overlapping.
std::size_t Occurrences(const std::string& text, const std::string& part);

// Text as HTML writes it: the five characters that could end a text or an attribute value.
std::string HtmlEscaped(const std::string& text);
