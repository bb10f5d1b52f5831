// A short fingerprint of texts, to tell whether a submission, its reference or the options changed
// since it was last graded: FNV-1a over 64 bits, as 16 hexadecimal digits. It detects change; it is no
// defence against a learner who crafts a collision, which would only keep their own old grade.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fnv1a.h"

class Fingerprint {
public:
    // Each part is counted with its length, so that ("ab", "c") and ("a", "bc") differ.
    Fingerprint& Add(std::string_view part);
    std::string Hex() const;

private:
    std::uint64_t state_ = kFnv1aStart;
};

// The file's bytes, or an empty text when it cannot be read.
std::string FileText(const std::string& path);
