#pragma once

#include "web/websocketframes.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace velkan::web {

// One page's WebSocket once its handshake is answered. Every byte queued for the page counts
// against its unsent limit, pongs included; past the limit the page's frames are not read (the
// socket's own buffer is small, so the page's sends wait in the network), and a page still past
// it after the grace is closed with 1008. Lives until its socket has closed, after the session
// that used it if need be, so that a close frame still goes out.
class PageConnection : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qsizetype maxMessageBytes = 64 * 1024;
        qint64 maxUnsentBytes = 1024 * 1024;
        int unreadGraceMs = 30000;
    };
    // The most a closing connection waits for its close frame to be read before it drops.
    static constexpr int kCloseGraceMs = 2000;
    // The most read from the socket at a time, and what Qt may buffer ahead of us.
    static constexpr qint64 kReadChunkBytes = 16 * 1024;

    // Takes the socket; bytes it holds past the handshake are the page's first frames.
    PageConnection(QTcpSocket* socket, Limits limits, QObject* parent = nullptr);

    void SendText(QByteArrayView utf8);
    // Sends the close frame and ends the connection; closed() is emitted before this returns.
    void Close(CloseCode code, QByteArrayView reason = {});

    // Bytes queued for the page and not yet handed to the network.
    [[nodiscard]] qint64 Unsent() const;
    [[nodiscard]] bool Congested() const { return Unsent() > m_limits.maxUnsentBytes; }
    [[nodiscard]] bool IsOpen() const { return !m_ended; }

signals:
    void textReceived(const QByteArray& utf8);
    void binaryReceived();
    // The page has read enough to be within the limit again.
    void drained();
    // The page closed, went away, broke the protocol or stayed unread; emitted once.
    void closed();

private:
    void ReadFrames();
    void Handle(WebSocketMessage message);
    void Queue(const QByteArray& frame);
    void OnBytesWritten();
    void End();

    QTcpSocket* m_socket;
    Limits m_limits;
    FrameReader m_reader;
    QTimer m_unreadTimer;
    bool m_closing = false;
    bool m_ended = false;
};

} // namespace velkan::web
