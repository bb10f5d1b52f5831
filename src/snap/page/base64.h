// Base64 as data: URLs and Content-Security-Policy hashes spell it (RFC 4648, with padding).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string Base64(const std::vector<std::uint8_t>& bytes);
// The bytes of a hexadecimal text such as a SHA-256 digest from CMake, then in base64.
std::string HexToBase64(std::string_view hex);
