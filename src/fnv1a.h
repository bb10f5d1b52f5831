// FNV-1a over 64 bits, a byte at a time: a quick digest that tells a change apart, and no defence
// against a collision made on purpose.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kFnv1aStart = 14695981039346656037ULL;

constexpr std::uint64_t Fnv1aStep(std::uint64_t digest, unsigned char byte) {
    return (digest ^ byte) * 1099511628211ULL;
}

static_assert(Fnv1aStep(kFnv1aStart, 'a') == 0xaf63dc4c8601ec8cULL, "FNV-1a's published digest of \"a\"");
