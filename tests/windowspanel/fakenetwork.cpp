/*
 * Runs two loopback TCP listeners for the panel tests. One answers every connection with a list of
 * peers, and the other answers connections to those peers with a fixed reply. Both get a free port
 * from the system, and each is served on a thread of its own. The destructor closes the sockets,
 * which makes a blocked accept fail and its thread return. The peer thread is started only when a
 * peer reply was given.
 */
#include "tests/windowspanel/fakenetwork.h"

#include <string>

namespace velkan::test {

namespace {

// Port 0 stays in the address, so bind takes any free port; getsockname reads back which one, and
// port receives it in host byte order.
SOCKET Listen(int& port)
{
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listener, SOMAXCONN);
    int length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

// Reads until a newline has arrived or the client stops sending, then sends the reply whatever the
// request said; shutdown lets the client see the end of the stream after the reply.
void Answer(SOCKET client, const std::string& reply)
{
    std::string request;
    char buffer[512];
    while (request.find('\n') == std::string::npos) {
        const int got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
    ::shutdown(client, SD_SEND);
    ::closesocket(client);
}

} // namespace

FakeNetwork::FakeNetwork(int peers, std::string peerReply)
    : m_peers(peers), m_peerReply(std::move(peerReply))
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    m_appServer = Listen(m_appServerPort);
    m_peerListener = Listen(m_peerPort);
    m_listThread = std::thread([this] { ServeList(); });
    if (!m_peerReply.empty()) {
        m_peerThread = std::thread([this] { ServePeers(); });
    }
}

FakeNetwork::~FakeNetwork()
{
    m_stopping = true;
    ::closesocket(m_appServer);
    ::closesocket(m_peerListener);
    m_listThread.join();
    if (m_peerThread.joinable()) {
        m_peerThread.join();
    }
    ::WSACleanup();
}

// One request line in, the list out, the connection closed.
void FakeNetwork::ServeList()
{
    std::string list;
    for (int i = 0; i < m_peers; ++i) {
        list += "peer" + std::to_string(i) + ",127.0.0.1," + std::to_string(m_peerPort) + ",100|";
    }
    list += "\r\n";
    while (!m_stopping) {
        SOCKET client = ::accept(m_appServer, nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            return;
        }
        Answer(client, list);
    }
}

void FakeNetwork::ServePeers()
{
    while (!m_stopping) {
        SOCKET client = ::accept(m_peerListener, nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            return;
        }
        Answer(client, m_peerReply);
    }
}

} // namespace velkan::test
