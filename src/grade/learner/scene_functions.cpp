/*
 * Finds where each function of a source file begins and ends, and which scene's function holds a
 * given line. The source is first blanked of everything that is not code, then its braces are
 * matched on a stack. This is a scan of characters and not a C++ parser, so it relies on the
 * blanked copy keeping every position and newline of the source.
 */
#include "grade/learner/scene_functions.h"

#include <cctype>

namespace {

bool IsNameCharacter(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_';
}

// The source with comments, string and character literals and preprocessor lines blanked out, its
// newlines kept, so that braces and names are counted where the compiler sees them.
std::string CodeOnly(std::string_view source) {
    // Characters are overwritten and never removed, so an offset in the copy is the same offset in
    // the source.
    std::string code(source);
    enum class In { kCode, kLineComment, kBlockComment, kString, kCharacter, kDirective };
    In in = In::kCode;
    bool line_start = true;
    for (std::size_t at = 0; at < code.size(); ++at) {
        // Read from the source, since the copy's earlier characters may already be blanks.
        const char here = source[at];
        const char next = at + 1 < source.size() ? source[at + 1] : '\0';
        const bool escaped = at > 0 && source[at - 1] == '\\';
        const auto blank = [&] {
            if (here != '\n') code[at] = ' ';
        };
        switch (in) {
            case In::kCode:
                if (here == '/' && next == '/') {
                    in = In::kLineComment;
                } else if (here == '/' && next == '*') {
                    in = In::kBlockComment;
                    code[at + 1] = ' ';
                    ++at;
                    code[at - 1] = ' ';
                    continue;
                } else if (here == '"') {
                    in = In::kString;
                } else if (here == '\'') {
                    in = In::kCharacter;
                } else if (here == '#' && line_start) {
                    in = In::kDirective;
                } else {
                    break;
                }
                blank();
                break;
            case In::kLineComment:
                if (here == '\n') in = In::kCode;
                blank();
                break;
            case In::kDirective:
                // A backslash before the newline carries the directive on, so a macro's later
                // lines are blanked too.
                if (here == '\n' && !escaped) in = In::kCode;
                blank();
                break;
            case In::kBlockComment:
                if (here == '*' && next == '/') {
                    in = In::kCode;
                    code[at] = ' ';
                    code[at + 1] = ' ';
                    ++at;
                    continue;
                }
                blank();
                break;
            case In::kString:
            case In::kCharacter:
                if (here == (in == In::kString ? '"' : '\'') &&
                    !(escaped && at > 1 && source[at - 2] != '\\'))
                    in = In::kCode;
                blank();
                break;
        }
        if (here == '\n') {
            line_start = true;
        } else if (std::isspace(static_cast<unsigned char>(here)) == 0) {
            // Spaces leave line_start set, so an indented '#' still opens a directive, while one
            // after other text on its line does not.
            line_start = false;
        }
    }
    return code;
}

// The name before the parameter list that ends just before `end` (a ')'): empty when there is none.
std::string NameBeforeParameters(const std::string& code, std::size_t close, std::size_t* name_at) {
    // Walks back from the ')' counting nested pairs, so in "F(int (*g)(int))" the match found is
    // the first '(' and the name is F.
    int depth = 0;
    std::size_t at = close + 1;
    while (at-- > 0) {
        if (code[at] == ')') ++depth;
        if (code[at] == '(' && --depth == 0) break;
    }
    // When the loop runs out of characters, the last at-- wraps around to npos: the parentheses
    // had no match.
    if (at == std::string::npos || depth != 0) return "";
    std::size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])) != 0) --end;
    std::size_t start = end;
    while (start > 0 && IsNameCharacter(code[start - 1])) --start;
    *name_at = start;
    return code.substr(start, end - start);
}

// Lines count from 1, as in the figures' "source" texts; a character that is itself a newline
// belongs to the line it ends.
int LineAt(const std::string& code, std::size_t at) {
    int line = 1;
    for (std::size_t index = 0; index < at; ++index) line += code[index] == '\n' ? 1 : 0;
    return line;
}

}  // namespace

std::vector<FunctionSpan> FunctionSpans(std::string_view source) {
    const std::string code = CodeOnly(source);
    std::vector<FunctionSpan> spans;
    // Braces that open a namespace, an extern "C" block or a function body, outermost first.
    std::vector<bool> opened_function;
    std::optional<FunctionSpan> open;
    for (std::size_t at = 0; at < code.size(); ++at) {
        if (code[at] == '{') {
            const bool inside_function = open.has_value();
            std::size_t before = at;
            while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])) != 0) --before;
            // A body follows its parameters, perhaps after const, noexcept or override.
            std::size_t close = before;
            while (close > 0 && IsNameCharacter(code[close - 1])) --close;
            while (close > 0 && std::isspace(static_cast<unsigned char>(code[close - 1])) != 0) --close;
            // In "F() const {" stepping over the word reaches the ')'. In "namespace a {" it does
            // not, so the position goes back to just before the brace and no name is looked for.
            if (close == 0 || code[close - 1] != ')') close = before;
            std::size_t name_at = 0;
            const std::string name = !inside_function && close > 0 && code[close - 1] == ')'
                                         ? NameBeforeParameters(code, close - 1, &name_at)
                                         : "";
            const bool function = !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) == 0;
            // Every '{' pushes an entry, function or not, so that each '}' pops its own partner.
            opened_function.push_back(function);
            // The span starts at the line of the name, even when the brace stands on a later line;
            // last_line stays 0 until the body closes.
            if (function) open = FunctionSpan{name, LineAt(code, name_at), 0};
        } else if (code[at] == '}' && !opened_function.empty()) {
            const bool closes_function = opened_function.back();
            opened_function.pop_back();
            if (closes_function && open) {
                open->last_line = LineAt(code, at);
                spans.push_back(*open);
                open.reset();
            }
        }
    }
    return spans;
}

std::optional<FunctionSpan> OtherScenesFunction(const std::vector<FunctionSpan>& spans, int test_number,
                                                int line) {
    const std::string own = test_number == 0 ? "Display" : "Display" + std::to_string(test_number);
    for (const FunctionSpan& span : spans) {
        if (line < span.first_line || line > span.last_line || span.name == own) continue;
        const std::string_view name = span.name;
        // Only digits may follow "Display": Display12 is a scene, but DisplayGrid counts as a
        // helper that any slot may call.
        const bool scene =
            name == "Display" || (name.size() > 7 && name.substr(0, 7) == "Display" &&
                                  name.find_first_not_of("0123456789", 7) == std::string_view::npos);
        if (scene) return span;
    }
    return std::nullopt;
}
