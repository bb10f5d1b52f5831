// Writing a whole buffer to a descriptor, the one way the tool does it below its streams.
#pragma once

#include <cstddef>

// Writes all `size` bytes, going on after a signal interrupts the write. False, with errno set (EIO for
// a write that took nothing), when the rest cannot be written. Async-signal-safe.
bool WriteAll(int descriptor, const void* data, std::size_t size);
