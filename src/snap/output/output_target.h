// What an output path names, found out before anything is drawn: a file to create or replace by
// renaming a finished temporary onto it, or a stream (a character device, a FIFO, standard output) that
// the finished picture is written through to. Everything else is refused.
#pragma once

#include <sys/types.h>

#include <string>

struct OutputTarget {
    enum class Kind {
        kNewFile,       // Nothing there yet: created with 0666 & ~umask.
        kExistingFile,  // A regular file, possibly through links: replaced, keeping mode, owner and group.
        kStream,        // Written through, never replaced.
    };
    Kind kind = Kind::kNewFile;
    std::string file;    // Files: the path the temporary is renamed onto, links resolved.
    std::string folder;  // Files: where the temporary goes, the folder of `file`.
    mode_t mode = 0;     // Files: the permissions the result gets.
    uid_t owner = 0;     // Existing files: the owner and group to keep.
    gid_t group = 0;
    int standard_descriptor = -1;  // Streams: 1 or 2 when the path names where that one writes.
};

// Throws SnapError with status 2 and one line for a path that cannot take a picture: too long, a name too
// long for its folder, a folder, a folder that does not exist or cannot be written, a dangling link, a
// socket, a block device, an existing file this user may not write; with status 4 for a folder out of inodes
// or space.
OutputTarget ExamineOutput(const std::string& path);
