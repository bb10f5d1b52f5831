// The report page's own files (page.html, page.css, page.js, view3d.js) and the comparison page's
// (compare_page.html, compare_page.css, compare_page.js, with view3d.js), both with page_shared.js,
// embedded into the tool when it is built, each with the SHA-256 digest of its bytes that the page's
// Content-Security-Policy names.
#pragma once

#include <string_view>

struct PageAsset {
    std::string_view text;
    std::string_view sha256;  // Lower-case hexadecimal.
};

extern const PageAsset kPageSharedScript;
extern const PageAsset kPageMarkup;
extern const PageAsset kPageStyle;
extern const PageAsset kPageScript;
extern const PageAsset kPageViewScript;
extern const PageAsset kComparePageMarkup;
extern const PageAsset kComparePageStyle;
extern const PageAsset kComparePageScript;
