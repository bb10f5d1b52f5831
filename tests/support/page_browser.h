// Debian's chromium, headless and offline, driven through the DevTools protocol on a pipe: a test
// opens a page, moves the mouse, turns the wheel and presses keys as a person would (real input
// events, not script calls), reads what the page shows and takes screenshots of it. Every message
// the page's console gets and every script error is kept for the test to look at.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "frame.h"

struct PagePoint {
    double x = 0;
    double y = 0;
};

class PageBrowser {
public:
    // Starts chromium with its profile in `folder`, showing pages in a 1400 x 1600 viewport.
    PageBrowser(const std::string& chromium, const std::string& folder);
    ~PageBrowser();
    PageBrowser(const PageBrowser&) = delete;
    PageBrowser& operator=(const PageBrowser&) = delete;

    // Lays pages out in a viewport of this size from now on, as a window of that size would.
    void SetViewport(int width, int height);
    // Opens the address in the tab and waits until `ready` (a script expression) holds.
    void Open(const std::string& url, const std::string& ready);
    // The value of a script expression in the page (a promise is waited for).
    nlohmann::json Evaluate(const std::string& expression);
    // Waits, while chromium makes progress, until the expression holds, looking once every frame the
    // page draws; false if chromium stalled or the page drew 3000 frames without it.
    bool WaitUntil(const std::string& expression);

    void Click(PagePoint at);
    void Drag(PagePoint from, PagePoint to);
    void Wheel(PagePoint at, double delta_y);
    // A key pressed and released while the focus is where the page has it: "End", "Home", "ArrowRight".
    void Press(const std::string& key);

    // The viewport as it is shown, rows from the bottom as a Frame holds them.
    Frame Screenshot();
    // Console messages ("console error: ..."), script errors and log entries the page caused.
    const std::vector<std::string>& Console() const { return console_; }

private:
    nlohmann::json Command(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
                           bool in_page = true);
    nlohmann::json NextMessage();
    void Note(const nlohmann::json& event);
    void Mouse(const std::string& type, PagePoint at, const std::string& button, int buttons);

    std::string folder_;
    pid_t pid_ = -1;
    int to_browser_ = -1;
    int from_browser_ = -1;
    std::string received_;
    int next_id_ = 0;
    std::string session_;
    std::vector<std::string> console_;
    int screenshots_ = 0;
};
