// Base64 as data: URLs and chromium's DevTools protocol carry pictures, decoded here rather than by
// anything of the tool's.
#pragma once

#include <string>

// The bytes `text` encodes, up to its '=' padding or the first character outside the alphabet.
std::string Base64Decoded(const std::string& text);
