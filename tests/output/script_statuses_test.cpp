// The exit statuses scripts/lib.sh names, read by bash itself, against src/exit_status.h, and
// scripts/run telling tovrel-snap's statuses apart by those names only. Catches a status changed in one
// place and not the other, a name in lib.sh the tools do not have, and a bare number back in the script.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "exit_status.h"

namespace {

const std::map<std::string, int> kScriptStatuses = {
    {"snap_found_fault_status", kFoundFaultStatus},
};

std::string SourceFile(const std::string& path) {
    std::ifstream file(std::string(TOVREL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The variable's value once bash has sourced lib.sh.
std::string SourcedValue(const std::string& variable) {
    const std::string command = "bash -c 'source \"$0\" && printf %s \"$" + variable + "\"' '" +
                                TOVREL_SOURCE_DIR + "/scripts/lib.sh'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string value;
    char block[256];
    for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) value.append(block, got);
    pclose(pipe);
    return value;
}

TEST(ScriptStatusesTest, LibShNamesTheToolsStatuses) {
    const std::string lib = SourceFile("scripts/lib.sh");
    const std::regex assignment(R"(^(\w+_status)=)", std::regex::multiline);
    int named = 0;
    for (auto match = std::sregex_iterator(lib.begin(), lib.end(), assignment);
         match != std::sregex_iterator(); ++match) {
        const std::string variable = (*match)[1];
        ++named;
        const auto status = kScriptStatuses.find(variable);
        if (status == kScriptStatuses.end()) {
            ADD_FAILURE() << "scripts/lib.sh names " << variable << ", which exit_status.h does not";
            continue;
        }
        EXPECT_EQ(SourcedValue(variable), std::to_string(status->second)) << variable;
    }
    EXPECT_EQ(named, static_cast<int>(kScriptStatuses.size()));
}

TEST(ScriptStatusesTest, RunComparesStatusesByName) {
    const std::string run = SourceFile("scripts/run");
    ASSERT_NE(run.find("$snap_found_fault_status"), std::string::npos);
    const std::regex bare(R"(\$status"? -(eq|ne) [1-9])");
    EXPECT_FALSE(std::regex_search(run, bare)) << "scripts/run tests a status by its number";
}

}  // namespace
