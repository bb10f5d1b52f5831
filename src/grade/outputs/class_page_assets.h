// The class page's own files (class_page.html, .css, .js), embedded into the grader when it is built,
// each with the SHA-256 digest that the page's Content-Security-Policy names.
#pragma once

#include "snap/page/assets.h"

extern const PageAsset kClassPageMarkup;
extern const PageAsset kClassPageStyle;
extern const PageAsset kClassPageScript;
