// The README's gallery against scripts/gallery: run into a fresh folder, the script writes every
// picture the README shows, each a whole PNG or GIF, nothing the README leaves out, all of them within
// the 4 MiB the gallery may take, and docs/ holds the same pictures. Catches a picture renamed,
// dropped or added on one side only, so that the README's pictures cannot go stale unnoticed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "snap_helpers.h"

namespace {

constexpr std::uintmax_t kMostGalleryBytes = std::uintmax_t{4} * 1024 * 1024;

std::set<std::string> PicturesTheReadmeShows() {
    std::ifstream readme(std::string(TOVREL_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string whole = text.str();
    // Every docs/NAME.png or docs/NAME.gif, NAME of letters, digits, '_', '.' and '-'.
    const auto in_name = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               (c != '\0' && std::strchr("_.-", c) != nullptr);
    };
    std::set<std::string> names;
    for (std::size_t at = whole.find("docs/"); at != std::string::npos; at = whole.find("docs/", at + 1)) {
        std::size_t end = at + 5;
        while (end < whole.size() && in_name(whole[end])) ++end;
        const std::string name = whole.substr(at + 5, end - at - 5);
        const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
        if (extension == ".png" || extension == ".gif") names.insert(name);
    }
    return names;
}

std::set<std::string> PicturesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".png" || extension == ".gif") names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(SnapGalleryTest, WritesEveryPictureTheReadmeShows) {
    const std::set<std::string> shown = PicturesTheReadmeShows();
    ASSERT_GE(shown.size(), 15u) << "the README shows fewer pictures than there are drawing scenes and GIFs";
    const TemporaryFolder folder;
    const SnapResult result = RunProgram(
        std::string(TOVREL_SOURCE_DIR) + "/scripts/gallery",
        {{folder.Path()},
         "",
         {{"TOVREL_SNAP", std::string(SnapProgram())}, {"TOVREL_LEARNER_SNAP", TOVREL_LEARNER_SCENES}}});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(PicturesIn(folder.Path()), shown) << "written against shown in README.md";
    std::uintmax_t bytes = 0;
    for (const std::string& name : shown) {
        const std::string path = folder.File(name);
        ASSERT_TRUE(std::filesystem::exists(path)) << name << " was not written";
        bytes += std::filesystem::file_size(path);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".gif") {
            const std::optional<GifFile> gif = ReadGif(path);
            ASSERT_TRUE(gif) << name << " is no GIF";
            EXPECT_GT(gif->frame_count, 1) << name;
        } else {
            EXPECT_TRUE(ReadPng(path)) << name << " is no PNG";
        }
    }
    EXPECT_LT(bytes, kMostGalleryBytes) << "the gallery's size in bytes";
    EXPECT_EQ(PicturesIn(std::string(TOVREL_SOURCE_DIR) + "/docs"), shown)
        << "committed in docs/ against shown";
}

}  // namespace
