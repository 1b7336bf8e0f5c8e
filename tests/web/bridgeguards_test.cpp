/*
 * Tests the web bridge's guards against pages that misbehave: who may fetch the demo page and open
 * a control, how many controls and HTTP connections are let in, how pages that never read or never
 * activate are closed, how an unmasked frame is answered and how a burst of sorts is spaced. Each
 * test starts a host through the fixture's Host, changing options with a lambda, and talks to it
 * through PageSocket or through RawPage, which writes the handshake and frames itself and decodes
 * the bridge's close frame. Most checks wait with QTest::qWaitFor, up to kWaitMs or a multiple of
 * it.
 */
#include "tests/web/pageframes.h"
#include "tests/web/webhostfixture.h"
#include "web/pageconnection.h"
#include "web/websession.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velkan::web {
namespace {

using namespace pagetest;

// The fixed part of a WebSocket version 13 upgrade request, key included; Open adds the request
// line, Host and Origin around it.
constexpr QByteArrayView kHandshakeFields = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";

// A page's end written by hand, as a hostile page would: it sends what it likes and reads only
// when asked to.
class RawPage {
public:
    // Returns true only if the status line is 101: it waits until the header's blank line arrives
    // or the bridge drops the connection, then strips the header so frames sent right behind it
    // stay in m_received for CloseCodeAtEnd.
    bool Open(quint16 port, const QByteArray& origin)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        // Origin is the only field that differs between pages, and it is what decides whether the
        // bridge gives the page a place.
        m_socket.write("GET /control HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
                       kHandshakeFields.toByteArray() + "Origin: " + origin + "\r\n\r\n");
        const bool answered = QTest::qWaitFor([&] {
            m_received += m_socket.readAll();
            return m_received.contains("\r\n\r\n") || m_socket.state() == QAbstractSocket::UnconnectedState;
        }, kWaitMs);
        const bool upgraded = answered && m_received.startsWith("HTTP/1.1 101 ");
        m_received.remove(0, m_received.indexOf("\r\n\r\n") + 4);
        return upgraded;
    }

    // 0x81 is a final text frame; PageFrame masks it, as a page's frames must be.
    void Send(QByteArrayView json) { m_socket.write(PageFrame(0x81, json.toByteArray())); }
    // Lets a test write raw bytes or shrink the read buffer directly.
    QTcpSocket& Socket() { return m_socket; }

    // The bridge's frames until it closed the connection: the close frame's code, 0 for none.
    int CloseCodeAtEnd()
    {
        // Starts from bytes left over from Open, waits for the bridge to close, then walks frame
        // by frame: the opcode is the low four bits of the first byte and the length the low seven
        // of the second, 126 or 127 meaning a 2- or 8-byte big-endian length follows. Frames from
        // the bridge are read with no mask key, so a close frame of bytes 0x88 0x02 0x03 0xF0
        // gives code 1008.
        QByteArray bytes = std::exchange(m_received, {});
        // The wait's result is ignored: if the bridge has not closed within kWaitMs, the frames
        // read so far are searched anyway.
        static_cast<void>(QTest::qWaitFor([&] {
            bytes += m_socket.readAll();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        }, kWaitMs));
        bytes += m_socket.readAll();
        qsizetype at = 0;
        while (bytes.size() - at >= 2) {
            const auto opcode = static_cast<std::uint8_t>(bytes[at]) & 0x0F;
            qint64 length = static_cast<std::uint8_t>(bytes[at + 1]) & 0x7F;
            qsizetype head = 2;
            if (length == 126) {
                length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
                head = 4;
            } else if (length == 127) {
                length = qFromBigEndian<quint64>(bytes.constData() + at + 2);
                head = 10;
            }
            // Only a close frame carrying at least the two code bytes counts; a close with no
            // code, like no close at all, ends in 0.
            if (opcode == 0x8 && length >= 2) {
                return qFromBigEndian<quint16>(bytes.constData() + at + head);
            }
            // A frame cut off at the end moves at past the end of the bytes, which ends the loop.
            at += head + length;
        }
        return 0;
    }

private:
    QTcpSocket m_socket;
    // Bytes read but not yet parsed, carried from Open into CloseCodeAtEnd.
    QByteArray m_received;
};

class BridgeGuardsTest : public WebHostTest {
protected:
    // The message that turns an opened control into an active one, which the activation time-out
    // then leaves alone.
    static void Activate(RawPage& page)
    {
        page.Send(R"({"type":"activate","props":{}})");
    }
};

TEST_F(BridgeGuardsTest, TheDemoPageIsServedOnlyWhenAskedForAndNeverInsideAnotherSite)
{
    // With default options the demo is off: the root is 404, a control from the host's own address
    // gets 403, and a same-origin fetch of /access is answered with origin-not-allowed.
    Host();
    const QByteArray own = "http://127.0.0.1:" + QByteArray::number(m_host->Port());
    EXPECT_EQ(Status(Get("/")), 404);
    EXPECT_EQ(Status(Handshake(own)), 403);
    EXPECT_TRUE(Get("/access", "Sec-Fetch-Site: same-origin\r\n").contains("origin-not-allowed"));

    // Host is called again with the demo on; only the page's head is searched, so text in the body
    // cannot satisfy the framing checks.
    Host(8, [](WebHostOptions& options) { options.demo = true; });
    const QByteArray page = Get("/?search=mp3&param=x");
    EXPECT_EQ(Status(page), 200);
    const QByteArray head = page.left(page.indexOf("\r\n\r\n"));
    EXPECT_TRUE(head.contains("\r\nContent-Security-Policy: frame-ancestors 'none'\r\n"));
    EXPECT_TRUE(head.contains("\r\nX-Frame-Options: DENY\r\n"));
}

TEST_F(BridgeGuardsTest, DemoControlsTakeTwoPlacesOfTheirOwnAndNoneOfTheAllowedOrigins)
{
    Host(8, [](WebHostOptions& options) { options.demo = true; });
    const QByteArray port = QByteArray::number(m_host->Port());
    std::vector<std::unique_ptr<PageSocket>> frames;
    int opened = 0;
    // Eight tries from each of three loopback spellings of the host's own origin, 24 in all, must
    // open exactly two controls between them; the eight shop pages that follow all still open, and
    // only a ninth shop handshake is refused with kNoPlace.
    for (const QByteArray host : {"127.0.0.1", "localhost", "[::1]"}) {
        for (int i = 0; i < 8; ++i) {
            frames.push_back(std::make_unique<PageSocket>("http://" + host + ':' + port));
            opened += frames.back()->Open(m_host->Port()) ? 1 : 0;
        }
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(m_host->SessionCount(), 2);
    std::vector<std::unique_ptr<PageSocket>> shop;
    for (int i = 0; i < 8; ++i) {
        shop.push_back(std::make_unique<PageSocket>(kShop));
        EXPECT_TRUE(shop.back()->Open(m_host->Port())) << i;
    }
    EXPECT_EQ(CloseAfterHandshake(Handshake(kShop)), kNoPlace);
}

// A page that asks and never reads: the bridge stops reading it once its answers pass the limit,
// so what it holds for the page stays within the limit and one message, and after the grace
// the page is closed and its search with it.
TEST_F(BridgeGuardsTest, APageThatNeverReadsIsHeldToItsLimitThenClosed)
{
    // Three floods whose frames each draw an answer from the bridge; the pings carry 125 bytes,
    // the most a control frame may hold.
    const struct {
        const char* what;
        QByteArray frame;
    } floods[] = {
        {"server-information requests", PageFrame(0x81, R"({"type":"serverinfo","row":-1,"gen":0})")},
        {"pings", PageFrame(0x89, QByteArray(125, 'p'))},
        {"connect requests", PageFrame(0x81, R"({"type":"connect","row":-1,"gen":0})")},
    };
    for (const auto& flood : floods) {
        // Each flood gets a fresh host with a 1500 ms grace, reset at the end of the loop so the
        // next starts with no sessions.
        Host(8, [](WebHostOptions& options) { options.unreadGraceMs = 1500; });
        RawPage page;
        ASSERT_TRUE(page.Open(m_host->Port(), kShop)) << flood.what;
        Activate(page);
        // With a one-byte read buffer the socket stops draining the kernel, so the bridge's writes
        // back up and its unsent count grows.
        page.Socket().setReadBufferSize(1); // reads nothing more
        QByteArray burst;
        for (int i = 0; i < 10000; ++i) {
            burst += flood.frame;
        }
        for (int i = 0; i < 100; ++i) { // a million in all
            page.Socket().write(burst);
        }
        // The session shows up once the bridge has read the activate message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 1; }, kWaitMs));
        const PageConnection* connection = m_host->Sessions()[0]->Connection();
        qint64 most = 0;
        QElapsedTimer congested;
        // Filling a megabyte with one small answer at a time is slow in the sanitizer build on a
        // busy machine: seconds, not the usual wait.
        static_cast<void>(QTest::qWaitFor([&] {
            if (m_host->SessionCount() == 0) {
                return true;
            }
            most = std::max(most, connection->Unsent());
            if (!congested.isValid() && connection->Congested()) {
                congested.start();
            }
            return false;
        }, 6 * kWaitMs));
        // Over the limit, but by no more than 1024 bytes, one answer's worth, so the bridge
        // stopped reading the page as soon as it went over.
        EXPECT_GT(most, WebSession::kMaxUnsentBytes) << flood.what << ": the page never passed its limit";
        EXPECT_LE(most, WebSession::kMaxUnsentBytes + 1024) << flood.what;
        EXPECT_EQ(m_host->SessionCount(), 0) << flood.what << ": not closed after the grace";
        // At least 1400 ms from the first congestion to the close: the 1500 ms grace less some
        // slack for sampling.
        EXPECT_GE(congested.elapsed(), 1400) << flood.what;
        m_host.reset();
    }
}

TEST_F(BridgeGuardsTest, ControlsNeverActivatedGiveTheirPlacesBack)
{
    // A 2000 ms activation time-out lets the test end within seconds.
    Host(8, [](WebHostOptions& options) { options.pacing.activationTimeoutMs = 2000; });
    std::vector<std::unique_ptr<RawPage>> idle;
    // Eight pages that open and never activate fill every place the shop's origin has, so a ninth
    // handshake is refused with kNoPlace.
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<RawPage>());
        ASSERT_TRUE(idle.back()->Open(m_host->Port(), kShop));
    }
    EXPECT_EQ(CloseAfterHandshake(Handshake(kShop)), kNoPlace);
    // One that activates keeps its place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 8; }, kWaitMs));
    // active is opened only after the idle pages have been closed, since it needs a free place.
    RawPage active;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 0; }, kWaitMs));
    // 1008, policy violation in RFC 6455, ends the first idle page's connection once its time-out
    // has passed.
    EXPECT_EQ(idle.front()->CloseCodeAtEnd(), 1008);
    ASSERT_TRUE(active.Open(m_host->Port(), kShop));
    Activate(active);
    // 2500 ms, beyond the 2000 ms time-out, shows the activated control is not closed by it.
    QTest::qWait(2500);
    EXPECT_EQ(m_host->SessionCount(), 1);
}

TEST_F(BridgeGuardsTest, HttpConnectionsAreBoundedAndAnAnswerNotTakenIsDropped)
{
    Host(8, [](WebHostOptions& options) {
        // At most three HTTP connections, and 500 ms for an answer to be taken.
        options.maxHttpConnections = 3;
        options.answerTimeoutMs = 500;
    });
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // Three connections that send nothing take every place, so the fourth's request is dropped and
    // nothing at all comes back.
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, m_host->Port());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->HttpConnectionCount() == 3; }, kWaitMs));
    // The next is closed at once, unanswered.
    QTcpSocket over;
    over.connectToHost(QHostAddress::LocalHost, m_host->Port());
    over.write("GET /access HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_host->Port()) + "\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return over.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_EQ(over.readAll(), QByteArray());
    // Closing the three frees their places; the count must reach zero so the next part starts from
    // a known state.
    silent.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->HttpConnectionCount() == 0; }, kWaitMs));

    // A client that asks for the font and reads almost nothing: its answer waits in the bridge
    // until the time-out, then goes with the connection.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_host->Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QByteArray request = "GET /font/VelkanGothic.ttf HTTP/1.1\r\nHost: 127.0.0.1:" +
                               QByteArray::number(m_host->Port()) + "\r\n\r\n";
    ASSERT_EQ(::write(client, request.constData(), request.size()), request.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_host->HttpConnectionCount() == 1; }, kWaitMs));
    // After 200 ms, short of the 500 ms time-out, the connection is still held; the next wait then
    // sees it dropped.
    QTest::qWait(200);
    EXPECT_EQ(m_host->HttpConnectionCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_host->HttpConnectionCount() == 0; }, kWaitMs));
    ::close(client);
}

TEST_F(BridgeGuardsTest, AnUnmaskedFrameClosesTheControlWith1002)
{
    Host();
    RawPage page;
    ASSERT_TRUE(page.Open(m_host->Port(), kShop));
    // false sends the frame unmasked; an unmasked frame from a client is a protocol error, whose
    // close code is 1002.
    page.Socket().write(PageFrame(0x81, R"({"type":"activate","props":{}})", false));
    EXPECT_EQ(page.CloseCodeAtEnd(), 1002);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 0; }, kWaitMs));
}

TEST_F(BridgeGuardsTest, SortsOfALongListAreMergedAndSpaced)
{
    // Three matching files from one peer give three rows, more than largeSortRows of 2, so each
    // sort counts as large and sorts are spaced 600 ms apart.
    m_network.AddPeer({.nick = "kim", .speed = 100, .files = {File("a.txt"), File("b.txt"), File("c.txt")}});
    Host(8, [](WebHostOptions& options) {
        options.pacing.largeSortRows = 2;
        options.pacing.largeSortIntervalMs = 600;
    });
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    page.Send(ActivateAsUser());
    page.Send(R"({"type":"search","text":"txt"})");
    ASSERT_FALSE(page.WaitFor(QStringLiteral("searchidle")).isEmpty());
    ASSERT_GT(m_host->Sessions()[0]->Model().rowCount(), 2);
    QSignalSpy sorted(&m_host->Sessions()[0]->Model(), &QAbstractItemModel::layoutChanged);
    QElapsedTimer clock;
    clock.start();
    // Five sorts sent back to back, columns 0 to 4, all descending.
    for (int column = 0; column < 5; ++column) {
        page.Send(R"({"type":"sort","column":)" + QByteArray::number(column) + R"(,"ascending":false})");
    }
    // Waits for the state reporting column 4, the last sort asked for, so the merged sort has been
    // applied.
    const QJsonObject last = page.WaitFor(QStringLiteral("state"), [](const QJsonObject& state) {
        return state.value(QStringLiteral("sortColumn")).toInt() == 4;
    });
    ASSERT_FALSE(last.isEmpty());
    // The first at once, the four after it merged into one a spacing later.
    EXPECT_EQ(sorted.count(), 2);
    // At least 550 ms: the 600 ms spacing less slack, since the merged sort waits out the spacing
    // after the first.
    EXPECT_GE(clock.elapsed(), 550);
    // The merged sort keeps the last request's direction.
    EXPECT_FALSE(last.value(QStringLiteral("sortAscending")).toBool());
}

} // namespace
} // namespace velkan::web
