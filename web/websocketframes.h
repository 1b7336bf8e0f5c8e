#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <variant>

namespace velkan::web {

// Close codes the bridge sends (RFC 6455, 7.4.1).
enum class CloseCode : std::uint16_t {
    Normal = 1000,
    ProtocolError = 1002,
    InvalidText = 1007,
    PolicyViolation = 1008,
    TooBig = 1009,
    TryAgainLater = 1013,
};

// One whole message from a page, its fragments joined; control messages as they came.
struct WebSocketMessage {
    enum class Kind { Text, Binary, Ping, Pong, Close };
    Kind kind = Kind::Text;
    QByteArray payload;
};

// Why the page's bytes end its connection: the close code and a reason for the log.
struct FrameFault {
    CloseCode code = CloseCode::ProtocolError;
    const char* reason = "";
};

// A page's frames as a server must read them: masked, no extensions, control frames whole and
// short, fragments in order, a message never longer than the limit, text that is UTF-8. Bytes
// are appended as they are read; the caller decides how many, and when to take the next
// message, so a page that is not read from is not buffered either.
class FrameReader {
public:
    using Result = std::variant<std::monostate, WebSocketMessage, FrameFault>;

    explicit FrameReader(qsizetype maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    void Append(QByteArrayView bytes);
    // The next whole message; nothing while more bytes are needed. After a fault the reader
    // stays faulted: the connection is to be closed.
    [[nodiscard]] Result Next();
    // Bytes appended and not yet taken into a message.
    [[nodiscard]] qsizetype Buffered() const { return m_buffer.size() - m_read; }

private:
    [[nodiscard]] Result Fault(CloseCode code, const char* reason);

    qsizetype m_maxMessageBytes;
    QByteArray m_buffer;
    qsizetype m_read = 0;
    // A text or binary message whose last fragment has not come yet.
    bool m_inMessage = false;
    WebSocketMessage::Kind m_messageKind = WebSocketMessage::Kind::Text;
    QByteArray m_message;
    bool m_faulted = false;
    FrameFault m_fault;
};

// A whole unmasked frame from the bridge to a page.
QByteArray TextFrame(QByteArrayView utf8);
QByteArray PongFrame(QByteArrayView payload);
QByteArray CloseFrame(CloseCode code, QByteArrayView reason = {});

// Whether the bytes are UTF-8 as RFC 3629 allows it (no overlong forms, no surrogates, nothing
// past U+10FFFF).
bool IsUtf8(QByteArrayView bytes);

} // namespace velkan::web
