/*
 * Hashes length-prefixed parts byte by byte into one running state, and reads files as raw bytes.
 */
#include "grade/outputs/fingerprint.h"

#include <cstdio>
#include <fstream>
#include <sstream>

Fingerprint& Fingerprint::Add(std::string_view part) {
    const auto mix = [this](unsigned char byte) { state_ = Fnv1aStep(state_, byte); };
    // The length goes in as eight bytes, lowest first: 258 gives 2, 1 and six zeros.
    for (std::size_t length = part.size(), count = 0; count < 8; ++count, length >>= 8) {
        mix(static_cast<unsigned char>(length & 0xffU));
    }
    for (const char character : part) mix(static_cast<unsigned char>(character));
    return *this;
}

std::string Fingerprint::Hex() const {
    // Sixteen digits and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
    return text;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
