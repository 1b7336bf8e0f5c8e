/*
 * Builds protected request lines and sends one with a single send call, counting the bytes sent.
 */
#include "channel/sendline.h"

#include "channel/protectedtext.h"

namespace velkan::channel {

std::string RequestLine(BlowFish& cipher, std::string_view text)
{
    std::string line = RequestLineBody(cipher, text);
    if (!line.empty()) {
        line += "\r\n";
    }
    return line;
}

std::ptrdiff_t SendLine(platform::SocketHandle socket, BlowFish& cipher, std::string_view text,
                        std::int32_t& bytesSent)
{
    const std::string line = RequestLine(cipher, text);
    if (line.empty()) {
        return 0;
    }
    const std::ptrdiff_t sent = platform::Send(socket, line).bytes;
    if (sent > 0) {
        // Adding as unsigned makes an overflowing total wrap instead of overflowing a signed int;
        // a failed send, which is not positive, is returned but not counted.
        bytesSent = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytesSent) +
                                              static_cast<std::uint32_t>(sent));
    }
    return sent;
}

} // namespace velkan::channel
