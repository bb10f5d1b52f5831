/*
 * Splices a learner's code into display.cpp as plain text, and walks folder permissions to tell
 * whether other users can get in.
 */
#include "grade_learners.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string SceneFile(const std::string& body, const std::string& prelude) {
    std::string source = ReadText(std::string(TOVREL_SOURCE_DIR) + "/src/scenes/display.cpp");
    const std::size_t at = source.find("void Display10() {");
    EXPECT_NE(at, std::string::npos) << "display.cpp has no slot 10";
    // EXPECT_NE records the failure but does not return; going on, replace at npos would throw.
    if (at == std::string::npos) return source;
    std::size_t end = source.find('{', at);
    // Over "{ { } }" depth runs 1, 2, 1, 0 and end rests on the last brace; braces in strings and
    // comments count too.
    for (int depth = 0; end < source.size(); ++end) {
        if (source[end] == '{') ++depth;
        if (source[end] == '}' && --depth == 0) break;
    }
    return source.replace(at, end + 1 - at, prelude + "\nvoid Display10() {\n" + body + "\n}");
}

std::string FolderClosedToLearners() {
    if (geteuid() != 0) return "";
    for (const fs::path& tree : {fs::path(TOVREL_SOURCE_DIR) / "src", fs::path(TOVREL_BUILD_DIR)}) {
        fs::path folder;
        for (const fs::path& part : tree) {
            // Grows from the root, as "/", "/a", "/a/b": others need the execute bit on each to
            // pass through.
            folder /= part;
            if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none)
                return folder.string();
        }
    }
    return "";
}
