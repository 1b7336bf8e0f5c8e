/*
 * Runs one page's WebSocket on a socket already past its handshake. Bytes read in chunks go to a
 * FrameReader, whose messages become signals, and frames for the page are written straight to the
 * socket. Reading stops while more than maxUnsentBytes wait to go out, and m_unreadTimer closes
 * the page if that lasts past the grace. Both Close and the socket's disconnect lead to End, which
 * emits closed once.
 */
#include "web/pageconnection.h"

#include <QTcpSocket>
#include <QtEndian>

namespace velkan::web {

PageConnection::PageConnection(QTcpSocket* socket, Limits limits, QObject* parent)
    : QObject(parent), m_socket(socket), m_limits(limits), m_reader(limits.maxMessageBytes)
{
    // As the socket's parent, the connection deletes the socket along with itself.
    m_socket->setParent(this);
    // Qt then buffers at most one chunk ahead, so TCP itself holds back a page that sends faster
    // than it is read.
    m_socket->setReadBufferSize(kReadChunkBytes);
    m_unreadTimer.setSingleShot(true);
    m_unreadTimer.setInterval(m_limits.unreadGraceMs);
    // Fires only if congestion lasted the whole grace, because OnBytesWritten stops the timer as
    // soon as the backlog is back within the limit.
    connect(&m_unreadTimer, &QTimer::timeout, this, [this] {
        qWarning("closed a page that left %lld bytes unread for %d ms", Unsent(), m_limits.unreadGraceMs);
        Close(CloseCode::PolicyViolation, "unread");
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &PageConnection::ReadFrames);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &PageConnection::OnBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        End();
        deleteLater();
    });
    // Frames that came with the handshake are read once the owner has connected its slots.
    QMetaObject::invokeMethod(this, &PageConnection::ReadFrames, Qt::QueuedConnection);
}

qint64 PageConnection::Unsent() const
{
    return m_socket->bytesToWrite();
}

void PageConnection::SendText(QByteArrayView utf8)
{
    if (!m_closing) {
        Queue(TextFrame(utf8));
    }
}

void PageConnection::Queue(const QByteArray& frame)
{
    m_socket->write(frame);
    // A running timer is not restarted, so the grace counts from when congestion began and not
    // from the latest write.
    if (Congested() && !m_unreadTimer.isActive()) {
        m_unreadTimer.start();
    }
}

void PageConnection::OnBytesWritten()
{
    if (m_closing || Congested()) {
        return;
    }
    // A running timer shows that the page was congested, so drained is emitted only on the way out
    // of congestion, and the frames held back in the meantime are read then.
    const bool wasCongested = m_unreadTimer.isActive();
    m_unreadTimer.stop();
    if (wasCongested) {
        emit drained();
        ReadFrames();
    }
}

void PageConnection::ReadFrames()
{
    // Complete messages are handled before any more bytes are read; a handler that closes or
    // congests the connection ends the loop.
    while (!m_closing && !Congested()) {
        FrameReader::Result result = m_reader.Next();
        if (auto* message = std::get_if<WebSocketMessage>(&result)) {
            Handle(std::move(*message));
            continue;
        }
        if (const auto* fault = std::get_if<FrameFault>(&result)) {
            qWarning("closed a page's control: %s", fault->reason);
            Close(fault->code);
            return;
        }
        if (m_socket->bytesAvailable() == 0) {
            return;
        }
        // At most one chunk per pass, so the reader takes in no more than kReadChunkBytes before
        // it is asked for a message again.
        m_reader.Append(m_socket->read(kReadChunkBytes));
    }
}

void PageConnection::Handle(WebSocketMessage message)
{
    switch (message.kind) {
    case WebSocketMessage::Kind::Text:
        emit textReceived(message.payload);
        return;
    case WebSocketMessage::Kind::Binary:
        emit binaryReceived();
        return;
    case WebSocketMessage::Kind::Ping:
        // The pong counts against the unsent limit like any other frame, so a page that pings
        // without reading becomes congested.
        Queue(PongFrame(message.payload));
        return;
    case WebSocketMessage::Kind::Pong:
        return;
    case WebSocketMessage::Kind::Close:
        // The page's code echoed, as the closing handshake asks; none when it gave none.
        if (message.payload.size() >= 2) {
            // The first two payload bytes hold the code in network order: 0x03 0xE8 gives 1000.
            Close(static_cast<CloseCode>(qFromBigEndian<quint16>(message.payload.constData())));
        } else {
            Close(CloseCode::Normal);
        }
        return;
    }
}

void PageConnection::Close(CloseCode code, QByteArrayView reason)
{
    // Once the socket has gone away no close frame is written, and a second Close does nothing.
    if (m_closing || m_ended) {
        return;
    }
    m_closing = true;
    m_unreadTimer.stop();
    m_socket->write(CloseFrame(code, reason));
    End();
    // If the page has not taken the close frame within kCloseGraceMs, the socket is aborted; the
    // timer is dropped if the socket is deleted first.
    QTimer::singleShot(kCloseGraceMs, m_socket, &QTcpSocket::abort);
    m_socket->disconnectFromHost();
}

void PageConnection::End()
{
    if (!m_ended) {
        m_ended = true;
        emit closed();
    }
}

} // namespace velkan::web
