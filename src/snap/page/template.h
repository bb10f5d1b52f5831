// A small logic-less template language over JSON, so that the page's markup stays in page.html:
// {{name}} is the value as HTML-escaped text, {{{name}}} the value as it is, {{#name}}...{{/name}}
// repeats its part for each element of an array (or once for an object or true), with the element's
// fields in scope, and {{^name}}...{{/name}} writes its part when the value is missing, false, null
// or empty. Names are looked up from the innermost scope outwards; "." is the scope itself.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

std::string RenderTemplate(std::string_view text, const nlohmann::ordered_json& context);

// Text made safe for HTML content and attribute values.
std::string EscapeHtml(std::string_view text);
