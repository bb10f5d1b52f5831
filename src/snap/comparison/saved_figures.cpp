#include "snap/comparison/saved_figures.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <string_view>
#include <utility>

#include "snap/command_line/options.h"
#include "snap/output/snap_error.h"
#include "snap/report/report_reading.h"

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
    throw SnapError(kBadInputStatus, path + ": " + what);
}

// Parses the file, handing each frame of a {"frames": [...]} list to on_frame as soon as it is complete
// and dropping it; a single frame report is handed over whole at the end.
void ParseFrames(const std::string& path, const std::function<void(const Json&)>& on_frame) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) Refuse(path, "is a folder, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) Refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    std::string top_key;
    const auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 1 && event == Json::parse_event_t::key) top_key = parsed.get<std::string>();
        if (depth == 2 && event == Json::parse_event_t::object_end && top_key == "frames") {
            on_frame(parsed);
            return false;
        }
        return true;
    };
    Json document;
    try {
        document = Json::parse(file, callback);
    } catch (const Json::exception& error) {
        Refuse(path, JsonParseProblem(error));
    }
    if (file.bad()) Refuse(path, "cannot be read to its end");
    if (!document.is_object()) Refuse(path, "is neither a frame report nor {\"frames\": [...]} of them");
    const auto frames = document.find("frames");
    if (frames == document.end()) {
        on_frame(document);
        return;
    }
    if (!frames->is_array()) Refuse(path, "has a \"frames\" that is not a list");
    if (!frames->empty()) Refuse(path, "has an entry in \"frames\" that is not a frame report");
}

}  // namespace

SavedFigures::SavedFigures(std::string path) : path_(std::move(path)) {
    ParseFrames(path_, [&](const Json& frame) {
        std::string wrong;
        const std::optional<FrameReport> figures = ReportFromJson(frame, &wrong);
        if (!figures) Refuse(path_, wrong);
        if (!frames_.empty() && figures->frame <= frames_.back()) {
            Refuse(path_, "frame " + std::to_string(figures->frame) + " comes after frame " +
                              std::to_string(frames_.back()) + ": the frames must rise");
        }
        frames_.push_back(figures->frame);
    });
    if (frames_.empty()) Refuse(path_, "holds no frames");
}

void SavedFigures::ForEachFrame(const std::function<void(const FrameReport&)>& on_frame) const {
    ParseFrames(path_, [&](const Json& frame) {
        std::string wrong;
        const std::optional<FrameReport> figures = ReportFromJson(frame, &wrong);
        if (!figures) Refuse(path_, wrong);  // Changed since it was checked.
        on_frame(*figures);
    });
}
