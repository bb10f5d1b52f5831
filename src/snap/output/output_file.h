// The file a picture goes to, written under a temporary name and put in place only once it is complete
// and nothing that can still fail remains: a half-written picture, or a temporary, is never left behind.
// A file is replaced by renaming the temporary onto it in its folder (through links: the file they point
// to), keeping its mode, owner and group; a character device, a FIFO or standard output is written
// through, never replaced, from a temporary kept in memory.
#pragma once

#include <string>
#include <string_view>

#include "snap/output/output_target.h"

class OutputFile {
public:
    // Examines the path (see ExamineOutput) and creates the empty temporary. Throws SnapError: status 2
    // when the path cannot take a picture or its folder cannot be written, 4 when the folder is out of
    // inodes or space.
    explicit OutputFile(std::string path);
    // Puts a complete picture in place, or removes the temporary. A failure to put it in place ends the
    // tool through EmergencyExit with "cannot write ..." and status 4.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the writers write.
    const std::string& TemporaryPath() const { return temporary_; }
    // Writes a whole text into the temporary. Throws SnapError (status 4) when it cannot.
    void WriteText(std::string_view text);
    // Marks the picture complete. It is put in place when this object goes, after the window, the X
    // connection and the private server, which are made after it, are gone: so a failure of theirs can
    // never follow a picture already in place.
    void Commit();
    // Throws SnapError (status 2) when the picture would go to the tool's standard output, where
    // `beside`, a report, goes too: the two would be mixed in one stream.
    void RefuseStandardOutputBeside(const std::string& beside) const;

private:
    void PutFileInPlace();
    void ReleaseLock();
    void WriteThrough();
    [[noreturn]] void Fail(const std::string& reason);

    std::string path_;
    OutputTarget target_;
    std::string temporary_;
    int descriptor_ = -1;  // The temporary, kept open to set its mode and, for a stream, to be copied.
    int lock_ = -1;        // The temporary's lock, held until it is renamed or removed (temporary_files.h).
    bool complete_ = false;
    int uncaught_at_start_ = 0;  // Not put in place while an exception leaves the scope that made it.
};
