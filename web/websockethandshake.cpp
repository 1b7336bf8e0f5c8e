/*
 * Answers a page's opening handshake by checking it in order: a request that is not a GET with
 * Upgrade in Connection gets 400, anything but exactly one version field reading 13 gets 426
 * naming version 13, and anything but one key field that decodes to sixteen bytes gets 400. The
 * first failing check decides the answer; a request passing all three gets 101 with the key's
 * accept value.
 */
#include "web/websockethandshake.h"

#include "web/httphead.h"
#include "web/httpresponse.h"

#include <QByteArrayList>
#include <QCryptographicHash>

namespace velkan::web {
namespace {

// Appended to the key before hashing, as RFC 6455 fixes it.
constexpr QByteArrayView kAcceptSuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Connection is a comma list, so "keep-alive, Upgrade" matches "upgrade": each item is trimmed and
// compared without case.
bool HasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

HandshakeAnswer Refused(int status, QByteArrayView sentence)
{
    return {false, HttpResponse(status, "text/plain", sentence)};
}

} // namespace

HandshakeAnswer AnswerHandshake(const HttpHead& head)
{
    if (head.method != "GET" || !HasToken(head.Field("connection"), "upgrade")) {
        return Refused(400, "A WebSocket handshake is a GET asking Connection: Upgrade.\n");
    }
    if (head.FieldCount("sec-websocket-version") != 1 || head.Field("sec-websocket-version").trimmed() != "13") {
        HandshakeAnswer answer = Refused(426, "Only WebSocket version 13.\n");
        // Puts the header right after the first CRLF, the end of the response's first line.
        answer.response.insert(answer.response.indexOf("\r\n") + 2, "Sec-WebSocket-Version: 13\r\n");
        return answer;
    }
    const QByteArray key = head.Field("sec-websocket-key").trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    if (head.FieldCount("sec-websocket-key") != 1 || !decoded || decoded.decoded.size() != 16) {
        return Refused(400, "Sec-WebSocket-Key must be sixteen bytes in Base64.\n");
    }
    // The key is hashed as sent, trimmed but not decoded.
    const QByteArray accept = QCryptographicHash::hash(key + kAcceptSuffix.toByteArray(), QCryptographicHash::Sha1).toBase64();
    return {true, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: " + accept + "\r\n\r\n"};
}

} // namespace velkan::web
