/*
 * Accepts loopback TCP connections, reads each request head and answers it: the Host check, CORS
 * preflights, the /access query, static assets, or a WebSocket upgrade at /control that becomes a
 * PageConnection driven by a WebSession. Each socket starts as an HTTP connection under a head
 * timer. Answer writes a reply and closes the socket, while Upgrade hands the socket on and
 * records the session with its origin. Refusal counts those origins against the total, per-origin
 * and demo limits, and all sessions share one input budget and one peer-connection budget.
 */
#include "web/webhost.h"

#include "web/hostcheck.h"
#include "web/httphead.h"
#include "web/httpresponse.h"
#include "web/pageconnection.h"
#include "web/staticresponse.h"
#include "web/websession.h"
#include "web/websocketframes.h"
#include "web/websockethandshake.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace velkan::web {
namespace {

// What the page shows, in the panel's language: the origin and the file that would allow it.
QString RefusalMessage(const QByteArray& reason, const QByteArray& origin, const QString& originFile)
{
    if (reason == "origin-not-allowed") {
        // Cut to 256 bytes, so a long Origin field cannot swell the message shown to the user.
        const QString shown = QString::fromLatin1(origin.left(256));
        return QStringLiteral("이 페이지(%1)는 검색 도우미의 허용 목록에 없어 검색할 수 없습니다. "
                              "허용하려면 %2 파일에 %1 을(를) 한 줄로 추가하세요.")
            .arg(shown, originFile);
    }
    // Any other reason, which here means too-many-controls.
    return QStringLiteral("검색 도우미가 열 수 있는 검색 창을 모두 쓰고 있습니다. 다른 페이지의 검색 창을 닫은 뒤 "
                          "다시 여세요.");
}

QByteArray WithFramingRefused(QByteArray response)
{
    // Inserted right after the status line, which ends at the first CRLF.
    response.insert(response.indexOf("\r\n") + 2,
                    "Content-Security-Policy: frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\n");
    return response;
}

} // namespace

WebHost::WebHost(WebHostOptions options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_origins(m_options.originFiles, m_options.allowedOrigins),
      m_pendingInput(std::make_shared<search::InputBudget>(m_options.maxPendingInputBytes)),
      m_peerConnections(std::make_shared<search::ConnectionBudget>(m_options.maxPeerConnections))
{
    // Measures the quiet period of LogRefusedOrigin.
    m_clock.start();
}

WebHost::~WebHost()
{
    // Sessions first: each closes its engine's connections.
    for (WebSession* session : m_sessions) {
        // Disconnected first, so a finished emitted while the session is deleted cannot run the
        // handler that erases from m_sessions during this loop.
        session->disconnect(this);
        delete session;
    }
}

QString WebHost::Listen(const std::vector<int>& descriptors)
{
    if (!descriptors.empty()) {
        // Each handed-over socket is adopted as it is, and m_port ends up as the port of the last
        // one.
        for (const int descriptor : descriptors) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->setSocketDescriptor(descriptor)) {
                return QStringLiteral("descriptor %1 is not a listening socket: %2").arg(descriptor).arg(server->errorString());
            }
            m_port = server->serverPort();
            m_servers.push_back(std::move(server));
        }
    } else {
        auto v4 = std::make_unique<QTcpServer>();
        // With port 0 the system picks the port, and [::1] then tries that same port.
        if (!v4->listen(QHostAddress::LocalHost, m_options.port)) {
            return QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(v4->errorString());
        }
        m_port = v4->serverPort();
        m_servers.push_back(std::move(v4));
        auto v6 = std::make_unique<QTcpServer>();
        if (v6->listen(QHostAddress::LocalHostIPv6, m_port)) {
            m_servers.push_back(std::move(v6));
        } else {
            // A missing IPv6 loopback only costs [::1]; the bridge still serves 127.0.0.1.
            qWarning("not listening on [::1]:%u: %s", m_port, qPrintable(v6->errorString()));
        }
    }
    for (auto& server : m_servers) {
        QTcpServer* listener = server.get();
        connect(listener, &QTcpServer::newConnection, this, [this, listener] { Accept(*listener); });
    }
    if (m_options.demo) {
        const QByteArray port = QByteArray::number(m_port);
        for (const QByteArray& host : {QByteArray("127.0.0.1"), QByteArray("localhost"), QByteArray("[::1]")}) {
            m_demoOrigins.insert("http://" + host + ':' + port);
        }
    }
    return {};
}

void WebHost::Accept(QTcpServer& server)
{
    // Takes every pending socket on each signal; a socket over maxHttpConnections is dropped at
    // once rather than queued.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if (m_httpConnections.size() >= m_options.maxHttpConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_httpConnections.insert(socket);
        // Removal on destruction keeps the count right however the socket ends, whether by abort
        // or by deleteLater.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_httpConnections.remove(socket); });
        // The head must fit; nothing beyond it is buffered before it is read.
        socket->setReadBufferSize(kMaxHeadBytes);
        // As a child of the socket, the timer dies with it, and OnHeadBytes and Answer find it by
        // name to delete it.
        auto* timer = new QTimer(socket);
        timer->setObjectName(QStringLiteral("headTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QTcpSocket::abort);
        timer->start(m_options.headTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnHeadBytes(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void WebHost::OnHeadBytes(QTcpSocket* socket)
{
    // Peeked, not read: a WebSocket handshake is handed on whole.
    const QByteArray bytes = socket->peek(kMaxHeadBytes);
    const HeadParse parse = ParseHead(bytes);
    switch (parse.status) {
    // Waits for the next readyRead; the head timer ends a head that never completes.
    case HeadParse::Status::Incomplete:
        return;
    case HeadParse::Status::TooLarge:
        Answer(socket, HttpResponse(431, "text/plain", "The request head is over 16 KiB.\n"));
        return;
    case HeadParse::Status::Malformed:
        Answer(socket, HttpResponse(400, "text/plain", "Not an HTTP request.\n"));
        return;
    case HeadParse::Status::Complete:
        // The head timeout ends here: Answer sets its own timeout, and Upgrade hands the socket
        // on.
        delete socket->findChild<QTimer*>(QStringLiteral("headTimer"));
        Route(socket, parse.head);
        return;
    }
}

void WebHost::Route(QTcpSocket* socket, const HttpHead& head)
{
    // Exactly one Host field is allowed, and it must name this bridge and port; anything else is
    // refused before any other check.
    if (head.FieldCount("host") != 1 || !IsOwnHost(head.Field("host"), m_port)) {
        qWarning("refused a request for the host \"%s\"", head.Field("host").left(256).constData());
        Answer(socket, HttpResponse(403, "text/plain", "The Host field does not name this bridge.\n"));
        return;
    }
    const bool headOnly = head.method == "HEAD";
    if (head.method == "OPTIONS") {
        // A public page's preflight before it may reach this machine: allowed origins only.
        const QByteArray origin = head.FieldCount("origin") == 1 ? head.Field("origin") : QByteArray();
        if (!IsDemoOrigin(origin) && !m_origins.Allows(origin)) {
            if (!origin.isEmpty()) {
                LogRefusedOrigin(origin);
            }
            Answer(socket, HttpResponse(403, "text/plain", "This origin is not on the bridge's allow-list.\n"));
            return;
        }
        // Only the network permissions the browser asked for, with exactly "true", are granted.
        Answer(socket, PreflightResponse(origin, head.Field("access-control-request-private-network") == "true",
                                         head.Field("access-control-request-local-network") == "true"));
        return;
    }
    if (head.method != "GET" && !headOnly) {
        Answer(socket, HttpResponse(405, "text/plain", "Only GET and HEAD.\n"));
        return;
    }
    const qsizetype query = head.target.indexOf('?');
    // The query is dropped, so "/control?x=1" routes as "/control".
    const QByteArray path = query < 0 ? head.target : head.target.first(query);
    const QByteArray origin = head.FieldCount("origin") == 1 ? head.Field("origin") : QByteArray();
    if (head.Field("upgrade").toLower() == "websocket") {
        if (path != "/control") {
            Answer(socket, HttpResponse(404, "text/plain", "Controls open at /control.\n"));
            return;
        }
        const QByteArray refusal = Refusal(origin);
        // An origin that is not allowed gets a plain 403 carrying the message; other refusals go
        // through the handshake below.
        if (refusal == "origin-not-allowed") {
            LogRefusedOrigin(origin);
            Answer(socket, HttpResponse(403, "text/plain; charset=utf-8",
                                        RefusalMessage(refusal, origin, UserOriginFile()).toUtf8() + '\n'));
            return;
        }
        if (!refusal.isEmpty()) {
            // A page cannot read a refused handshake's status, but it reads a close frame's code
            // and reason: the control opens and closes at once with them.
            qWarning("refused a control for the origin \"%s\": %s", origin.left(256).constData(), refusal.constData());
            const HandshakeAnswer handshake = AnswerHandshake(head);
            // When the handshake is accepted, the 101 and a close frame with TryAgainLater and the
            // refusal as its reason go out in one write.
            Answer(socket, handshake.accepted ? handshake.response + CloseFrame(CloseCode::TryAgainLater, refusal)
                                              : handshake.response);
            return;
        }
        Upgrade(socket, head, origin);
        return;
    }
    if (path == "/access") {
        // A browser sends no Origin with a same-origin GET: the bridge's own demo page asking,
        // whose origin is the Host field checked above.
        const bool ownPage = head.FieldCount("origin") == 0 && head.Field("sec-fetch-site") == "same-origin";
        const QByteArray asking = ownPage ? "http://" + head.Field("host").toLower() : origin;
        const QByteArray refusal = Refusal(asking);
        QJsonObject answer{{QStringLiteral("allowed"), refusal.isEmpty()}};
        if (!refusal.isEmpty()) {
            if (refusal == "origin-not-allowed") {
                LogRefusedOrigin(asking);
            }
            answer.insert(QStringLiteral("reason"), QString::fromLatin1(refusal));
            answer.insert(QStringLiteral("message"), RefusalMessage(refusal, asking, UserOriginFile()));
        }
        // The status is 200 whether or not the origin is refused: the page reads allowed and, when
        // refused, reason and message.
        Answer(socket, HttpResponse(200, "application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact), !headOnly));
        return;
    }
    // Without --demo the root is not served, even though an asset may exist for it.
    if (path == "/" && !m_options.demo) {
        Answer(socket, HttpResponse(404, "text/plain", "Not found.\n", !headOnly));
        return;
    }
    if (const auto asset = m_assets.Find(path)) {
        StaticAnswer answer = StaticResponse(head, *asset, !headOnly);
        // Only the demo page at "/" forbids being framed by other sites.
        Answer(socket, path == "/" ? WithFramingRefused(answer.head) : answer.head, answer.body);
        return;
    }
    Answer(socket, HttpResponse(404, "text/plain", "Not found.\n", !headOnly));
}

void WebHost::LogRefusedOrigin(const QByteArray& origin)
{
    // Once a minute an origin: a page that retries must not fill the log.
    constexpr qint64 kQuietMs = 60000;
    const qint64 now = m_clock.elapsed();
    const auto last = m_refusalsLogged.constFind(origin);
    // An origin logged at 0 s and refused again at 30 s stays silent; at 61 s it is logged again
    // and its time is reset.
    if (last != m_refusalsLogged.constEnd() && now - *last < kQuietMs) {
        return;
    }
    // The map holds at most 1024 origins. When it is full, entries older than a minute are
    // removed, and if none are old enough, a new origin is logged every time without being
    // remembered.
    if (m_refusalsLogged.size() >= 1024) {
        m_refusalsLogged.removeIf([now](const auto& entry) { return now - entry.value() >= kQuietMs; });
    }
    if (m_refusalsLogged.size() < 1024) {
        m_refusalsLogged.insert(origin, now);
    }
    qWarning("refused origin %s: not on the allow-list", origin.left(256).constData());
}

QString WebHost::UserOriginFile() const
{
    // The last origin file listed, or empty if none is configured; the refusal message names it as
    // the file to edit.
    return m_options.originFiles.isEmpty() ? QString() : m_options.originFiles.last();
}

QByteArray WebHost::Refusal(const QByteArray& origin)
{
    // The demo page's controls have places of their own, so that pages reaching for the demo
    // cannot take those of the origins the user allowed.
    if (IsDemoOrigin(origin)) {
        // Demo sessions are counted only against maxDemoControls and never reach the allow-list.
        return ControlsWhere([this](const QByteArray& of) { return IsDemoOrigin(of); }) >= m_options.maxDemoControls
                   ? "too-many-controls"
                   : QByteArray();
    }
    if (!m_origins.Allows(origin)) {
        return "origin-not-allowed";
    }
    // Demo sessions do not count toward maxControls. With maxControlsPerOrigin 2 and two sessions
    // already open from one origin, a third from that origin is refused even if the total is below
    // maxControls.
    if (ControlsWhere([this](const QByteArray& of) { return !IsDemoOrigin(of); }) >= m_options.maxControls ||
        ControlsWhere([&origin](const QByteArray& of) { return of == origin; }) >= m_options.maxControlsPerOrigin) {
        return "too-many-controls";
    }
    return {};
}

bool WebHost::IsDemoOrigin(const QByteArray& origin) const
{
    return m_demoOrigins.contains(origin);
}

int WebHost::ControlsWhere(const std::function<bool(const QByteArray&)>& originMatches) const
{
    // Counts the origins of live sessions; a session leaves m_sessionOrigins when its finished
    // signal is handled.
    return static_cast<int>(std::count_if(m_sessionOrigins.cbegin(), m_sessionOrigins.cend(), originMatches));
}

void WebHost::Answer(QTcpSocket* socket, const QByteArray& response, const QByteArray& body)
{
    // Removes the head handler, so any further bytes from the client are ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    delete socket->findChild<QTimer*>(QStringLiteral("headTimer"));
    // A client that never takes its answer does not keep the connection.
    QTimer::singleShot(m_options.answerTimeoutMs, socket, &QTcpSocket::abort);
    socket->write(response);
    // The body is fed as the client takes it, so a client that reads slowly holds a chunk of it
    // rather than a copy of the whole.
    auto sent = std::make_shared<qsizetype>(0);
    auto feeding = std::make_shared<QMetaObject::Connection>();
    const auto feed = [socket, body, sent, feeding] {
        // Writes more only while less than one chunk is waiting, so the socket holds less than the
        // head plus two chunks of body.
        while (*sent < body.size() && socket->bytesToWrite() < kAnswerChunkBytes) {
            const qsizetype chunk = std::min(kAnswerChunkBytes, body.size() - *sent);
            socket->write(body.constData() + *sent, chunk);
            *sent += chunk;
        }
        // An empty body finishes on the first call, right after the head; disconnectFromHost
        // closes the socket once the pending bytes are written.
        if (*sent == body.size()) {
            QObject::disconnect(*feeding);
            socket->disconnectFromHost();
        }
    };
    *feeding = connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    // The first call writes what fits now; each bytesWritten then adds more.
    feed();
}

void WebHost::Upgrade(QTcpSocket* socket, const HttpHead& head, const QByteArray& origin)
{
    const HandshakeAnswer handshake = AnswerHandshake(head);
    if (!handshake.accepted) {
        // A handshake that fails is answered as plain HTTP and the socket is closed.
        Answer(socket, handshake.response);
        return;
    }
    // The head was peeked: what follows it is the page's first frames.
    socket->skip(ParseHead(socket->peek(kMaxHeadBytes)).length);
    // From here on the page's connection, no longer an HTTP one.
    socket->disconnect();
    // socket->disconnect() also removed the destroyed handler, so the socket is taken out of the
    // set here.
    m_httpConnections.remove(socket);
    // Written before the PageConnection exists, so the 101 precedes any frame.
    socket->write(handshake.response);
    auto* connection = new PageConnection(socket,
                                          {.maxMessageBytes = kMaxMessageBytes,
                                           .maxUnsentBytes = WebSession::kMaxUnsentBytes,
                                           .unreadGraceMs = m_options.unreadGraceMs},
                                          this);
    auto* session = new WebSession(connection,
                                   {.appServer = m_options.appServer,
                                    .limits = m_options.controlLimits,
                                    .wholeInputBudget = m_pendingInput,
                                    .connectionBudget = m_peerConnections},
                                   m_options.pacing, this);
    // The recorded origin is what Refusal counts for later controls.
    m_sessions.push_back(session);
    m_sessionOrigins.insert(session, origin);
    // Both records are removed before deleteLater, so Refusal stops counting the session at once;
    // sessionsChanged drives the idle exit in main.
    connect(session, &WebSession::finished, this, [this, session] {
        std::erase(m_sessions, session);
        m_sessionOrigins.remove(session);
        session->deleteLater();
        emit sessionsChanged();
    });
    // sessionStarted is emitted before sessionsChanged.
    emit sessionStarted(session);
    emit sessionsChanged();
}

} // namespace velkan::web
