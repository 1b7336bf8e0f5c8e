#pragma once

#include "platform/socketcalls.h"

#include <string>

// Sockets on 127.0.0.1 for the tests that need a real wire.
namespace velkan::test {

// Two blocking TCP sockets connected on 127.0.0.1, closed when the pair goes.
class LoopbackPair {
public:
    LoopbackPair();
    ~LoopbackPair();
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    // Ends the client's sending and reads everything that reaches the server.
    [[nodiscard]] std::string ReadAll();
    void CloseServer();

    platform::SocketHandle client = platform::kNoSocket;
    platform::SocketHandle server = platform::kNoSocket;
};

// A port on 127.0.0.1 that stays taken but refuses every connection while this lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port = 0;

private:
    platform::SocketHandle m_socket = platform::kNoSocket;
};

} // namespace velkan::test
