/*
 * Parses velkan-host's command line into HostOptions or an error message. Options are matched by
 * the shared long-option parser. The application server starts from the environment, and
 * --app-server overrides it. Options apply in the order given, so a repeated option keeps its last
 * value. Numbers are checked strictly, and giving both --register and --unregister is refused.
 */
#include "windows/host/hostoptions.h"

#include "control/appserver/appserversetting.h"
#include "tools/longoptions/longoptions.h"

#include <charconv>

namespace velkan::windows {

namespace {

enum Option { kAppServer, kParam, kSearch, kTimeout, kPrintRows, kScreenshot, kConnect, kRegister, kUnregister };

// The bool says whether the option takes a value: --timeout takes one, --print-rows does not.
constexpr tools::LongOption kOptions[] = {
    {"app-server", true, kAppServer}, {"param", true, kParam},           {"search", true, kSearch},
    {"timeout", true, kTimeout},      {"print-rows", false, kPrintRows}, {"screenshot", true, kScreenshot},
    {"connect", true, kConnect},      {"register", false, kRegister},    {"unregister", false, kUnregister},
};

// Accepts only a decimal number that fills the whole text and is at least least: with least 1,
// "30" gives 30, while "0", "30s" and "" give nothing.
std::optional<int> Number(const std::string& text, int least)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::variant<HostOptions, std::string> ParseHostOptions(const std::vector<std::string>& args)
{
    auto parsed = tools::ParseLongOptions(args, "", kOptions);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    const tools::ParsedArguments& given = std::get<tools::ParsedArguments>(parsed);
    // Any operand is an error; only the first one is named.
    if (!given.operands.empty()) {
        return "unexpected argument " + given.operands.front();
    }
    HostOptions options;
    const control::EnvironmentAppServer environment = control::AppServerFromEnvironment();
    // A bad environment setting fails the parse even when --app-server would replace it.
    if (!environment.warning.empty()) {
        return environment.warning;
    }
    options.appServer = environment.server;
    for (const auto& [id, value] : given.options) {
        switch (id) {
        case kAppServer:
            options.appServer = control::ParseHostPort(value);
            if (!options.appServer) {
                return "--app-server needs HOST:PORT, not " + value;
            }
            break;
        case kParam:
            options.param = value;
            break;
        case kSearch:
            options.search = value;
            break;
        case kTimeout:
            // A timeout must be at least one second.
            if (const std::optional<int> seconds = Number(value, 1)) {
                options.timeoutSeconds = *seconds;
            } else {
                return "--timeout needs a whole number of seconds from 1, not " + value;
            }
            break;
        case kPrintRows:
            options.printRows = true;
            break;
        case kScreenshot:
            options.screenshot = value;
            break;
        case kConnect:
            // Rows count from 0, so --connect 0 is the first row.
            options.connectRow = Number(value, 0);
            if (!options.connectRow) {
                return "--connect needs a row number from 0, not " + value;
            }
            break;
        case kRegister:
            options.registerModule = true;
            break;
        case kUnregister:
            options.unregisterModule = true;
            break;
        default:
            break;
        }
    }
    // Checked after the loop, so either order of the two options is refused.
    if (options.registerModule && options.unregisterModule) {
        return "--register and --unregister exclude each other";
    }
    return options;
}

} // namespace velkan::windows
