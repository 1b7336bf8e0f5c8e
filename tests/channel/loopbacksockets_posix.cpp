#include "tests/channel/loopbacksockets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velkan::test {

LoopbackPair::LoopbackPair()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed sockaddr leaves sin_port at 0, so bind lets the system pick a free port, which
    // getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname treats the length as in and out, so it starts at the buffer's size.
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // accept returns at once because the backlog of 1 already holds the client's connection; after
    // that the listener is not needed.
    server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
}

LoopbackPair::~LoopbackPair()
{
    ::close(client);
    CloseServer();
}

std::string LoopbackPair::ReadAll()
{
    ::shutdown(client, SHUT_WR);
    std::string received;
    char buffer[4096];
    // recv gives 0 once the client's shutdown is reached and everything before it has been read,
    // and a negative value on error; either ends the loop, so an error returns whatever arrived so
    // far.
    for (ssize_t n; (n = ::recv(server, buffer, sizeof buffer, 0)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

void LoopbackPair::CloseServer()
{
    // The kNoSocket check turns a second call, including the destructor's, into a no-op.
    if (server != platform::kNoSocket) {
        ::close(server);
        server = platform::kNoSocket;
    }
}

RefusingPort::RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    // sin_port comes back in network byte order.
    port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    ::close(m_socket);
}

} // namespace velkan::test
