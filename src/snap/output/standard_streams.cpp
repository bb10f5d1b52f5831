/*
 * Gives the tool a standard output whose failures can be asked for, and fills any gap among
 * descriptors 0 to 2. OpenMissingStandardDescriptors has to run before other files are opened, or
 * one of them could get number 1 and receive the report text. Text sent to StandardOutput goes
 * straight to the descriptor, and the first failure stays in the buffer for StandardOutputFailure.
 */
#include "snap/output/standard_streams.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>

namespace {

constexpr char kClosedAtStart[] = "it was closed when tovrel-snap started";

bool standard_output_was_closed = false;

// Writes through to descriptor 1 and keeps the reason of the first write that fails; what follows it is
// dropped, as it could arrive only out of order.
class CheckedOutputBuffer : public std::streambuf {
public:
    std::optional<std::string> failure;

protected:
    // A return below count makes the ostream set badbit.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (failure) return 0;
        if (standard_output_was_closed) {
            failure = kClosedAtStart;
            return 0;
        }
        std::streamsize done = 0;
        while (done < count) {
            const ssize_t written = write(STDOUT_FILENO, text + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                failure = written < 0 ? std::strerror(errno) : "nothing could be written";
                return done;
            }
            done += written;
        }
        return done;
    }

    // The buffer sets up no put area, so single characters arrive here. An eof argument carries
    // nothing to write and counts as success.
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
    }
};

CheckedOutputBuffer& OutputBuffer() {
    static CheckedOutputBuffer buffer;
    return buffer;
}

}  // namespace

void OpenMissingStandardDescriptors() {
    // Ascending order matters: open returns the lowest free number.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, which is this one since those below it are open.
        if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) != descriptor) continue;
        // /dev/null would accept the text and lose it silently, so xsputn fails by this flag
        // instead.
        if (descriptor == STDOUT_FILENO) standard_output_was_closed = true;
    }
}

std::ostream& StandardOutput() {
    static std::ostream stream(&OutputBuffer());
    return stream;
}

std::optional<std::string> StandardOutputFailure() {
    // The stream can be in a failed state without any failed write.
    if (!OutputBuffer().failure && !StandardOutput()) return std::string("it refused the text");
    return OutputBuffer().failure;
}

std::size_t StandardOutputColumns() {
    constexpr std::size_t kNoTerminalColumns = 80;
    winsize size{};
    if (isatty(STDOUT_FILENO) == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return kNoTerminalColumns;
    return size.ws_col;
}

// After a closed start, descriptor 1 is /dev/null, and the path "/dev/null" would wrongly match
// it.
bool NamesStandardOutput(const std::string& path) {
    struct stat named {};
    struct stat output {};
    return !standard_output_was_closed && stat(path.c_str(), &named) == 0 &&
           fstat(STDOUT_FILENO, &output) == 0 && named.st_dev == output.st_dev &&
           named.st_ino == output.st_ino;
}
