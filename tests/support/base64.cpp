/*
 * Turns base64 text into bytes, six bits a character, emitting a byte once eight bits wait.
 */
#include "base64.h"

std::string Base64Decoded(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned int bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos) break;  // '=' ends it.
        // Bits already emitted stay above the waiting ones; the mask drops them later.
        bits = bits << 6 | static_cast<unsigned int>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return bytes;
}
