#include "platform/errortexts.h"

#include <cstring>
#include <netdb.h>

namespace velkan::platform {

std::string SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r, which may return a static text rather than fill the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

std::string ResolverCodeText(int code)
{
    return ::gai_strerror(code);
}

} // namespace velkan::platform
