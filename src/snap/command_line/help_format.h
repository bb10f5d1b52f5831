// The layout of tovrel-snap --help: the usage line first, then the description and each option's own,
// wrapped to the width it is given (the terminal's); what an option cannot be given with is said at the
// end of its description, never beside its name. Pure text, as the rest of the command line.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

// The text broken at blanks into lines of at most `width` characters; a word longer than that stands on
// a line of its own, and the text's own line breaks stay.
std::string Wrapped(const std::string& text, std::size_t width);

class HelpFormatter : public CLI::Formatter {
public:
    // `width`: the whole line's; `name_column`: where descriptions start after an option's name.
    HelpFormatter(std::size_t width, std::size_t name_column);

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_option_desc(const CLI::Option* option) const override;

private:
    std::size_t width_;
};
