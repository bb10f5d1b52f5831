/*
 * Reads the JSON file a build left in its folder into a recipe, then makes the recipe into the
 * argument lists of one compile and one link. Only the reading can fail; the two command makers
 * rearrange words already split and touch no file. The object CompileCommand writes is the one to
 * name to LinkCommand.
 */
#include "grade/isolation/build_recipe.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "grade/isolation/shell_words.h"
#include "snap/command_line/quoted_text.h"

namespace {

constexpr const char* kRecipeFile = "tovrel-grade-build.json";

}  // namespace

std::optional<BuildRecipe> ReadBuildRecipe(const std::string& build_folder, std::string* reason) {
    const std::string path = build_folder + "/" + kRecipeFile;
    std::ifstream file(path);
    if (!file) {
        *reason = "no build of Tovrel in " + QuotedInput(build_folder) + " (" + QuotedInput(kRecipeFile) +
                  " is missing)";
        return std::nullopt;
    }
    // A syntax error, a missing key and a value of the wrong type all throw the exception caught
    // below, so a half-filled recipe is never returned.
    try {
        const nlohmann::json json = nlohmann::json::parse(file);
        BuildRecipe recipe;
        recipe.compiler = json.at("compiler").get<std::string>();
        recipe.compile_flags = ShellWords(json.at("compile_flags").get<std::string>());
        recipe.link_words = ShellWords(json.at("link_line").get<std::string>());
        recipe.link_directory = json.at("link_directory").get<std::string>();
        recipe.source_directory = json.at("source_directory").get<std::string>();
        recipe.binary_directory = json.at("binary_directory").get<std::string>();
        recipe.snap = json.at("snap").get<std::string>();
        return recipe;
    } catch (const nlohmann::json::exception& error) {
        *reason = QuotedInput(path) + ": " + error.what();
        return std::nullopt;
    }
}

std::vector<std::string> CompileCommand(const BuildRecipe& recipe, const std::string& source,
                                        const std::string& object) {
    std::vector<std::string> command{recipe.compiler};
    // A build made with warnings as errors keeps its warnings for the learner, never its errors: a
    // learner's unused helper is a warning to read, not a file that does not compile.
    for (const std::string& flag : recipe.compile_flags) {
        // rfind from position 0 matches at the start only: -Werror=shadow is dropped,
        // -Wno-error=shadow stays.
        if (flag != "-Werror" && flag.rfind("-Werror=", 0) != 0) command.push_back(flag);
    }
    command.insert(command.end(), {"-c", source, "-o", object});
    return command;
}

std::vector<std::string> LinkCommand(const BuildRecipe& recipe, const std::string& object,
                                     const std::string& program) {
    std::vector<std::string> command;
    for (std::size_t index = 0; index < recipe.link_words.size(); ++index) {
        // The word after -o is replaced and the learner's object put in behind it: {c++, -o, old,
        // rest.a} becomes {c++, -o, program, object, rest.a}. The object thus comes before the
        // libraries that followed, which a linker searches for what is still undefined.
        if (recipe.link_words[index] == "-o" && index + 1 < recipe.link_words.size()) {
            command.insert(command.end(), {"-o", program, object});
            ++index;
        } else {
            command.push_back(recipe.link_words[index]);
        }
    }
    return command;
}
