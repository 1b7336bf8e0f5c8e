/*
 * Starts the web bridge: it reads the command line, and the VELKAN_APP_SERVER variable, into
 * WebHostOptions, raises the open-file limit, and runs a Qt application around one WebHost. The
 * listening sockets come from systemd when it started the process; otherwise WebHost opens its
 * own. A bad option prints the reason and the usage and exits with 2, and a failure to listen
 * exits with 1. Only a socket-started bridge leaves on its own, after kIdleExitMs (five minutes)
 * with no session open.
 */
#include "tools/longoptions/longoptions.h"
#include "web/webhost.h"

#include <QGuiApplication>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using velkan::web::WebHost;
using velkan::web::WebHostOptions;

constexpr int kIdleExitMs = 5 * 60 * 1000;

// The ids ParseLongOptions reports for each option in arguments.options, which main switches on.
enum Option {
    kPort = 1000,
    kAllowOrigin,
    kAppServer,
    kMaxControls,
    kMaxPerOrigin,
    kMaxPeerConnections,
    kMaxPendingInput,
    kDemo,
    kHelp,
};

// The second field is true for exactly the options the usage shows with a value.
constexpr velkan::tools::LongOption kOptions[] = {
    {"port", true, kPort},
    {"allow-origin", true, kAllowOrigin},
    {"app-server", true, kAppServer},
    {"max-controls", true, kMaxControls},
    {"max-controls-per-origin", true, kMaxPerOrigin},
    {"max-peer-connections", true, kMaxPeerConnections},
    {"max-pending-input-mib", true, kMaxPendingInput},
    {"demo", false, kDemo},
    {"help", false, kHelp},
};

constexpr const char* kUsage =
    "usage: velkan-webhost [--port N] [--allow-origin ORIGIN]... [--app-server HOST:PORT]\n"
    "                      [--max-controls N] [--max-controls-per-origin N]\n"
    "                      [--max-peer-connections N] [--max-pending-input-mib N] [--demo]\n"
    "Serves the search control to web pages on 127.0.0.1 and [::1] (port 8091 unless given).\n"
    "All controls together hold at most 1000 peer connections and 128 MiB of input not yet\n"
    "read to a line end unless given; each control at most 500 and 64 MiB of them.\n"
    "Pages may open a control only from the origins of /etc/velkanfilesearch/web-origins,\n"
    "$XDG_CONFIG_HOME/velkanfilesearch/web-origins and --allow-origin.\n"
    "--demo also serves the demo page at / (never inside another site's frame), whose controls\n"
    "have two places of their own.\n";

// Accepts only a whole decimal number that fills all of text and lies in [low, high]. "8091" gives
// 8091, while "8091x", "", " 8091" and "+8091" give nothing, because from_chars reads no leading
// space or plus sign and the end check rejects the x. A number too large for int is reported as an
// error and also gives nothing.
std::optional<int> Number(const std::string& text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Splits at the last colon, so "[::1]:7000" gives the host "[::1]" and the port 7000, and an
// address's own colons stay in the host. With no colon, an empty host such as ":7000" or a port
// outside 1 to 65535, it returns false and leaves endpoint untouched.
bool ParseAppServer(const std::string& text, velkan::search::AppServerEndpoint& endpoint)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const auto port = Number(text.substr(colon + 1), 1, 65535);
    if (!port) {
        return false;
    }
    endpoint.host = text.substr(0, colon);
    endpoint.port = *port;
    return true;
}

// The usage follows the reason; the returned 2 is the exit status main passes on.
int Fail(const std::string& reason)
{
    std::fprintf(stderr, "velkan-webhost: %s\n%s", reason.c_str(), kUsage);
    return 2;
}

// The listening sockets systemd handed over, if it started us.
std::vector<int> ActivationDescriptors()
{
    // The variables count only when LISTEN_PID names this process, so variables meant for another
    // process are ignored.
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    if (pid == nullptr || fds == nullptr || std::atol(pid) != static_cast<long>(getpid())) {
        return {};
    }
    std::vector<int> descriptors;
    // Handed-over descriptors start at 3, one for each count in LISTEN_FDS. At most 16 are taken,
    // and a count that atoi cannot read gives none.
    for (int i = 0; i < std::atoi(fds) && i < 16; ++i) {
        descriptors.push_back(3 + i);
    }
    return descriptors;
}

// The controls together may hold a thousand connections and more: the soft limit goes up to
// the hard one.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    // If reading or raising the limit fails, the bridge runs with the limit it already has.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = velkan::tools::ParseLongOptions(args, "", kOptions);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return Fail(*error);
    }
    const auto& arguments = std::get<velkan::tools::ParsedArguments>(parsed);
    if (!arguments.operands.empty()) {
        return Fail("unexpected operand " + arguments.operands.front());
    }
    WebHostOptions options;
    bool appServerGiven = false;
    // Options take effect in the order given. Each --allow-origin adds one origin, and a repeated
    // value option overwrites the earlier value. --help exits with 0 only when it is reached, so a
    // bad option before it fails first.
    for (const auto& [id, value] : arguments.options) {
        switch (id) {
        case kPort:
            // Port 0 is accepted: QTcpServer then picks a free port, and the startup line prints
            // the port chosen.
            if (const auto port = Number(value, 0, 65535)) {
                options.port = static_cast<quint16>(*port);
            } else {
                return Fail("--port needs a port number, not " + value);
            }
            break;
        case kAllowOrigin:
            if (const auto origin = velkan::web::ParseOrigin(QByteArray::fromStdString(value))) {
                options.allowedOrigins.push_back(*origin);
            } else {
                return Fail("--allow-origin needs scheme://host[:port] in lower case, not " + value);
            }
            break;
        case kAppServer:
            if (!ParseAppServer(value, options.appServer)) {
                return Fail("--app-server needs HOST:PORT, not " + value);
            }
            appServerGiven = true;
            break;
        case kMaxControls:
        case kMaxPerOrigin:
            // One range check serves both control limits, and the id chooses which field receives
            // the count.
            if (const auto count = Number(value, 1, 1000)) {
                (id == kMaxControls ? options.maxControls : options.maxControlsPerOrigin) = *count;
            } else {
                return Fail("the control limits are whole numbers from 1 to 1000, not " + value);
            }
            break;
        case kMaxPeerConnections:
            if (const auto count = Number(value, 1, 1000000)) {
                options.maxPeerConnections = *count;
            } else {
                return Fail("--max-peer-connections needs a whole number from 1 to 1000000, not " + value);
            }
            break;
        case kMaxPendingInput:
            if (const auto mebibytes = Number(value, 1, 1024 * 1024)) {
                // The count is widened before the shift: 1048576 MiB is 2^40 bytes, which is past
                // the range of int.
                options.maxPendingInputBytes = static_cast<std::size_t>(*mebibytes) << 20;
            } else {
                return Fail("--max-pending-input-mib needs a whole number from 1 to 1048576, not " + value);
            }
            break;
        case kDemo:
            options.demo = true;
            break;
        case kHelp:
            std::fputs(kUsage, stdout);
            return 0;
        default:
            return Fail("unknown option");
        }
    }
    // --app-server wins over the variable, and an empty variable counts as unset.
    if (const char* environment = std::getenv("VELKAN_APP_SERVER"); !appServerGiven && environment != nullptr &&
                                                                    *environment != '\0') {
        if (!ParseAppServer(environment, options.appServer)) {
            return Fail(std::string("VELKAN_APP_SERVER needs HOST:PORT, not ") + environment);
        }
    }
    // Raised before any socket is accepted, so every connection falls under the higher soft limit.
    RaiseDescriptorLimit();
    // The file-type pictures are drawn off screen; the bridge never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // This has to be set before QGuiApplication is built, because the platform plugin is
        // chosen when the application is constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    const std::vector<int> descriptors = ActivationDescriptors();
    WebHost host(options);
    if (const QString error = host.Listen(descriptors); !error.isEmpty()) {
        std::fprintf(stderr, "velkan-webhost: %s\n", qPrintable(error));
        return 1;
    }
    // Port() is the bound port, which is the chosen one when --port 0 was given.
    std::fprintf(stderr, "velkan-webhost: serving http://127.0.0.1:%u/\n", host.Port());
    // Started by its socket, the bridge leaves when no page has used it for a while.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(kIdleExitMs);
    // A bridge started by hand keeps running until it is stopped.
    if (!descriptors.empty()) {
        QObject::connect(&idle, &QTimer::timeout, &application, &QCoreApplication::quit);
        // Each change in the session count starts the wait when the last session ends and cancels
        // it when a session opens.
        QObject::connect(&host, &WebHost::sessionsChanged, &idle, [&] {
            if (host.SessionCount() == 0) {
                idle.start();
            } else {
                idle.stop();
            }
        });
        // Started at once, so a bridge on which no page ever opens a control also leaves.
        idle.start();
    }
    return QGuiApplication::exec();
}
