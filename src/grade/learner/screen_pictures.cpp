#include "grade/learner/screen_pictures.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <fstream>
#include <utility>
#include <vector>

#include "snap/command_line/quoted_text.h"
#include "snap/image/png_writer.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/scene_run/frame_hand_over.h"
#include "tovrel.h"

namespace {

constexpr std::size_t kWritingAtOnce = 4;  // Pictures being encoded beside the run.

bool MakeFolder(const std::string& path, mode_t mode, int user) {
    if (mkdir(path.c_str(), mode) != 0) return false;
    if (user < 0) return true;
    return chown(path.c_str(), static_cast<uid_t>(user), static_cast<gid_t>(user)) == 0;
}

// A fifo the learner's run opens at its end, held open here at both ends, so that neither side's
// open waits and a write never finds it without a reader.
int MakeFifo(const std::string& path, int user) {
    if (mkfifo(path.c_str(), 0600) != 0) return -1;
    if (user >= 0 && chown(path.c_str(), static_cast<uid_t>(user), static_cast<gid_t>(user)) != 0) return -1;
    return open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
}

// The picture as tovrel-snap --pictures writes it: the same pixels make the same bytes, so a frame
// that agrees with the reference's, or with the run's own file, is told apart without decoding.
void WritePicture(const std::string& path, const Image& picture) {
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) std::remove(path.c_str());  // A file cut short is no picture of the frame.
}

}  // namespace

ScreenPictures::ScreenPictures(std::string folder, std::string hand_over, int user, FrameRange frames)
    : folder_(std::move(folder)), hand_over_(std::move(hand_over)), user_(user), frames_(frames) {
    cookie_ = hand_over_ + "/display-cookie";
    pictures_ = folder_ + "/pictures";
}

ScreenPictures::~ScreenPictures() {
    End();
    if (frames_fifo_ >= 0) close(frames_fifo_);
    if (answers_fifo_ >= 0) close(answers_fifo_);
    for (const int end : wake_) {
        if (end >= 0) close(end);
    }
}

std::optional<std::string> ScreenPictures::Begin() {
    const std::string server_folder = folder_ + "/server";
    if (!MakeFolder(server_folder, 0700, user_) || !MakeFolder(pictures_, 0700, -1) ||
        !MakeFolder(hand_over_, 0700, user_)) {
        return "cannot make the folders of the grader's display server in " + QuotedInput(folder_);
    }
    std::string reason;
    server_ = ScreenServer::Start(server_folder, user_, cookie_, &reason);
    if (!server_) return reason;
    frames_fifo_ = MakeFifo(hand_over_ + "/" + kHandOverFrames, user_);
    answers_fifo_ = MakeFifo(hand_over_ + "/" + kHandOverAnswers, user_);
    if (frames_fifo_ < 0 || answers_fifo_ < 0)
        return "cannot make the hand-over fifos in " + QuotedInput(hand_over_);
    if (pipe2(wake_, O_CLOEXEC) != 0) return std::string("cannot make a pipe to end the hand-over");
    answering_ = std::thread([this] { Answer(); });
    return std::nullopt;
}

void ScreenPictures::End() {
    ending_ = true;
    if (!answering_.joinable()) return;
    const char wake = 0;
    const ssize_t ignored = write(wake_[1], &wake, 1);  // The answering waits for nothing but this.
    static_cast<void>(ignored);
    answering_.join();
    // A frame never handed over is what the screen showed of it: nothing, its black background.
    Image nothing;
    nothing.width = window_width;
    nothing.height = window_height;
    nothing.rgb.assign(static_cast<std::size_t>(window_width) * static_cast<std::size_t>(window_height) * 3,
                       0);
    for (int index = taken_; index < frames_.Count(); ++index) {
        try {
            WritePicture(pictures_ + "/" + std::to_string(frames_.At(index)) + ".png", nothing);
        } catch (const std::exception&) {
            return;  // Without its picture, a frame differs everywhere all the same.
        }
    }
}

void ScreenPictures::Answer() {
    while (!ending_) {
        pollfd ready[2] = {{frames_fifo_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) <= 0 || (ready[0].revents & POLLIN) == 0) continue;
        char said[512];
        const ssize_t got = read(frames_fifo_, said, sizeof said);
        if (got <= 0) continue;
        // Only the count of lines is read: what a line says is the learner's to choose.
        for (ssize_t at = 0; at < got && !ending_; ++at) {
            if (said[at] != '\n') continue;
            std::optional<Image> picture;
            const int index = taken_;
            if (index < frames_.Count()) {
                picture = server_->Grab(kWindowLeft, kWindowTop, window_width, window_height);
                ++taken_;
            }
            const char answer = '\n';
            const ssize_t ignored = write(answers_fifo_, &answer, 1);  // A full fifo: the run reads none.
            static_cast<void>(ignored);
            if (!picture) continue;
            // Encoding costs more than the grab: it runs beside the next frames, a few at a time.
            if (writing_.size() >= kWritingAtOnce) FinishWriting(1);
            writing_.push_back(std::async(
                std::launch::async, [path = pictures_ + "/" + std::to_string(frames_.At(index)) + ".png",
                                     taken = std::move(*picture)] {
                    try {
                        WritePicture(path, taken);
                    } catch (const std::exception&) {
                        // A frame without its picture differs everywhere.
                    }
                }));
        }
    }
    FinishWriting(writing_.size());
}

void ScreenPictures::FinishWriting(std::size_t count) {
    for (; count > 0 && !writing_.empty(); --count) {
        writing_.front().wait();
        writing_.pop_front();
    }
}
