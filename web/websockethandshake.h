#pragma once

#include <QByteArray>

namespace velkan::web {

struct HttpHead;

// The answer to a page's opening handshake: 101 with the key's accept value, or the error
// answer to a handshake a browser would not send (RFC 6455, 4.2.1).
struct HandshakeAnswer {
    bool accepted = false;
    QByteArray response;
};

HandshakeAnswer AnswerHandshake(const HttpHead& head);

} // namespace velkan::web
