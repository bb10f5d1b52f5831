#include "grade/class/learner_folders.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "grade/class/submission.h"

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

}  // namespace

std::string LearnerFolder(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    std::string usable = name;
    for (char& character : usable) {
        if (!IsUsableLearnerName("a" + std::string(1, character))) character = '_';
    }
    if (usable.empty() || usable.front() == '.') usable.insert(0, "_");
    if (usable.size() > kLongestLearnerFolder) usable.resize(kLongestLearnerFolder);
    if (taken(usable)) {
        usable.insert(0, "_");
        if (usable.size() > kLongestLearnerFolder) usable.resize(kLongestLearnerFolder);
    }
    return usable;
}

bool SameFolder(const std::string& one, const std::string& other) { return Lowered(one) == Lowered(other); }

std::optional<std::pair<std::size_t, std::size_t>> FirstSharedFolder(
    const std::vector<std::string>& folders) {
    std::map<std::string, std::size_t> first_place;
    for (std::size_t place = 0; place < folders.size(); ++place) {
        const auto [known, added] = first_place.emplace(Lowered(folders[place]), place);
        if (!added) return std::make_pair(known->second, place);
    }
    return std::nullopt;
}

bool IsClassOutputName(const std::string& name) {
    const std::string lowered = Lowered(name);
    return std::any_of(std::begin(kClassOutputs), std::end(kClassOutputs),
                       [&](const char* output) { return lowered.rfind(output, 0) == 0; });
}
