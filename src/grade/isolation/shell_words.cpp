/*
 * Splits a line in one pass, where `in_word` tells an empty word from no word: "" gives an empty
 * word, a run of blanks none.
 */
#include "grade/isolation/shell_words.h"

std::vector<std::string> ShellWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (std::size_t index = 0; index < line.size(); ++index) {
        const char character = line[index];
        // Holds inside quotes too; a backslash that ends the line is kept as itself.
        if (character == '\\' && index + 1 < line.size()) {
            word += line[++index];
            in_word = true;
        } else if (character == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && (character == ' ' || character == '\t' || character == '\n')) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += character;
            in_word = true;
        }
    }
    // The last word has no blank after it, and an unclosed quote also ends here.
    if (in_word) words.push_back(word);
    return words;
}
