#include "platform/winsockstartup.h"

#include <winsock2.h>

namespace velkan::platform {

void StartWinsock()
{
    // Thread-safe once; a failure shows as the calls' own errors (WSANOTINITIALISED).
    static const int started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    static_cast<void>(started);
}

} // namespace velkan::platform
