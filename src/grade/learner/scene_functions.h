// Which function of a learner's display.cpp each of its lines belongs to, read from the text itself
// (comments, strings and preprocessor lines skipped, braces counted), never by running or loading
// what it compiles to. Macros and #line directives can hide a function from it: it names what plain
// code shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FunctionSpan {
    std::string name;
    int first_line = 0;  // The line of its name, 1 for the first.
    int last_line = 0;   // The line of its closing brace.
};

// The functions defined at the file's top level (in namespaces too), in the order they appear.
std::vector<FunctionSpan> FunctionSpans(std::string_view source);

// The scene callback holding `line` that is not scene `test_number`'s own ("Display6" for any line of
// Display6 when the slot is 10); nothing for lines outside every other scene's function.
std::optional<FunctionSpan> OtherScenesFunction(const std::vector<FunctionSpan>& spans, int test_number,
                                                int line);
