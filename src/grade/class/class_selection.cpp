#include "grade/class/class_selection.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace {

constexpr long long kLargestList = 16LL << 20;

}  // namespace

std::optional<std::string> ReadClassList(GradeSettings& settings) {
    if (!settings.list_file.empty()) {
        struct stat status {};
        std::ifstream list(settings.list_file);
        if (!list || stat(settings.list_file.c_str(), &status) != 0)
            return "--list " + settings.list_file + ": cannot read it";
        if (status.st_size > kLargestList) return "--list " + settings.list_file + ": larger than 16 MiB";
        std::string line;
        while (std::getline(list, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) settings.submissions.push_back(line);
        }
    }
    std::sort(settings.submissions.begin(), settings.submissions.end());
    return std::nullopt;
}

bool KeepIndexed(std::vector<Submission>& submissions, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= submissions.size()) return false;
    const Submission kept = submissions[static_cast<std::size_t>(index)];
    submissions.assign(1, kept);
    return true;
}

std::string PastTheEndLine(int index, std::size_t class_size) {
    return "--index " + std::to_string(index) + ": the class has " + std::to_string(class_size) +
           (class_size == 1 ? " submission" : " submissions") + ", numbered from 0: nothing to grade";
}
