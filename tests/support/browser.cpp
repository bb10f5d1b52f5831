/*
 * Runs chromium once on a page and picks apart what it leaves behind. OpenInBrowser builds the
 * command line from the options, runs it, then loads the screenshot and net log from the caller's
 * folder. ConsoleLines and PageRequests filter log text and a parsed net log, and Numbers reads
 * integers out of text.
 */
#include "browser.h"

#include <optional>
#include <sstream>

#include "page_text.h"

BrowserRun OpenInBrowser(const std::string& chromium, const std::string& url, const TemporaryFolder& folder,
                         const BrowserOptions& options) {
    const std::string shot = folder.File("screenshot.png");
    const std::string net_log = folder.File("net-log.json");
    std::vector<std::string> arguments = {"--headless",
                                          "--no-sandbox",
                                          "--use-angle=swiftshader",
                                          "--enable-unsafe-swiftshader",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--user-data-dir=" + folder.File("profile"),
                                          "--proxy-server=127.0.0.1:9"};
    if (options.net_log)
        arguments.insert(arguments.end(), {"--log-net-log=" + net_log, "--net-log-capture-mode=Everything"});
    // Sends chromium's log to stderr, so that console messages are in the run's output for
    // ConsoleLines to find.
    arguments.insert(arguments.end(), {"--enable-logging=stderr", "--v=0"});
    if (options.window) {
        arguments.insert(arguments.end(), {"--window-size=" + std::to_string(options.window->width) + "," +
                                               std::to_string(options.window->height),
                                           "--hide-scrollbars", "--force-device-scale-factor=1"});
    }
    // Lets the page's timers run through up to 5000 virtual milliseconds before the DOM or picture
    // is taken.
    arguments.emplace_back("--virtual-time-budget=5000");
    if (options.screenshot) arguments.push_back("--screenshot=" + shot);
    if (options.dom) arguments.emplace_back("--dump-dom");
    arguments.push_back(url);
    BrowserRun run;
    // Given a $DISPLAY, chromium's WebGL would try to use it.
    run.result = RunProgram(chromium, {arguments, "", {{"DISPLAY", std::nullopt}}});
    // A picture that cannot be read gives an empty frame, not an error here; the run's result
    // tells more.
    if (options.screenshot) run.screenshot = ReadPng(shot).value_or(Frame{});
    if (options.net_log) run.net_log = ReadText(net_log);
    return run;
}

std::vector<std::string> ConsoleLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);) {
        if (line.find(":CONSOLE") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> PageRequests(const nlohmann::json& net_log) {
    std::vector<std::string> urls;
    const nlohmann::json& types = net_log.at("constants").at("logEventTypes");
    // Event types are numbers in the log, so the number is looked up by name in the log's own
    // constants.
    const int start_job = types.at("URL_REQUEST_START_JOB").get<int>();
    for (const nlohmann::json& event : net_log.at("events")) {
        if (event.at("type") != start_job || !event.contains("params")) continue;
        const nlohmann::json& params = event.at("params");
        // A request with no initiator counts as the page's and is kept; only the literal "not an
        // origin" is dropped.
        if (params.contains("url") && params.value("initiator", "") != "not an origin") {
            urls.push_back(params.at("url").get<std::string>());
        }
    }
    return urls;
}

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream words(text);
    // Stops at the first word that is no integer: "12 40 px 7" gives 12 and 40.
    for (int number = 0; words >> number;) numbers.push_back(number);
    return numbers;
}
