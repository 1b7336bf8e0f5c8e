#pragma once

#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>

namespace velkan::test {

// An application server on 127.0.0.1 that answers every request with a list of `peers` sharing
// servers ("peer0", "peer1", ...), all on one port. Without a peer reply that port takes
// connections and never says a word: a search that fans out for peers x 30 ms and then waits.
// With one, it answers each connection's first line with it and closes.
class FakeNetwork {
public:
    explicit FakeNetwork(int peers, std::string peerReply = {});
    ~FakeNetwork();
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    [[nodiscard]] int AppServerPort() const { return m_appServerPort; }

private:
    void ServeList();
    void ServePeers();

    SOCKET m_appServer = INVALID_SOCKET;
    SOCKET m_peerListener = INVALID_SOCKET;
    int m_appServerPort = 0;
    int m_peerPort = 0;
    int m_peers;
    std::atomic<bool> m_stopping = false;
    std::string m_peerReply;
    std::thread m_listThread;
    std::thread m_peerThread;
};

} // namespace velkan::test
