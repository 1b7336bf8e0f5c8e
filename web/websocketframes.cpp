/*
 * Reads WebSocket frames sent by a page and writes the bridge's own frames. Append buffers
 * incoming bytes, and each Next returns one whole message or control frame, an empty result when
 * more bytes are needed, or a fault. Fragments are joined in m_message across calls, and the first
 * fault is latched, so every later Next returns it. The writers build single, final, unmasked
 * frames with the shortest length encoding, and IsUtf8 checks text messages and close reasons.
 */
#include "web/websocketframes.h"

#include <QtEndian>

namespace velkan::web {
namespace {

enum Opcode : std::uint8_t {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
};

// The largest payload a 7-bit length can carry without an extended length.
constexpr qsizetype kMaxControlPayload = 125;
// Consumed bytes are dropped from the front of the buffer once they are this many, so that a
// stream of small messages neither copies on every message nor keeps what it has read.
constexpr qsizetype kCompactAfterBytes = 64 * 1024;

bool IsCloseCodeAPeerMaySend(std::uint16_t code)
{
    // Codes 1004 to 1006, 1012 to 2999 and 5000 up are refused, as is anything below 1000.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

QByteArray Frame(Opcode opcode, QByteArrayView payload)
{
    QByteArray frame;
    // Ten bytes is the longest head: one for flags and opcode, one for the length marker, and
    // eight for an extended length.
    frame.reserve(payload.size() + 10);
    frame.append(static_cast<char>(0x80 | opcode));
    // For example, a 300-byte text frame begins 0x81, 126, 0x01, 0x2C: final bit and opcode, then
    // the 16-bit marker, then 300 in big-endian order.
    if (payload.size() < 126) {
        frame.append(static_cast<char>(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        frame.append(static_cast<char>(126));
        const auto length = qToBigEndian(static_cast<quint16>(payload.size()));
        frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    } else {
        frame.append(static_cast<char>(127));
        const auto length = qToBigEndian(static_cast<quint64>(payload.size()));
        frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    }
    frame.append(payload);
    return frame;
}

} // namespace

void FrameReader::Append(QByteArrayView bytes)
{
    // When everything has been read the buffer is simply cleared; otherwise the read prefix is
    // removed only once it reaches kCompactAfterBytes.
    if (m_read == m_buffer.size()) {
        m_buffer.clear();
        m_read = 0;
    } else if (m_read >= kCompactAfterBytes) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    m_buffer.append(bytes);
}

FrameReader::Result FrameReader::Fault(CloseCode code, const char* reason)
{
    // Latched: the reader's state is no longer trusted, so Next never parses again.
    m_faulted = true;
    m_fault = {code, reason};
    return m_fault;
}

FrameReader::Result FrameReader::Next()
{
    if (m_faulted) {
        return m_fault;
    }
    // Loops past non-final data fragments so that one call can join a message that has fully
    // arrived.
    for (;;) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_buffer.constData()) + m_read;
        const qsizetype available = m_buffer.size() - m_read;
        if (available < 2) {
            return {};
        }
        const bool final = (bytes[0] & 0x80) != 0;
        const auto opcode = static_cast<std::uint8_t>(bytes[0] & 0x0F);
        if ((bytes[0] & 0x70) != 0) {
            return Fault(CloseCode::ProtocolError, "reserved bits set: no extension was agreed");
        }
        if ((bytes[1] & 0x80) == 0) {
            return Fault(CloseCode::ProtocolError, "an unmasked frame from a page");
        }
        const bool control = (opcode & 0x8) != 0;
        if (opcode != kContinuation && opcode != kText && opcode != kBinary && opcode != kClose &&
            opcode != kPing && opcode != kPong) {
            return Fault(CloseCode::ProtocolError, "an unknown opcode");
        }
        const std::uint8_t shortLength = bytes[1] & 0x7F;
        const qsizetype lengthBytes = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
        // The four mask bytes are counted in the head, since a frame without a mask is refused
        // above.
        const qsizetype head = 2 + lengthBytes + 4;
        if (available < head) {
            return {};
        }
        quint64 length = shortLength;
        if (shortLength == 126) {
            length = qFromBigEndian<quint16>(bytes + 2);
            // For example, a 126 marker followed by a length of 100 is refused, since 100 fits in
            // the first byte.
            if (length < 126) {
                return Fault(CloseCode::ProtocolError, "a length not in its shortest form");
            }
        } else if (shortLength == 127) {
            length = qFromBigEndian<quint64>(bytes + 2);
            // A length with the top bit set is refused as well as one that fits in 16 bits.
            if (length <= 0xFFFF || (length >> 63) != 0) {
                return Fault(CloseCode::ProtocolError, "a length not in its shortest form");
            }
        }
        if (control) {
            if (!final) {
                return Fault(CloseCode::ProtocolError, "a fragmented control frame");
            }
            if (length > kMaxControlPayload) {
                return Fault(CloseCode::ProtocolError, "a control frame over 125 bytes");
            }
        } else {
            if (opcode == kContinuation && !m_inMessage) {
                return Fault(CloseCode::ProtocolError, "a continuation with no message to continue");
            }
            if (opcode != kContinuation && m_inMessage) {
                return Fault(CloseCode::ProtocolError, "a new message before the last one ended");
            }
            const quint64 already = opcode == kContinuation ? static_cast<quint64>(m_message.size()) : 0;
            // Earlier fragments passed this test, so already never exceeds the limit and the
            // subtraction cannot wrap. With a limit of 65536 and 60000 bytes held, a 6000-byte
            // continuation exceeds the 5536 left and is refused.
            if (length > static_cast<quint64>(m_maxMessageBytes) - already) {
                return Fault(CloseCode::TooBig, "a message over the limit");
            }
        }
        // Within the limit or 125 bytes, so the wait is for a bounded number of bytes.
        const auto payloadLength = static_cast<qsizetype>(length);
        if (available - head < payloadLength) {
            return {};
        }
        // The mask is the head's last four bytes; payload byte i is XORed with mask byte i mod 4.
        const std::uint8_t* mask = bytes + head - 4;
        QByteArray payload(payloadLength, Qt::Uninitialized);
        for (qsizetype i = 0; i < payloadLength; ++i) {
            payload[i] = static_cast<char>(bytes[head + i] ^ mask[i % 4]);
        }
        // The frame is consumed here, before its payload's content is checked.
        m_read += head + payloadLength;

        if (control) {
            if (opcode == kClose) {
                // An empty close payload is accepted; a single byte cannot hold a code.
                if (payload.size() == 1) {
                    return Fault(CloseCode::ProtocolError, "a close frame with half a code");
                }
                if (payload.size() >= 2) {
                    const auto code = qFromBigEndian<quint16>(payload.constData());
                    if (!IsCloseCodeAPeerMaySend(code)) {
                        return Fault(CloseCode::ProtocolError, "a close code a page may not send");
                    }
                    if (!IsUtf8(QByteArrayView(payload).sliced(2))) {
                        return Fault(CloseCode::InvalidText, "a close reason that is not UTF-8");
                    }
                }
                return WebSocketMessage{WebSocketMessage::Kind::Close, std::move(payload)};
            }
            return WebSocketMessage{opcode == kPing ? WebSocketMessage::Kind::Ping : WebSocketMessage::Kind::Pong,
                                    std::move(payload)};
        }
        if (opcode != kContinuation) {
            m_inMessage = true;
            m_messageKind = opcode == kText ? WebSocketMessage::Kind::Text : WebSocketMessage::Kind::Binary;
            m_message = std::move(payload);
        } else {
            m_message.append(payload);
        }
        // Text is checked only once the message is complete, since a fragment boundary may fall
        // inside a character.
        if (final) {
            m_inMessage = false;
            if (m_messageKind == WebSocketMessage::Kind::Text && !IsUtf8(m_message)) {
                return Fault(CloseCode::InvalidText, "a text message that is not UTF-8");
            }
            return WebSocketMessage{m_messageKind, std::exchange(m_message, {})};
        }
    }
}

QByteArray TextFrame(QByteArrayView utf8)
{
    return Frame(kText, utf8);
}

QByteArray PongFrame(QByteArrayView payload)
{
    return Frame(kPong, payload);
}

QByteArray CloseFrame(CloseCode code, QByteArrayView reason)
{
    QByteArray payload(2, Qt::Uninitialized);
    qToBigEndian(static_cast<quint16>(code), payload.data());
    // A close frame's payload is a control frame's: 125 bytes at most.
    payload.append(reason.first(std::min<qsizetype>(reason.size(), kMaxControlPayload - 2)));
    return Frame(kClose, payload);
}

bool IsUtf8(QByteArrayView bytes)
{
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        const std::uint8_t lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int more = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // C0, C1, F5 to FF and lone continuation bytes 80 to BF are refused as lead bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        } else {
            return false;
        }
        // Too few bytes left, or a second byte outside its lead's range; for example, ED A0 80 is
        // refused because after ED the range ends at 9F.
        if (end - at <= more || at[1] < low || at[1] > high) {
            return false;
        }
        for (int i = 2; i <= more; ++i) {
            if ((at[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        at += more + 1;
    }
    return true;
}

} // namespace velkan::web
