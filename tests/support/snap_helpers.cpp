/*
 * Runs command-line tools in a chosen environment and folder, and reads back what they leave
 * behind: PNG and GIF pictures, output text and processes. A run goes through Start, which changes
 * this process's own environment and folder just long enough for the child to inherit them, and
 * then through Program, which waits and collects the output. Both picture readers deliver RGB rows
 * from the bottom up, so their frames can be compared directly. The process helpers look up
 * parents in /proc. Since environment and folder belong to the whole process, runs must not be
 * started from several threads at once.
 */
#include "snap_helpers.h"

#include "program.h"

#include <dirent.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Sets the environment and working folder of this process for one child's start, then puts them back.
class StartingConditions {
public:
    explicit StartingConditions(const SnapRun& run) {
        for (const auto& [name, value] : run.environment) {
            const char* old = std::getenv(name.c_str());
            // The value is copied, as setting the variable may invalidate the pointer from getenv.
            // An empty optional records that the variable was not set, which is not the same as
            // set to an empty text.
            saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value);
        }
        if (!run.folder.empty()) {
            // Remembered only if the folder is changed; an empty text tells the destructor to
            // leave the folder alone.
            folder_ = std::filesystem::current_path().string();
            std::filesystem::current_path(run.folder);
        }
    }
    ~StartingConditions() {
        // Undone in reverse, so that a name listed twice ends with its first value: if A is 0 and
        // is set to 1 and then 2, the saved values are 0 and 1, and they go back as 1, then 0.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Set(it->first, it->second);
        if (!folder_.empty()) std::filesystem::current_path(folder_);
    }
    StartingConditions(const StartingConditions&) = delete;
    StartingConditions& operator=(const StartingConditions&) = delete;

private:
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string folder_;
};

std::vector<pid_t> ProcessesWithParent(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process that ended after the listing has no stat to read and is passed over.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; comm may hold spaces and parentheses, so read after the last ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

std::string TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    // A variable that is set but empty counts as not set; otherwise the folder would be made in
    // the root.
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

}  // namespace

TemporaryFolder::TemporaryFolder() : TemporaryFolder(TemporaryBase()) {}

TemporaryFolder::TemporaryFolder(const std::string& base) {
    // The blank in the name puts a space into each path below this folder, so tools are run with
    // such paths too.
    std::string pattern = base + "/tovrel snap-XXXXXX";
    // mkdtemp fills in the X's in the buffer it is given, so it needs a writable copy that ends in
    // a null character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its entries could not be
    // listed or removed. Errors are ignored, as a destructor should not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory is listed in no fixed order; sorting lets tests compare the names with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

const char* SnapProgram() { return TOVREL_SNAP; }

const char* EmptySlotsSnapProgram() { return TOVREL_EMPTY_SLOTS_SNAP; }

namespace {

std::unique_ptr<Program> Start(const std::string& program, const SnapRun& run) {
    std::vector<std::string> command{program};
    command.insert(command.end(), run.arguments.begin(), run.arguments.end());
    // Must be in place before the Program is made, because the child inherits environment and
    // folder at the fork. They are put back when this function returns, by which time the child
    // has its own copies.
    const StartingConditions conditions(run);
    return std::make_unique<Program>(command);
}

}  // namespace

std::unique_ptr<Program> StartSnap(const SnapRun& run) { return Start(TOVREL_SNAP, run); }

SnapResult RunProgram(const std::string& program, const SnapRun& run) {
    const std::unique_ptr<Program> child = Start(program, run);
    const std::optional<Ending> ending = child->WaitForEnd();
    EXPECT_TRUE(ending) << program << " did not end: " << child->Stall();
    // A child that stalled has no ending, so the default, not exited with status -1, stands in.
    // The output so far is still returned, and the child is killed when its Program is destroyed
    // on return.
    const Ending end = ending.value_or(Ending{});
    return {{end.exited, end.status}, child->Stdout(), child->Stderr()};
}

SnapResult RunSnap(const SnapRun& run) { return RunProgram(TOVREL_SNAP, run); }

std::optional<Frame> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    // Opening the file sets the format to the file's own; writing it afterwards asks libpng to
    // convert to three bytes a pixel. The buffer size and the row stride below are worked out from
    // this format.
    image.format = PNG_FORMAT_RGB;
    Frame frame;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    frame.rgb.resize(PNG_IMAGE_SIZE(image));
    // A negative row stride stores the rows bottom first.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (png_image_finish_read(&image, nullptr, frame.rgb.data(), stride, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return frame;
}

std::optional<GifFile> ReadGif(const std::string& path) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) return std::nullopt;
    const auto close = [](GifFileType* open) {
        int ignored = 0;
        DGifCloseFile(open, &ignored);
    };
    // Closes the file on every way out below, including the early returns.
    const std::unique_ptr<GifFileType, decltype(close)> owner(file, close);
    if (DGifSlurp(file) != GIF_OK || file->ImageCount < 1) return std::nullopt;
    GifFile gif;
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    gif.frame_count = file->ImageCount;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& saved = file->SavedImages[i];
        GraphicsControlBlock control{};
        // The delay is in hundredths of a second; -1 marks a frame without a graphics control
        // block, so the list has one entry per frame.
        gif.delays.push_back(DGifSavedExtensionToGCB(file, i, &control) == GIF_OK ? control.DelayTime : -1);
        for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = saved.ExtensionBlocks[e];
            const ExtensionBlock& data = saved.ExtensionBlocks[e + 1];
            // The loop count sits in the data block that follows the application block, so the
            // blocks are looked at in pairs.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount >= 3 &&
                data.Bytes[0] == 1) {
                // The low byte comes first: the bytes 44 and 1 give 44 + 256 = 300.
                gif.loop_count = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
    }
    const SavedImage& first = file->SavedImages[0];
    // A frame's own colour map takes precedence over the one shared by the file.
    const ColorMapObject* colours =
        first.ImageDesc.ColorMap != nullptr ? first.ImageDesc.ColorMap : file->SColorMap;
    if (colours == nullptr || first.ImageDesc.Width != gif.width || first.ImageDesc.Height != gif.height) {
        return std::nullopt;  // The tests expect whole frames, each with a colour map.
    }
    gif.first.width = gif.width;
    gif.first.height = gif.height;
    gif.first.rgb.resize(static_cast<std::size_t>(gif.width) * static_cast<std::size_t>(gif.height) * 3);
    for (int y = 0; y < gif.height; ++y) {
        for (int x = 0; x < gif.width; ++x) {
            const int index = first.RasterBits[y * gif.width + x];
            // An index beyond the colour map would read past its end, so such a file is refused.
            if (index >= colours->ColorCount) return std::nullopt;
            const GifColorType colour = colours->Colors[index];
            // GIF rows run from the top and the frame's from the bottom. In a picture 3 wide and 2
            // high, the pixel x = 1 of the top row starts at byte (1 * 3 + 1) * 3 = 12.
            const std::size_t at =
                (static_cast<std::size_t>(gif.height - 1 - y) * static_cast<std::size_t>(gif.width) +
                 static_cast<std::size_t>(x)) *
                3;
            gif.first.rgb[at] = colour.Red;
            gif.first.rgb[at + 1] = colour.Green;
            gif.first.rgb[at + 2] = colour.Blue;
        }
    }
    return gif;
}

// Makes this process the new parent of descendants whose own parent has ended, so ChildProcesses
// lists them too. Without it they would pass to init or another reaper.
void AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<pid_t> ChildProcesses() { return ProcessesWithParent(getpid()); }

std::vector<pid_t> ChildrenOf(pid_t pid) { return ProcessesWithParent(pid); }

// The kernel keeps at most 15 characters of the name here, so a longer one comes back cut. The
// result is empty if the process is gone.
std::string CommandName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string ReadmeBlockAfter(const std::string& readme_path, const std::string& marker) {
    std::ifstream readme(readme_path);
    std::string line;
    // The loop has no body because reading is its whole work: it leaves the stream just behind the
    // line with the marker, and the next one just behind the opening fence. If either is missing,
    // the stream is at its end and the block stays empty.
    while (std::getline(readme, line) && line.find(marker) == std::string::npos) {
    }
    while (std::getline(readme, line) && line != "```text") {
    }
    std::string block;
    while (std::getline(readme, line) && line != "```") block += line + "\n";
    return block;
}

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::optional<std::string>>>& environment) {
    // The empty folder means that the tool runs in the current one.
    const SnapResult result = RunProgram(tool, SnapRun{arguments, "", environment});
    // The expectation marks the test as failed but does not stop it, so the caller still gets the
    // output; the status is then a signal number, or -1 if the tool did not end.
    EXPECT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    return {result.ending.status, result.out, result.error};
}
