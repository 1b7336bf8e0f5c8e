/*
 * Builds WebSocket frames byte by byte as a browser page sends them, and close-frame payloads, so
 * tests can send frames a ready-made client would not. PageFrame writes the first byte as given,
 * then the mask bit and length, then the payload, masked by default.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace velkan::web::pagetest {

// A frame as a page sends it: masked unless told otherwise, the length in the form asked for
// (0: the shortest).
inline QByteArray PageFrame(std::uint8_t first, const QByteArray& payload, bool masked = true, int lengthForm = 0)
{
    QByteArray frame(1, static_cast<char>(first));
    const char maskBit = masked ? char(0x80) : char(0);
    // The shortest form unless one is forced: 125 bytes fit in 7 bits, 200 take 126 and a 2-byte
    // length, 70000 take 127 and an 8-byte length; forcing 16 or 64 gives a longer form than
    // needed.
    const int form = lengthForm != 0 ? lengthForm : payload.size() < 126 ? 7 : payload.size() <= 0xFFFF ? 16 : 64;
    if (form == 7) {
        frame.append(static_cast<char>(maskBit | payload.size()));
    } else if (form == 16) {
        frame.append(static_cast<char>(maskBit | 126));
        char length[2];
        qToBigEndian(static_cast<quint16>(payload.size()), length);
        frame.append(length, 2);
    } else {
        frame.append(static_cast<char>(maskBit | 127));
        char length[8];
        qToBigEndian(static_cast<quint64>(payload.size()), length);
        frame.append(length, 8);
    }
    const QByteArray mask = "\x12\x34\x56\x78";
    if (masked) {
        frame.append(mask);
    }
    for (qsizetype i = 0; i < payload.size(); ++i) {
        // Each payload byte is XORed with the mask byte at its index modulo 4.
        frame.append(masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i]);
    }
    return frame;
}

inline QByteArray CloseCodePayload(quint16 code, const QByteArray& reason = {})
{
    char bytes[2];
    // The code comes first, big-endian, so 1000 becomes 0x03 0xE8, followed by the reason.
    qToBigEndian(code, bytes);
    return QByteArray(bytes, 2) + reason;
}

} // namespace velkan::web::pagetest
