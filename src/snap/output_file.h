// A file written under a temporary name in the folder of its final path, and renamed onto that path
// only once it is complete; removed instead when it is never committed, so that no half-written
// picture or temporary is ever left behind.
#pragma once

#include <string>

class OutputFile {
public:
    // Creates the empty temporary file. Throws SnapError (bad input) when the folder does not exist,
    // is not a folder, or cannot be written, and when the path names a folder.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the writers write.
    const std::string& TemporaryPath() const { return temporary_; }
    // Renames the temporary onto the final path. Throws SnapError (cannot write) when that fails.
    void Commit();

private:
    std::string path_;
    std::string temporary_;
};
