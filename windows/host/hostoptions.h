#pragma once

// What velkan-host.exe's command line asks for.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velkan::windows {

struct HostOptions {
    std::optional<std::pair<std::string, int>> appServer;
    std::optional<std::string> param;  // UTF-8
    std::optional<std::string> search; // UTF-8
    int timeoutSeconds = 60;
    bool printRows = false;
    std::optional<std::string> screenshot; // UTF-8 path
    std::optional<int> connectRow;
    bool registerModule = false;
    bool unregisterModule = false;
};

// The options from UTF-8 arguments (the program name excluded) and the environment's
// VELKAN_APP_SERVER, or why they are wrong.
std::variant<HostOptions, std::string> ParseHostOptions(const std::vector<std::string>& args);

inline constexpr const char* kHostUsage =
    "usage: velkan-host [--app-server HOST:PORT] [--param TEXT] [--search TEXT] [--timeout SECONDS]\n"
    "                   [--print-rows] [--screenshot FILE.png] [--connect ROW] | --register | --unregister\n";

} // namespace velkan::windows
