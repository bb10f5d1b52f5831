/*
 * Fills a text with values from a JSON context. Render copies plain text to the output and handles
 * each tag as it meets it: a name in double braces is escaped, one in triple braces is copied raw,
 * and # and ^ open sections that it renders by calling itself on the text between the tags. Scopes
 * is the stack of values those sections have entered, innermost last. It holds bare pointers into
 * the context, which must therefore stay alive and unchanged during rendering.
 */
#include "snap/page/template.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Scopes = std::vector<const Json*>;

// The characters that could end a text or an attribute value, as HTML spells them.
struct Entity {
    char character;
    const char* text;
};
constexpr Entity kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};

const Json* Lookup(const Scopes& scopes, std::string_view name) {
    // Lets a section over an array of plain strings print the element itself.
    if (name == ".") return scopes.back();
    // Inner names hide outer ones: within an array's element its own keys are found first, then
    // those of the enclosing context. Scopes that are not objects are passed over.
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        if (!(*scope)->is_object()) continue;
        const auto found = (*scope)->find(std::string(name));
        // A key that holds null still ends the search, so it hides an outer value of the same
        // name.
        if (found != (*scope)->end()) return &*found;
    }
    return nullptr;
}

bool IsEmpty(const Json* value) {
    // The number 0 and an empty object do not count as empty, so a section on either is rendered.
    return value == nullptr || value->is_null() || (value->is_boolean() && !value->get<bool>()) ||
           (value->is_array() && value->empty()) || (value->is_string() && value->get<std::string>().empty());
}

std::string AsText(const Json* value) {
    if (value == nullptr || value->is_null()) return "";
    if (value->is_string()) return value->get<std::string>();
    // Numbers and booleans print as JSON writes them, such as 3 or true.
    return value->dump();
}

// Where the section opened by the tag ending at `from` closes: the offset of its {{/name}}.
std::size_t SectionEnd(std::string_view text, std::size_t from, std::string_view name) {
    int depth = 1;
    for (std::size_t at = text.find("{{", from); at != std::string_view::npos; at = text.find("{{", at + 2)) {
        const std::size_t close = text.find("}}", at);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(at + 2, close - at - 2);
        // Only sections of the same name are counted, so an inner section of that name does not
        // end the outer one early.
        if ((tag[0] == '#' || tag[0] == '^') && tag.substr(1) == name) ++depth;
        if (tag[0] == '/' && tag.substr(1) == name && --depth == 0) return at;
    }
    throw std::logic_error("template section {{#" + std::string(name) + "}} is not closed");
}

void Render(std::string_view text, Scopes& scopes, std::string& out) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("{{", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, open - at));
        const bool raw = text.compare(open, 3, "{{{") == 0;
        const std::size_t close = text.find(raw ? "}}}" : "}}", open);
        if (close == std::string_view::npos) throw std::logic_error("template tag is not closed");
        // For "{{{a}}}" at offset 0 the closing braces start at 4, so the name has 4 - 0 - 3 = 1
        // character and the text goes on at 7.
        const std::string_view tag = text.substr(open + (raw ? 3 : 2), close - open - (raw ? 3 : 2));
        const std::size_t after = close + (raw ? 3 : 2);
        if (raw) {
            // Values are appended and not scanned again, so braces inside a value stay plain text.
            // Nothing is escaped here: the value must already suit its place in the page.
            out += AsText(Lookup(scopes, tag));
            at = after;
        } else if (tag[0] == '#' || tag[0] == '^') {
            const std::string_view name = tag.substr(1);
            const std::size_t end = SectionEnd(text, after, name);
            const std::string_view inner = text.substr(after, end - after);
            const Json* value = Lookup(scopes, name);
            if (tag[0] == '^') {
                if (IsEmpty(value)) Render(inner, scopes, out);
            } else if (value != nullptr && value->is_array()) {
                // Each element becomes the innermost scope for one rendering; an empty array
                // renders nothing.
                for (const Json& element : *value) {
                    scopes.push_back(&element);
                    Render(inner, scopes, out);
                    scopes.pop_back();
                }
            } else if (!IsEmpty(value)) {
                scopes.push_back(value);
                Render(inner, scopes, out);
                scopes.pop_back();
            }
            // SectionEnd gives the start of the closing tag, so its own braces still have to be
            // skipped.
            at = text.find("}}", end) + 2;
        } else {
            out += EscapeHtml(AsText(Lookup(scopes, tag)));
            at = after;
        }
    }
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Each input character is replaced once, so the "&" of an inserted entity is not escaped
        // again: "<&" becomes "&lt;&amp;".
        const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                         [c](const Entity& candidate) { return candidate.character == c; });
        if (entity == std::end(kEntities)) {
            escaped += c;
        } else {
            escaped += entity->text;
        }
    }
    return escaped;
}

std::string RenderTemplate(std::string_view text, const Json& context) {
    Scopes scopes{&context};
    std::string out;
    Render(text, scopes, out);
    return out;
}
