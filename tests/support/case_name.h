// Names parameterised tests after the readable name that leads each row of a case table, and prints
// a row as that name.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const {
        return row.param.name;
    }
};

// Names a test over scene numbers "Scene8", "Scene9", ...
struct SceneNumberName {
    std::string operator()(const testing::TestParamInfo<int>& row) const {
        return "Scene" + std::to_string(row.param);
    }
};

// Prints a case-table row as its name instead of its bytes.
#define TOVREL_PRINT_CASE_AS_NAME(Case) \
    [[maybe_unused]] void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }
