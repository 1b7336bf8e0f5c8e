/*
 * Provides the fixture for the bridge tests: a fake local network that stands in for peers and the
 * app server, a WebHost built on it, and helpers that talk to the host over raw TCP or as a page's
 * WebSocket. SetUp starts the network. A test must call Host() before any helper, since they all
 * read m_host's port. TearDown destroys the host before it stops the network. PageSocket keeps
 * every JSON message it receives plus a read cursor, so WaitFor calls find replies in the order
 * they arrived.
 */
#pragma once

#include "channel/base64codec.h"
#include "web/httphead.h"
#include "tools/velkan-localnet/network.h"
#include "channel/protectedtext.h"
#include "web/webhost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velkan::web::pagetest {


// Every wait in these tests gives up after this many milliseconds.
inline constexpr int kWaitMs = 10000;
inline const QByteArray kShop = "https://shop.example";
// How the bridge closes a control it has no place for.
inline const std::pair<int, QByteArray> kNoPlace{1013, "too-many-controls"};

// Builds a shared file where only the path varies; date, size and flags are the same for every
// file.
inline localnet::SharedFile File(std::string path)
{
    return {.path = std::move(path), .date = "2004-01-02 10:11", .size = 100, .flags = 0};
}

// A page's end of one control.
class PageSocket {
public:
    // The origin is given to QWebSocket, which sends it as the handshake's Origin field.
    explicit PageSocket(const QByteArray& origin) : m_socket(QString::fromLatin1(origin))
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // Text that is not a JSON object is stored as an empty object, which no type lookup
            // will match.
            m_messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
    }

    // Whether a session took the control: its hello came. A control the bridge has no place for
    // opens and closes at once.
    bool Open(quint16 port)
    {
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/control").arg(port)));
        // True only when a message arrived. A close before any message means the bridge refused
        // the control or had no place for it.
        return QTest::qWaitFor([&] { return !m_messages.empty() || m_closed(); }, kWaitMs) && !m_messages.empty();
    }

    void Send(const QByteArray& json) { m_socket.sendTextMessage(QString::fromUtf8(json)); }

    // The first message of the type from index on; an empty object when none came in time.
    QJsonObject WaitFor(const QString& type, const std::function<bool(const QJsonObject&)>& also = {})
    {
        QJsonObject found;
        const bool came = QTest::qWaitFor([&] {
            // m_next moves past messages that do not match too, so a message skipped here is never
            // seen by a later WaitFor.
            for (; m_next < m_messages.size(); ++m_next) {
                const QJsonObject& message = m_messages[m_next];
                if (message.value(QStringLiteral("type")).toString() == type && (!also || also(message))) {
                    found = message;
                    ++m_next;
                    return true;
                }
            }
            return false;
        }, kWaitMs);
        return came ? found : QJsonObject();
    }

    // Counts every message received so far of this type, whatever the cursor position.
    [[nodiscard]] int CountOf(const QString& type) const
    {
        return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(), [&](const QJsonObject& m) {
            return m.value(QStringLiteral("type")).toString() == type;
        }));
    }

    QWebSocket& Socket() { return m_socket; }

private:
    bool m_closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState && m_tried; }

    QWebSocket m_socket;
    bool m_tried = true;
    std::vector<QJsonObject> m_messages;
    std::size_t m_next = 0;
};

class WebHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_network.Start();
    }

    void TearDown() override
    {
        m_host.reset();
        m_network.Stop();
    }

    // Each call builds a new host in place of any earlier one. Port 0 lets the system pick a free
    // port, kShop is the only listed origin, and the origins file lies in the temporary directory.
    WebHost& Host(int perOrigin = 8, const std::function<void(WebHostOptions&)>& tune = {})
    {
        WebHostOptions options;
        options.port = 0;
        options.allowedOrigins = {kShop};
        options.originFiles = {m_dir.filePath(QStringLiteral("web-origins"))};
        options.appServer = {"127.0.0.1", m_network.AppServerPort(), 10000};
        options.maxControlsPerOrigin = perOrigin;
        if (tune) {
            tune(options);
        }
        m_host = std::make_unique<WebHost>(options);
        // Listen returns an empty string on success.
        EXPECT_EQ(m_host->Listen(), QString());
        return *m_host;
    }

    // Sends the bytes on a connection of its own and returns all the bridge answered.
    QByteArray Exchange(const QByteArray& bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_host->Port());
        QByteArray answer;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
        socket.write(bytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
        return answer + socket.readAll();
    }

    QByteArray Get(const QByteArray& target, const QByteArray& extra = {})
    {
        // The Host line names the bridge, so these requests pass the Host check. Each extra line
        // must end in CRLF, since the blank line follows directly.
        return Exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_host->Port()) +
                        "\r\n" + extra + "\r\n");
    }

    // The code sits at offsets 9 to 11 of the status line; for example "HTTP/1.1 403 Forbidden"
    // gives 403. An empty response gives 0.
    static int Status(const QByteArray& response) { return response.mid(9, 3).toInt(); }

    // The code and reason of a close frame right after an accepted handshake; 0 when none.
    static std::pair<int, QByteArray> CloseAfterHandshake(const QByteArray& response)
    {
        const qsizetype end = response.indexOf("\r\n\r\n");
        const QByteArray frame = response.mid(end + 4);
        // 0x88 is a final frame with the close opcode. Server frames are unmasked, so the length
        // byte is read directly.
        if (Status(response) != 101 || frame.size() < 4 || static_cast<quint8>(frame[0]) != 0x88) {
            return {0, {}};
        }
        const int length = static_cast<quint8>(frame[1]);
        // The code is the first two payload bytes, big-endian, and the reason is the rest. For
        // example 1013 arrives as 0x03 0xF5, and with the 17-byte "too-many-controls" the length
        // byte is 19.
        return {static_cast<quint8>(frame[2]) << 8 | static_cast<quint8>(frame[3]), frame.mid(4, length - 2)};
    }

    QByteArray Handshake(const QByteArray& origin)
    {
        // A WebSocket upgrade request with a fixed key; only the Origin varies.
        return Get("/control", "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: " + origin + "\r\n");
    }

    static std::string UserParam()
    {
        channel::BlowFish cipher;
        EXPECT_TRUE(cipher.Initialize("3vindermok"));
        // Encrypts a fixed user record with the channel cipher and encodes it as Base64, giving
        // the param that activation expects.
        return channel::EncryptToBase64(cipher, "x|tester|c|d|e||0|0");
    }

    // The page's activation with the tester's param.
    static QByteArray ActivateAsUser()
    {
        // QJsonDocument quotes the param, and Compact gives a single-line message.
        return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("activate")},
                                         {QStringLiteral("props"), QJsonObject{{QStringLiteral("param"),
                                                                                QString::fromStdString(UserParam())}}}})
            .toJson(QJsonDocument::Compact);
    }

    QTemporaryDir m_dir;
    localnet::Network m_network;
    std::unique_ptr<WebHost> m_host;
};

} // namespace velkan::web::pagetest
