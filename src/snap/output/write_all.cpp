/*
 * Loops over write(2) until the buffer is used up, since one call may take only part of it; a size
 * of zero succeeds without any call.
 */
#include "snap/output/write_all.h"

#include <unistd.h>

#include <cerrno>

bool WriteAll(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // write sets no errno when it returns 0, so callers would otherwise read a stale one.
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
