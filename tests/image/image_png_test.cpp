// WritePng: the file libpng reads back is the picture, byte for byte and row order kept; a write that fails
// (no such folder, a full disk at write or at close) throws and leaves no half-written file behind.
#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "snap/image/png_writer.h"

namespace {

namespace fs = std::filesystem;

// A picture whose every byte depends on its position, so that swapped rows, channels or a lost pixel show.
Image Pattern(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgb.push_back(static_cast<std::uint8_t>(x * 7 + y));
            image.rgb.push_back(static_cast<std::uint8_t>(y * 13 + 5));
            image.rgb.push_back(static_cast<std::uint8_t>((x ^ y) * 3));
        }
    }
    return image;
}

// The file as libpng decodes it, with its stored format checked to be 8-bit RGB without alpha.
Image ReadPng(const std::string& path) {
    png_image file{};
    file.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&file, path.c_str()) == 0) {
        ADD_FAILURE() << "libpng cannot read " << path << ": " << file.message;
        return {};
    }
    EXPECT_EQ(file.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << "stored as another format";
    file.format = PNG_FORMAT_RGB;
    Image image{static_cast<int>(file.width), static_cast<int>(file.height), {}};
    image.rgb.resize(PNG_IMAGE_SIZE(file));
    if (png_image_finish_read(&file, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "libpng cannot decode " << path << ": " << file.message;
    }
    return image;
}

class PngTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "image-png-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

struct SizeCase {
    const char* name;
    int width;
    int height;
};
TOVREL_PRINT_CASE_AS_NAME(SizeCase)

const SizeCase kSizeCases[] = {
    {"OnePixel", 1, 1},    {"OddWidthNoRowPadding", 3, 2}, {"OneRow", 257, 1},
    {"OneColumn", 1, 300}, {"WindowSize", 800, 600},
};

class PngRoundTripTest : public PngTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PngRoundTripTest, ReadsBackEveryByte) {
    const Image image = Pattern(GetParam().width, GetParam().height);
    const std::string path = (folder_ / "picture.png").string();
    WritePng(path, image);
    const Image read = ReadPng(path);
    EXPECT_EQ(read.width, image.width);
    EXPECT_EQ(read.height, image.height);
    EXPECT_TRUE(read.rgb == image.rgb) << "the decoded bytes differ from the picture";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTripTest, testing::ValuesIn(kSizeCases), CaseName());

TEST_F(PngTest, MissingFolderThrowsAndLeavesNothing) {
    const fs::path missing = folder_ / "missing";
    try {
        WritePng((missing / "picture.png").string(), Pattern(4, 4));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        const std::string reason = error.what();
        EXPECT_NE(reason.find("missing/picture.png"), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "not one line: " << reason;
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(PngTest, ReplacesAnOlderFileCompletely) {
    const std::string path = (folder_ / "picture.png").string();
    WritePng(path, Pattern(300, 200));
    WritePng(path, Pattern(2, 2));
    const Image read = ReadPng(path);
    EXPECT_EQ(read.width, 2);
    EXPECT_TRUE(read.rgb == Pattern(2, 2).rgb);
}

// /dev/full accepts the open and fails every write: a small picture only fails when the stream is flushed
// at the end, a large one already inside libpng. Both must throw, and the device must stay.
struct FullDiskCase {
    const char* name;
    int width;
    int height;
};
TOVREL_PRINT_CASE_AS_NAME(FullDiskCase)

const FullDiskCase kFullDiskCases[] = {
    {"FailsAtClose", 2, 2},
    {"FailsWhileWriting", 800, 600},
};

class PngFullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(PngFullDiskTest, Throws) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    EXPECT_THROW(WritePng("/dev/full", Pattern(GetParam().width, GetParam().height)), std::runtime_error);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngFullDiskTest, testing::ValuesIn(kFullDiskCases), CaseName());

// Caps the size of the files this process writes, as a nearly full disk would, for one scope. The signal a
// write past the cap raises is ignored, so that the write fails with EFBIG instead.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit cap = saved_;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
        saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, saved_handler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit saved_{};
    void (*saved_handler_)(int) = nullptr;
};

struct CapCase {
    const char* name;
    int width;
    int height;
    rlim_t cap_bytes;
};
TOVREL_PRINT_CASE_AS_NAME(CapCase)

const CapCase kCapCases[] = {
    {"FailsWhenFlushedAtTheEnd", 2, 2, 40},  // About 80 bytes, all still in the stream's buffer.
    {"FailsWhileWriting", 800, 600, 10000},  // Over a megabyte: fails long before the end.
};

class PngCapTest : public PngTest, public testing::WithParamInterface<CapCase> {};

TEST_P(PngCapTest, ThrowsAndRemovesTheHalfWrittenFile) {
    const std::string path = (folder_ / "picture.png").string();
    {
        const FileSizeCap cap(GetParam().cap_bytes);
        EXPECT_THROW(WritePng(path, Pattern(GetParam().width, GetParam().height)), std::runtime_error);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(folder_));
}

INSTANTIATE_TEST_SUITE_P(Caps, PngCapTest, testing::ValuesIn(kCapCases), CaseName());

TEST_F(PngTest, PictureWithTooFewBytesThrowsAndWritesNothing) {
    Image image = Pattern(4, 4);
    image.rgb.pop_back();
    EXPECT_THROW(WritePng((folder_ / "picture.png").string(), image), std::invalid_argument);
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
