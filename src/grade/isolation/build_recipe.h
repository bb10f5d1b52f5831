// How one build of the project compiles its scenes and links tovrel-snap, as that build wrote it
// (tovrel-grade-build.json, by build_recipe.cmake), turned into the two commands a learner costs: one
// compile of their display.cpp, one link of it with every other object of tovrel-snap (tovrel_core's
// library replaced by a copy without the build's display.cpp object).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct BuildRecipe {
    std::string compiler;
    std::vector<std::string> compile_flags;
    std::vector<std::string> link_words;  // The link line of tovrel-snap, run from link_directory.
    std::string link_directory;
    std::string source_directory;  // The source tree whose src/ the scenes include from.
    std::string binary_directory;
    std::string snap;  // That build's own tovrel-snap, which draws reference scenes.
};

// The recipe in build_folder, or nothing with the reason in *reason.
std::optional<BuildRecipe> ReadBuildRecipe(const std::string& build_folder, std::string* reason);

// Compiles `source` to `object` as the build compiles src/scenes/display.cpp.
std::vector<std::string> CompileCommand(const BuildRecipe& recipe, const std::string& source,
                                        const std::string& object);

// Links `object` with the rest of tovrel-snap into `program`: the recipe's libraries hold no scenes,
// so that a learner's object that lacks one does not link.
std::vector<std::string> LinkCommand(const BuildRecipe& recipe, const std::string& object,
                                     const std::string& program);
