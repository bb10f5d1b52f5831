/*
 * Builds the pieces of a page that must match what a browser parses: data URLs, JSON within a
 * script element and the policy's digests.
 */
#include "snap/page/page_parts.h"

#include <nlohmann/json.hpp>

#include "snap/page/base64.h"

std::string DataUrl(const std::vector<std::uint8_t>& png) { return "data:image/png;base64," + Base64(png); }

std::string ScriptSafe(const nlohmann::ordered_json& value) {
    // The replace handler matters: by default dump throws on invalid UTF-8.
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string safe;
    safe.reserve(text.size());
    // In JSON "<" can occur only inside strings, where the escape reads back as the same
    // character.
    for (const char c : text) safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return safe;
}

std::string ContentPolicy(const PageAsset& style, std::initializer_list<const PageAsset*> scripts) {
    const auto hash = [](const PageAsset& asset) { return "'sha256-" + HexToBase64(asset.sha256) + "'"; };
    std::string policy = "default-src 'none'; img-src data:; style-src " + hash(style) + "; script-src";
    for (const PageAsset* script : scripts) policy += " " + hash(*script);
    return policy + "; base-uri 'none'; form-action 'none'";
}
