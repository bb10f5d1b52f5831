// The tool's temporary files. Beside a file it will replace: ".tovrel-snap-<pid>-XXXXXX", named after
// the process that made it and locked (flock) by it for as long as it is open, so that a later run can
// tell one left by a killed run (SIGKILL, which cannot be caught) from one still in use, even by a run
// in another PID namespace, whose process id means nothing here. For a picture written through to a
// stream: a file in memory.
#pragma once

#include <string>

// Creates an empty temporary of this process in the folder, readable and writable by its owner only,
// and locked through the descriptor returned (keep it open while the temporary is in use). Sets *path,
// or returns -1 with errno set.
int CreateTemporary(const std::string& folder, std::string* path);

// Removes the temporaries in the folder that runs of this user left: their process is gone here and
// no process holds their lock.
void RemoveStaleTemporaries(const std::string& folder);

// A file with no name and no folder, in memory, gone with its last descriptor: it needs no folder that can
// be written. Returns the descriptor, or -1 with errno set.
int CreateUnnamedFile();
