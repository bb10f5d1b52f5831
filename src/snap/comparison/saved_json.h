// The JSON of a file of saved figures, read from a descriptor with bounded memory: the frames of a
// {"frames": [...]} list are handed out one at a time as they are parsed, and nothing is kept whole
// beyond what a field of a frame report can need. Past a limit, or on anything that is not JSON (a NUL
// byte, invalid UTF-8, a key given twice in one object), reading stops with one line.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

// What one frame report may take. The tool's own reports stay far below each.
inline constexpr long long kMostFrameBytes = 16LL << 20;  // 16 MiB of text for one frame.
inline constexpr std::size_t kMostTextBytes = 1 << 20;    // 1 MiB in one text.
inline constexpr std::size_t kMostListEntries = 65536;    // Solids in a frame, calls in a chain, ...
inline constexpr std::size_t kMostMembers = 256;          // Keys of one object.
inline constexpr int kMostDepth = 16;                     // Lists and objects inside each other.
inline constexpr std::size_t kMostNumberCharacters = 64;
inline constexpr long long kMostSpaceBytes = 1 << 20;  // White space in a row.

// Each frame of the document in turn, with a digest of its text: the entries of its "frames" list,
// or the document itself when it is a single frame report. An entry need not be an object: the
// caller judges its shape. Keys of the document beside "frames" are read and set aside.
using SavedFrameHandler = std::function<void(const nlohmann::ordered_json& frame, std::uint64_t digest)>;

// Reads the document on `descriptor` to its end and calls on_frame for each frame. Throws SnapError
// (bad input) with "<path>: what is wrong" ("not JSON: ...", "cut short: ...", "is neither a frame
// report nor ...", a limit passed); exceptions of on_frame pass through untouched.
void ReadSavedJson(int descriptor, const std::string& path, const SavedFrameHandler& on_frame);
