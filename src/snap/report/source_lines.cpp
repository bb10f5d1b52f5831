#include "snap/report/source_lines.h"

#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <string_view>

namespace {

// Only the program's own sections: no separate debug files and no debuginfod server, which a
// stripped build would otherwise send to the network for every library.
int NoSeparateDebugInformation(Dwfl_Module* /*module*/, void** /*userdata*/, const char* /*module_name*/,
                               Dwarf_Addr /*base*/, const char* /*file_name*/, const char* /*debuglink*/,
                               GElf_Word /*debuglink_crc*/, char** /*debuginfo_file_name*/) {
    return -1;
}

const Dwfl_Callbacks kCallbacks = {dwfl_linux_proc_find_elf, NoSeparateDebugInformation, nullptr, nullptr};

// The path relative to the repository the program was built from; others as they are.
std::string RelativeToRepository(std::string_view path) {
    constexpr std::string_view kRepository = TOVREL_SOURCE_DIR "/";
    if (path.substr(0, kRepository.size()) == kRepository) path.remove_prefix(kRepository.size());
    return std::string(path);
}

}  // namespace

struct SourceLines::Session {
    Dwfl* dwfl = nullptr;

    Session() {
        dwfl = dwfl_begin(&kCallbacks);
        if (dwfl == nullptr) return;
        dwfl_report_begin(dwfl);
        if (dwfl_linux_proc_report(dwfl, getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
            dwfl_end(dwfl);
            dwfl = nullptr;
        }
    }
    ~Session() {
        if (dwfl != nullptr) dwfl_end(dwfl);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

SourceLines::SourceLines() = default;
SourceLines::~SourceLines() = default;

std::optional<std::string> SourceLines::At(std::uintptr_t address) {
    if (address == 0) return std::nullopt;
    const auto known = resolved_.find(address);
    if (known != resolved_.end()) return known->second;
    if (!session_) session_ = std::make_unique<Session>();
    std::optional<std::string> source;
    Dwfl_Module* module = session_->dwfl == nullptr ? nullptr : dwfl_addrmodule(session_->dwfl, address);
    Dwarf_Addr bias = 0;
    if (module == nullptr || dwfl_module_getdwarf(module, &bias) == nullptr) {
        line_information_ = false;
    } else if (Dwfl_Line* line = dwfl_module_getsrc(module, address); line != nullptr) {
        int number = 0;
        const char* file = dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr);
        if (file != nullptr && number > 0) source = RelativeToRepository(file) + ":" + std::to_string(number);
    }
    resolved_.emplace(address, source);
    return source;
}
