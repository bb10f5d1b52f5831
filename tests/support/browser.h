// Pages opened in Debian's chromium, headless and offline, as a reader would open them: every request
// goes to a proxy that refuses it, and the network log shows any the page would make. Needs no X
// server: WebGL draws with SwiftShader.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "frame.h"
#include "snap_helpers.h"

struct BrowserWindow {
    int width = 1400;
    int height = 1600;
};

// How a page is opened and what is kept of it.
struct BrowserOptions {
    // Laid out at one device pixel a CSS pixel without scroll bars; none: chromium's own window.
    std::optional<BrowserWindow> window = BrowserWindow{};
    bool dom = true;         // The DOM once the scripts have run.
    bool screenshot = true;  // A picture of the window.
    bool net_log = true;     // Every request chromium made, in its net log.
};

struct BrowserRun {
    SnapResult result;    // Its out is the page's DOM once its scripts have run, if asked for.
    Frame screenshot;     // Rows from the bottom, as Frame keeps them; empty unless asked for.
    std::string net_log;  // JSON; empty unless asked for.
};

// Opens `url` in `chromium` (a path) as `options` say, its profile and files in `folder`.
BrowserRun OpenInBrowser(const std::string& chromium, const std::string& url, const TemporaryFolder& folder,
                         const BrowserOptions& options = {});

// The lines of chromium's log that come from the page: console messages, script errors and policy
// refusals among them.
std::vector<std::string> ConsoleLines(const std::string& log);

// Requests the page started: chromium's own (updates, time) carry no origin; a page's carries its.
std::vector<std::string> PageRequests(const nlohmann::json& net_log);

// The numbers of a text such as "12 40 800 600".
std::vector<int> Numbers(const std::string& text);

// Some pixel of the block around (x, y), from the screenshot's top left, `reach` pixels each way
// (3 x 3 by default), passes the test.
template <typename Test>
bool NearPixel(const Frame& frame, int x, int y, const Test& test, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int row = frame.height - 1 - (y + dy);
            if (frame.Contains(x + dx, row) && test(frame.At(x + dx, row))) return true;
        }
    }
    return false;
}
