/*
 * Lays out the help text by overriding parts of CLI11's formatter. make_help puts the pieces
 * together, and the base class's make_groups comes back to make_option_opts and make_option_desc
 * for each option it lists. Both kinds of description go through Wrapped, the program's at full
 * width and an option's at what the name column leaves.
 */
#include "snap/command_line/help_format.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Descriptions never get narrower than this, however narrow the terminal.
constexpr std::size_t kNarrowestDescription = 30;

// "--a", "--a or --b", "--a, --b or --c".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

std::string Wrapped(const std::string& text, std::size_t width) {
    std::string result;
    std::istringstream lines(text);
    std::string line;
    bool first_line = true;
    while (std::getline(lines, line)) {
        if (!first_line) result += '\n';
        first_line = false;
        std::istringstream words(line);
        std::string word;
        std::size_t used = 0;
        while (words >> word) {
            // The 1 counts the blank between words: at width 10, "hello" and "four" share a line
            // (5 + 1 + 4), while "hello" and "world" need 11 and are split. With used at 0 nothing
            // is broken, so an overlong word adds no empty line before it.
            if (used > 0 && used + 1 + word.size() > width) {
                result += '\n';
                used = 0;
            } else if (used > 0) {
                result += ' ';
                ++used;
            }
            result += word;
            used += word.size();
        }
    }
    return result;
}

HelpFormatter::HelpFormatter(std::size_t width, std::size_t name_column) : width_(width) {
    column_width(name_column);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    return make_usage(app, std::move(name)) + "\n" + make_description(app) + make_positionals(app) +
           make_groups(app, mode) + make_footer(app);
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = app->get_description();
    return description.empty() ? std::string() : Wrapped(description, width_) + "\n";
}

// The option's value as the help names it (FILE.png, N), or CLI11's type for a positional; nothing more.
std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    if (!option->get_option_text().empty()) return " " + option->get_option_text();
    // A type size of 0 marks a flag, which takes no value to show.
    if (option->get_type_size() == 0) return "";
    std::string text = option->get_type_name().empty() ? "" : " " + get_label(option->get_type_name());
    if (option->get_required()) text += " " + get_label("REQUIRED");
    return text;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
    std::string description = option->get_description();
    std::vector<std::string> excluded;
    // CLI11 records an exclusion on both options, so each one's help names the other, whichever
    // side declared it.
    for (const CLI::Option* other : option->get_excludes()) excluded.push_back(other->get_name());
    std::sort(excluded.begin(), excluded.end());  // The set is ordered by address: sorted, it repeats.
    if (!excluded.empty()) description += ". Not with " + Listed(excluded);
    const std::size_t column = get_column_width();
    // With names in 22 columns, a width of 80 leaves 58 for the description; a width of 40 would
    // leave 18, so 30 is used and the lines run past the width. Comparing before subtracting also
    // keeps the unsigned difference from wrapping round.
    const std::size_t room =
        width_ > column + kNarrowestDescription ? width_ - column : kNarrowestDescription;
    return Wrapped(description, room);
}
