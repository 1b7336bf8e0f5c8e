#pragma once

#include <winsock2.h>

#include <atomic>
#include <thread>

namespace velkan::test {

// An application server on 127.0.0.1 that answers every request with a list of `peers` sharing
// servers, all on one port that takes connections and never says a word: a search that fans out
// for peers x 30 ms and then waits.
class FakeNetwork {
public:
    explicit FakeNetwork(int peers);
    ~FakeNetwork();
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    [[nodiscard]] int AppServerPort() const { return m_appServerPort; }

private:
    void Serve();

    SOCKET m_appServer = INVALID_SOCKET;
    SOCKET m_silentPeer = INVALID_SOCKET;
    int m_appServerPort = 0;
    int m_peerPort = 0;
    int m_peers;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

} // namespace velkan::test
