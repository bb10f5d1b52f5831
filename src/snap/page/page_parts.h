// What every page of the tools is made of alike: pictures as data: addresses, JSON embedded in a
// script element, and the Content-Security-Policy that lets exactly the page's own style and scripts
// run, and nothing be loaded.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "snap/page/assets.h"

std::string DataUrl(const std::vector<std::uint8_t>& png);

// JSON inside <script type="application/json">: no "<" appears, or "</script" could end the block; bytes
// that are not UTF-8 each become U+FFFD.
std::string ScriptSafe(const nlohmann::ordered_json& value);

// The policy of a page whose style is `style` and whose scripts are `scripts`, named by their digests.
std::string ContentPolicy(const PageAsset& style, std::initializer_list<const PageAsset*> scripts);
