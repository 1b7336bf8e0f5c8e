/*
 * Gives the Winsock build of the same loopback helpers, following the POSIX steps with closesocket
 * and SD_SEND in place of close and SHUT_WR. Each constructor calls WSAStartup and each destructor
 * calls WSACleanup. Because Winsock counts these calls, every live LoopbackPair or RefusingPort
 * holds its own start-up, and several may be alive at once.
 */
#include "tests/channel/loopbacksockets.h"

namespace velkan::test {

LoopbackPair::LoopbackPair()
{
    // WSAStartup must come before the first socket call; the destructor's WSACleanup balances it.
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    // Winsock's getsockname takes an int length rather than a socklen_t.
    int length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    server = ::accept(listener, nullptr, nullptr);
    ::closesocket(listener);
}

LoopbackPair::~LoopbackPair()
{
    ::closesocket(client);
    // CloseServer runs before WSACleanup, so the server socket is closed while Winsock is still
    // started.
    CloseServer();
    ::WSACleanup();
}

std::string LoopbackPair::ReadAll()
{
    ::shutdown(client, SD_SEND);
    std::string received;
    char buffer[4096];
    // recv returns an int here; SOCKET_ERROR is negative and ends the loop just as 0 does.
    for (int n; (n = ::recv(server, buffer, sizeof buffer, 0)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

void LoopbackPair::CloseServer()
{
    if (server != platform::kNoSocket) {
        ::closesocket(server);
        server = platform::kNoSocket;
    }
}

RefusingPort::RefusingPort()
{
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    // The socket is bound but never listens, so the port stays taken while connection attempts to
    // it are refused.
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ::ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    ::closesocket(m_socket);
    ::WSACleanup();
}

} // namespace velkan::test
