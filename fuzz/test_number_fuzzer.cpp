// Fuzzes the test-number conversion against a reference written here independently: strtol in base
// 10 with its range check, a value outside int meaning the default scene (0), and the first
// non-digit ending the number. Any disagreement, crash or undefined behaviour is a finding.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tovrel.h"

namespace {

int ReferenceTestNumber(const char* argument) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(argument, &end, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

}  // namespace

// An argument on a command line ends at its first NUL byte, so the input is cut there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const char* text = argument.c_str();
    const int converted = TestNumberFromArgument(text);
    const int expected = ReferenceTestNumber(text);
    if (converted != expected) {
        std::fprintf(stderr, "argument \"%s\": converted to %d, the reference gives %d\n", text, converted,
                     expected);
        std::abort();
    }
    return 0;
}
