// The snapshot tool's command line parsed as main parses it, from the arguments after the program name.
#pragma once

#include <string>
#include <vector>

#include "snap/command_line/options.h"

inline CommandLine Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tovrel-snap");
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}
