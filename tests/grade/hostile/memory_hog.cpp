// Starts CHILDREN processes that each touch MIB mebibytes and hold them together, then ends them and
// exits 0: a learner's run that no bound per process stops, only one on all of them at once.
//   tovrel-memory-hog CHILDREN MIB
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int children = std::atoi(argv[1]);
    const std::size_t bytes = static_cast<std::size_t>(std::atol(argv[2])) << 20;
    int held[2];
    if (pipe(held) != 0) return 2;
    std::vector<pid_t> started;
    for (int child = 0; child < children; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(held[0]);
            char* block = static_cast<char*>(std::malloc(bytes));
            if (block == nullptr) _exit(1);
            std::memset(block, 1, bytes);
            if (write(held[1], "x", 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        started.push_back(pid);
    }
    close(held[1]);
    int touched = 0;
    for (char byte = 0; touched < children && read(held[0], &byte, 1) == 1;) ++touched;
    for (const pid_t pid : started) kill(pid, SIGKILL);
    for (const pid_t pid : started) waitpid(pid, nullptr, 0);
    return touched == children ? 0 : 1;
}
