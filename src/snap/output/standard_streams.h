// The tool's standard descriptors: filled in when it starts without them, and standard output written
// with every failure kept, so that a report or path that was not printed is never a success.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, before anything else can open a
// file or an X connection in its place; standard output counts as unwritable when it was one of them.
void OpenMissingStandardDescriptors();

// Standard output, unbuffered, written straight to descriptor 1.
std::ostream& StandardOutput();

// Why something written to StandardOutput() did not all arrive ("Broken pipe", ...); nothing when it did.
std::optional<std::string> StandardOutputFailure();

// The width in columns of the terminal standard output writes to; 80 when it is no terminal.
std::size_t StandardOutputColumns();

// Whether the path names the file standard output writes to (/dev/stdout, or the file it is redirected to).
bool NamesStandardOutput(const std::string& path);
