#pragma once

#include "platform/socketcalls.h"

#include <string>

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

} // namespace velkan::test
