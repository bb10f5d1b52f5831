// A command line as the Makefile generator writes it, split into words: blanks separate words, double
// quotes group, a backslash takes the next character as it is. Pure text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> ShellWords(std::string_view line);
