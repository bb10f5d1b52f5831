// Where in the program's source a call was made, from the address inside its call instruction, read
// from the program's own debug information with elfutils' libdwfl: "src/scenes/display.cpp:118",
// relative to the repository. Nothing is read until the first address is asked for, and each
// address is resolved once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class SourceLines {
public:
    SourceLines();
    ~SourceLines();
    SourceLines(const SourceLines&) = delete;
    SourceLines& operator=(const SourceLines&) = delete;

    // The file and line of the address; nothing when the build holds no line information for it.
    std::optional<std::string> At(std::uintptr_t address);
    // False once an address was asked for in a program without line information (a stripped build).
    bool LineInformation() const { return line_information_; }

private:
    struct Session;
    std::unique_ptr<Session> session_;
    std::unordered_map<std::uintptr_t, std::optional<std::string>> resolved_;
    bool line_information_ = true;
};
