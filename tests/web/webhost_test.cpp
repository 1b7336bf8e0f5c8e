/*
 * Drives a WebHost over real local sockets to check its HTTP and WebSocket behaviour end to end.
 * Each test adds any fake peers to m_network, then builds the bridge with Host(), sometimes tuning
 * its options first. Plain requests go through Get and Exchange and are judged by the status code
 * that Status reads. Controls are opened with PageSocket, which sends JSON commands and waits for
 * typed replies in arrival order. The later tests read the host's sessions, its shared
 * peer-connection pool and its pending-input budget directly, to see how several controls share
 * them.
 */
#include "tests/web/webhostfixture.h"
#include "ui/panelmetrics.h"
#include "web/websession.h"

#include <QImage>
#include <QJsonArray>

namespace velkan::web {
namespace {

using namespace pagetest;

TEST_F(WebHostTest, RequestsMustNameTheBridgeInTheirHostField)
{
    Host();
    // The bridge listens on port 0, so its real port is read back here and built into every Host
    // line that should pass.
    const QByteArray port = QByteArray::number(m_host->Port());
    const struct {
        QByteArray hostLines;
        int status;
    } cases[] = {
        {"Host: 127.0.0.1:" + port + "\r\n", 200},
        {"Host: localhost:" + port + "\r\n", 200},
        {"Host: rebound.example:" + port + "\r\n", 403},
        {"Host: 127.0.0.1:" + QByteArray::number(m_host->Port() + 1) + "\r\n", 403},
        {"", 403},
        {"Host: 127.0.0.1:" + port + "\r\nHost: evil.example\r\n", 403},
    };
    for (const auto& [hostLines, status] : cases) {
        // The script path is a page the bridge serves, so a 403 here can only come from the Host
        // check.
        EXPECT_EQ(Status(Exchange("GET /velkanfilesearch.js HTTP/1.1\r\n" + hostLines + "\r\n")), status)
            << hostLines.toStdString();
    }
    // Once the Host check passes, an unknown path gets 404 and a POST to a known path gets 405.
    EXPECT_EQ(Status(Get("/nothing-here")), 404);
    EXPECT_EQ(Status(Exchange("POST /access HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n")), 405);
}

TEST_F(WebHostTest, HeadsAreBoundedAndMustBeHttp)
{
    Host();
    // The fill stays 100 bytes under the bound, which leaves room for the request line and the
    // Host line.
    EXPECT_EQ(Status(Get("/access", "X-Fill: " + QByteArray(kMaxHeadBytes - 100, 'a') + "\r\n")), 200);
    // A fill of exactly kMaxHeadBytes cannot fit once the other lines are added, so the head is
    // refused with 431.
    EXPECT_EQ(Status(Get("/access", "X-Fill: " + QByteArray(kMaxHeadBytes, 'a') + "\r\n")), 431);
    // These bytes hold no line end at all, and they are still refused with 431, not left waiting
    // for the end of the head.
    EXPECT_EQ(Status(Exchange(QByteArray(3 * kMaxHeadBytes, 'a'))), 431);
    // A first line that is not an HTTP request line gets 400.
    EXPECT_EQ(Status(Exchange("HELLO\r\n\r\n")), 400);
}

TEST_F(WebHostTest, ServesPicturesAndTheirDoubles)
{
    Host();
    // Numbered pictures, their @2x doubles, icons at 16 and 32, the one-underscore icon name, and
    // the named picture must all decode as PNG.
    for (const QByteArray path : {"/pictures/202.png", "/pictures/202@2x.png", "/icons/16/mp3.png", "/icons/32/txt.png",
                                  "/icons/16/_.png", "/pictures/icon.png"}) {
        const QByteArray response = Get(path);
        ASSERT_EQ(Status(response), 200) << path.toStdString();
        QImage image;
        // The body starts 4 bytes past the first blank line, which ends the head.
        ASSERT_TRUE(image.loadFromData(response.mid(response.indexOf("\r\n\r\n") + 4), "PNG")) << path.toStdString();
        if (path.startsWith("/icons/")) {
            EXPECT_EQ(image.width(), path.startsWith("/icons/16/") ? 16 : 32);
        }
    }
    QImage normal;
    QImage doubled;
    const QByteArray one = Get("/pictures/202.png");
    const QByteArray two = Get("/pictures/202@2x.png");
    ASSERT_TRUE(normal.loadFromData(one.mid(one.indexOf("\r\n\r\n") + 4)));
    ASSERT_TRUE(doubled.loadFromData(two.mid(two.indexOf("\r\n\r\n") + 4)));
    // The @2x picture must be exactly twice the plain one in each dimension.
    EXPECT_EQ(doubled.size(), normal.size() * 2);
    // Each of these gets 404: a path that climbs out with "..", an unknown number, an upper-case
    // name, a seventeen-letter name, size 24, a double underscore, and an underscore inside a
    // name.
    for (const char* bad : {"/pictures/../CMakeLists.png", "/pictures/999.png", "/icons/16/MP3.png",
                            "/icons/16/abcdefghijklmnopq.png", "/icons/24/mp3.png", "/icons/16/__.png",
                            "/icons/16/a_b.png"}) {
        EXPECT_EQ(Status(Get(bad)), 404) << bad;
    }
}

TEST_F(WebHostTest, PicturesAreTransparentWhereThePanelDrawsThemSo)
{
    Host();
    // Fetches a picture and converts it to ARGB32, so that every image can be read the same way
    // with qAlpha and pixel masks.
    const auto picture = [&](const QByteArray& path) {
        const QByteArray response = Get(path);
        QImage image;
        EXPECT_TRUE(image.loadFromData(response.mid(response.indexOf("\r\n\r\n") + 4), "PNG")) << path.toStdString();
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    const struct {
        QByteArray path;
        bool keyed; // magenta (the folder strip: its first pixel's colour) made transparent
    } cases[] = {
        {"/pictures/202.png", true}, {"/pictures/218@2x.png", true}, {"/pictures/219.png", true},
        {"/pictures/220.png", true}, {"/pictures/220@2x.png", true},
        {"/pictures/213.png", false}, {"/pictures/213@2x.png", false},
    };
    for (const auto& [path, keyed] : cases) {
        const QImage image = picture(path);
        // For each picture this counts its fully transparent pixels and its opaque pixels that are
        // still pure magenta.
        int transparent = 0;
        int magenta = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                transparent += qAlpha(pixel) == 0 ? 1 : 0;
                // The 0xFFFFFF mask drops the alpha byte, so only the colour is compared with
                // magenta, and only in pixels that are not transparent.
                magenta += qAlpha(pixel) != 0 && (pixel & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
            }
        }
        // No picture may keep visible magenta, keyed or not.
        EXPECT_EQ(magenta, 0) << path.toStdString();
        // Keyed pictures must have some transparent pixels, and the unkeyed 213 pair must have
        // none.
        EXPECT_EQ(transparent > 0, keyed) << path.toStdString();
    }
}

TEST_F(WebHostTest, AccessTellsAnyPageWhetherItMayOpenAControl)
{
    // This test runs with the demo option on.
    Host(8, [](WebHostOptions& options) { options.demo = true; });
    const auto access = [&](const QByteArray& originLine) {
        const QByteArray response = Get("/access", originLine);
        // Every /access answer carries the wildcard allow-origin header, refused or not, so any
        // page can read the verdict.
        EXPECT_TRUE(response.contains("Access-Control-Allow-Origin: *"));
        return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object();
    };
    EXPECT_TRUE(access("Origin: " + kShop + "\r\n").value(QStringLiteral("allowed")).toBool());
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(m_host->Port()) + "\r\n";
    EXPECT_TRUE(access(own).value(QStringLiteral("allowed")).toBool());
    // The bridge's own demo page: a browser sends no Origin with a same-origin GET, only this.
    EXPECT_TRUE(access("Sec-Fetch-Site: same-origin\r\n").value(QStringLiteral("allowed")).toBool());
    // The refused cases are a foreign origin, the literal "null", no fields at all, a cross-site
    // fetch, and a foreign Origin sent together with same-origin. In that last case the Origin
    // line decides.
    for (const QByteArray& refused : {QByteArray("Origin: https://evil.example\r\n"), QByteArray("Origin: null\r\n"),
                                     QByteArray(), QByteArray("Sec-Fetch-Site: cross-site\r\n"),
                                     QByteArray("Origin: https://evil.example\r\nSec-Fetch-Site: same-origin\r\n")}) {
        const QJsonObject answer = access(refused);
        EXPECT_FALSE(answer.value(QStringLiteral("allowed")).toBool());
        EXPECT_EQ(answer.value(QStringLiteral("reason")).toString(), QStringLiteral("origin-not-allowed"));
    }
    // In the panel's language, naming the page's origin and the user's file that would allow it.
    const QString message = access("Origin: https://evil.example\r\n").value(QStringLiteral("message")).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("https://evil.example"))) << qPrintable(message);
    // The refusal message must name the origins file in the fixture's temporary directory, which
    // is where a user would add the origin.
    EXPECT_TRUE(message.contains(m_dir.filePath(QStringLiteral("web-origins")))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("허용 목록"))) << qPrintable(message);
}

TEST_F(WebHostTest, PreflightsBeforeReachingThisMachineAreAnsweredForAllowedOriginsOnly)
{
    Host();
    // Builds an OPTIONS request to /access that always asks for GET; the caller's fields are added
    // before the blank line.
    const auto preflight = [&](const QByteArray& fields) {
        return Exchange("OPTIONS /access HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_host->Port()) +
                        "\r\nAccess-Control-Request-Method: GET\r\n" + fields + "\r\n");
    };
    const QByteArray asked = preflight("Origin: " + kShop + "\r\nAccess-Control-Request-Private-Network: true\r\n");
    EXPECT_EQ(Status(asked), 204);
    // An allowed preflight gets 204 and its exact origin echoed back, not the wildcard.
    EXPECT_TRUE(asked.contains("\r\nAccess-Control-Allow-Origin: " + kShop + "\r\n"));
    EXPECT_TRUE(asked.contains("\r\nAccess-Control-Allow-Private-Network: true\r\n"));
    // The answer grants only the network field the page asked for: asked for Private-Network, it
    // never mentions Local-Network, and the other way round below.
    EXPECT_FALSE(asked.contains("Local-Network"));
    const QByteArray local = preflight("Origin: " + kShop + "\r\nAccess-Control-Request-Local-Network: true\r\n");
    EXPECT_EQ(Status(local), 204);
    EXPECT_TRUE(local.contains("\r\nAccess-Control-Allow-Local-Network: true\r\n"));
    EXPECT_FALSE(local.contains("Private-Network"));
    for (const QByteArray& refused : {QByteArray("Origin: https://evil.example\r\n"), QByteArray("Origin: null\r\n"),
                                     QByteArray()}) {
        // Foreign, "null" and missing origins get 403 and no Private-Network grant, even though
        // each asks for one.
        const QByteArray answer = preflight(refused + "Access-Control-Request-Private-Network: true\r\n");
        EXPECT_EQ(Status(answer), 403) << refused.constData();
        EXPECT_FALSE(answer.contains("Allow-Private-Network")) << refused.constData();
    }
}

// This is a global because the handler below must be a capture-free lambda to convert to the
// function pointer that qInstallMessageHandler takes.
std::vector<QString> g_warnings;

TEST_F(WebHostTest, ARefusedOriginIsLoggedOnceAMinute)
{
    Host();
    g_warnings.clear();
    // Every Qt message is captured from here until the previous handler is put back.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        g_warnings.push_back(text);
    });
    // evil.example is refused three times here, twice through /access and once through a
    // handshake, yet it must be logged only once; other.example is a separate origin with its own
    // log line.
    Get("/access", "Origin: https://evil.example\r\n");
    EXPECT_EQ(Status(Handshake("https://evil.example")), 403);
    Get("/access", "Origin: https://evil.example\r\n");
    Get("/access", "Origin: https://other.example\r\n");
    // The old handler goes back before the checks, so a failed EXPECT does not leave Qt messages
    // captured.
    qInstallMessageHandler(previous);
    const auto logged = [](const QString& line) { return std::count(g_warnings.begin(), g_warnings.end(), line); };
    EXPECT_EQ(logged(QStringLiteral("refused origin https://evil.example: not on the allow-list")), 1);
    EXPECT_EQ(logged(QStringLiteral("refused origin https://other.example: not on the allow-list")), 1);
}

TEST_F(WebHostTest, ARefusedOriginStartsNothing)
{
    Host();
    // A refused handshake is answered with 403 and is not upgraded, for a foreign origin and for
    // "null" alike.
    EXPECT_EQ(Status(Handshake("https://evil.example")), 403);
    EXPECT_EQ(Status(Handshake("null")), 403);
    PageSocket page("https://evil.example");
    EXPECT_FALSE(page.Open(m_host->Port()));
    // No session was made, and the fake app server saw no connection, so a refused origin causes
    // no outside traffic.
    EXPECT_EQ(m_host->SessionCount(), 0);
    EXPECT_EQ(m_network.AppServerCounters().accepted, 0u);
}

TEST_F(WebHostTest, ControlsPerOriginAreLimited)
{
    // Each origin may hold only one control here.
    Host(1, [](WebHostOptions& options) { options.demo = true; });
    auto first = std::make_unique<PageSocket>(kShop);
    ASSERT_TRUE(first->Open(m_host->Port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 1; }, kWaitMs));
    // The second kShop handshake is accepted with 101, then closed at once with 1013 and the
    // reason "too-many-controls".
    EXPECT_EQ(CloseAfterHandshake(Handshake(kShop)), kNoPlace);
    // While kShop holds its one control, /access reports that limit to kShop pages.
    EXPECT_TRUE(Get("/access", "Origin: " + kShop + "\r\n").contains("too-many-controls"));
    // Another origin has its own count.
    PageSocket own("http://127.0.0.1:" + QByteArray::number(m_host->Port()));
    EXPECT_TRUE(own.Open(m_host->Port()));
    first->Socket().close();
    // The count returns to 1, not 0, because the own-origin control is still open. The freed kShop
    // place can then be taken again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 1; }, kWaitMs));
    PageSocket again(kShop);
    EXPECT_TRUE(again.Open(m_host->Port()));
}

TEST_F(WebHostTest, OversizedMessagesCloseTheControlWith1009)
{
    Host();
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    // The search text alone is kMaxMessageBytes long, so the JSON around it pushes the message
    // past the limit.
    page.Send(R"({"type":"search","text":")" + QByteArray(WebHost::kMaxMessageBytes, 'a') + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Socket().state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // The bridge closes with 1009 (too much data) and drops the session.
    EXPECT_EQ(page.Socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 0; }, kWaitMs));
}

TEST_F(WebHostTest, BadMessagesGetAnErrorAndTheControlKeepsWorking)
{
    Host();
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    // The cases are text that is not JSON, an unknown type, and a window of 5000 rows, which is
    // refused. Each gets an error message, and the control stays open.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"type":"unheard-of"})"),
                                 QByteArray(R"({"type":"window","first":0,"count":5000})")}) {
        page.Send(bad);
        EXPECT_FALSE(page.WaitFor(QStringLiteral("error")).isEmpty()) << bad.toStdString();
    }
    // A binary frame is refused as malformed-message, which shows that only text frames carry
    // commands.
    page.Socket().sendBinaryMessage("\x01\x02");
    EXPECT_EQ(page.WaitFor(QStringLiteral("error")).value(QStringLiteral("reason")).toString(),
              QStringLiteral("malformed-message"));
    // Activation with empty props still succeeds after all the errors, so none of them broke the
    // session.
    page.Send(R"({"type":"activate","props":{}})");
    EXPECT_FALSE(page.WaitFor(QStringLiteral("activated")).isEmpty());
}

TEST_F(WebHostTest, RowsArriveSortAndConnectNamesTheRowOfItsGeneration)
{
    // kim shares one file inside a folder, so the search "t" shows two rows for kim, a folder row
    // and a file row, plus one row for *star: three in all.
    m_network.AddPeer({.nick = "kim", .speed = 100, .files = {File("C:\\a b\\x.txt")}});
    m_network.AddPeer({.nick = "*star", .speed = 100, .files = {File("top.txt")}});
    Host();
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    page.Send(ActivateAsUser());
    ASSERT_FALSE(page.WaitFor(QStringLiteral("activated")).isEmpty());
    // The window is opened before the search, so state messages carry the rows themselves, not
    // just their count.
    page.Send(R"({"type":"window","first":0,"count":10})");
    page.Send(R"({"type":"search","text":"t"})");
    // The last state comes before the search is reported idle.
    const QJsonObject rows = page.WaitFor(QStringLiteral("state"), [](const QJsonObject& state) {
        return state.value(QStringLiteral("rowCount")).toInt() == 3 && state.contains(QStringLiteral("rows"));
    });
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_FALSE(page.WaitFor(QStringLiteral("searchidle")).isEmpty());

    // Sorting bumps the generation. The wait takes the first state with a higher gen that also
    // carries rows.
    page.Send(R"({"type":"sort","column":0,"ascending":false})");
    const QJsonObject sorted = page.WaitFor(QStringLiteral("state"), [&](const QJsonObject& state) {
        return state.value(QStringLiteral("gen")).toInt() > rows.value(QStringLiteral("gen")).toInt() &&
               state.contains(QStringLiteral("rows"));
    });
    ASSERT_FALSE(sorted.isEmpty());
    const QJsonArray list = sorted.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(list.size(), 3);
    // Descending by nick: kim's folder row, kim's file row, then *star's file.
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("cells")).toArray()[0].toString(), QStringLiteral("kim"));
    EXPECT_EQ(list[1].toObject().value(QStringLiteral("ext")).toString(), QStringLiteral("txt"));
    EXPECT_EQ(list[2].toObject().value(QStringLiteral("cells")).toArray()[1].toString(), QStringLiteral("top.txt"));

    const QByteArray oldGen = QByteArray::number(rows.value(QStringLiteral("gen")).toInt());
    const QByteArray gen = QByteArray::number(sorted.value(QStringLiteral("gen")).toInt());
    // A connect that names the generation from before the sort is refused as stale. Row numbers
    // from the old order could point at a different file.
    page.Send(R"({"type":"connect","row":1,"gen":)" + oldGen + "}");
    EXPECT_EQ(page.WaitFor(QStringLiteral("error")).value(QStringLiteral("reason")).toString(),
              QStringLiteral("stale-generation"));
    page.Send(R"({"type":"connect","row":1,"gen":)" + gen + "}");
    const QJsonObject fired = page.WaitFor(QStringLiteral("Connect"));
    // Exactly one Connect fires, for row 1 (kim's file row). It carries the folder both encoded
    // with Base64Codec and as plain text.
    EXPECT_EQ(page.CountOf(QStringLiteral("Connect")), 1);
    EXPECT_EQ(fired.value(QStringLiteral("nick")).toString(), QStringLiteral("kim"));
    EXPECT_EQ(fired.value(QStringLiteral("folder")).toString().toStdString(),
              channel::Base64Codec::Encode("C:\\a b"));
    EXPECT_EQ(fired.value(QStringLiteral("folderText")).toString(), QStringLiteral("C:\\a b"));

    // The download button with nothing selected: the native panel's message box.
    page.Send(R"({"type":"connect","row":-1,"gen":)" + gen + "}");
    EXPECT_EQ(page.WaitFor(QStringLiteral("message")).value(QStringLiteral("text")).toString(),
              QStringLiteral("파일을 선택하세요"));
    EXPECT_EQ(page.CountOf(QStringLiteral("Connect")), 1);
}

TEST_F(WebHostTest, ServerInformationAnswersTheFiguresOrWhyNone)
{
    // kim's figures are formatted by the bridge: 3 and 10 become "3/10", 1234 becomes "1,234", and
    // 5368709120 bytes (5 × 1024³) becomes "5GB".
    m_network.AddPeer({.nick = "kim", .speed = 100, .files = {File("a.txt")},
                       .info = {.download1 = "3", .download2 = "10", .upload1 = "0", .upload2 = "5",
                                .fileCount = 1234, .totalBytes = 5368709120}});
    // The server list names "lee" twice: the query asks the first, which hangs up without a
    // word, while the search's rows come from the second.
    m_network.AddPeer({.nick = "lee", .speed = 100, .behaviour = localnet::PeerBehaviour::Hangup});
    m_network.AddPeer({.nick = "lee", .speed = 100, .files = {File("b.txt")}});
    Host();
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    page.Send(R"({"type":"activate","props":{"param":")" + QByteArray::fromStdString(UserParam()) + R"("}})");
    page.Send(R"({"type":"window","first":0,"count":10})");
    page.Send(R"({"type":"search","text":"t"})");
    const QJsonObject rows = page.WaitFor(QStringLiteral("state"), [](const QJsonObject& state) {
        return state.value(QStringLiteral("rowCount")).toInt() == 2 && state.contains(QStringLiteral("rows"));
    });
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_FALSE(page.WaitFor(QStringLiteral("searchidle")).isEmpty());
    // Finds a row by the nick in its first cell and returns its index as text, or "-1" when no row
    // has that nick.
    const auto rowOf = [&](const QString& nick) {
        const QJsonArray list = rows.value(QStringLiteral("rows")).toArray();
        for (qsizetype row = 0; row < list.size(); ++row) {
            if (list[row].toObject().value(QStringLiteral("cells")).toArray()[0].toString() == nick) {
                return QByteArray::number(row);
            }
        }
        return QByteArray("-1");
    };
    const QByteArray gen = QByteArray::number(rows.value(QStringLiteral("gen")).toInt());
    // gen + 1 has not been issued yet, so it is as stale as an old generation.
    const QByteArray staleGen = QByteArray::number(rows.value(QStringLiteral("gen")).toInt() + 1);
    const auto answerTo = [&](const QByteArray& row, const QByteArray& generation) {
        page.Send(R"({"type":"serverinfo","row":)" + row + R"(,"gen":)" + generation + "}");
        return page.WaitFor(QStringLiteral("serverinfo"));
    };

    page.Send(R"({"type":"serverinfo","row":)" + rowOf(QStringLiteral("kim")) + R"(,"gen":)" + staleGen + "}");
    EXPECT_EQ(page.WaitFor(QStringLiteral("error")).value(QStringLiteral("reason")).toString(),
              QStringLiteral("stale-generation"));
    // A stale request gets only an error, with no serverinfo window.
    EXPECT_EQ(page.CountOf(QStringLiteral("serverinfo")), 0);

    // A good request is answered twice: first with the window's title, then with the figures,
    // which carry the same query value so the page can match the two.
    const QJsonObject opened = answerTo(rowOf(QStringLiteral("kim")), gen);
    EXPECT_EQ(opened.value(QStringLiteral("title")).toString(), QStringLiteral("kim 서버 정보"));
    const QJsonObject figures = page.WaitFor(QStringLiteral("serverinfo"));
    EXPECT_EQ(figures.value(QStringLiteral("query")), opened.value(QStringLiteral("query")));
    EXPECT_EQ(figures.value(QStringLiteral("download")).toString(), QStringLiteral("3/10"));
    EXPECT_EQ(figures.value(QStringLiteral("upload")).toString(), QStringLiteral("0/5"));
    EXPECT_EQ(figures.value(QStringLiteral("count")).toString(), QStringLiteral("1,234"));
    EXPECT_EQ(figures.value(QStringLiteral("size")).toString(), QStringLiteral("5GB"));
    // The window is closed before the next query.
    page.Send(R"({"type":"serverinfoclose"})");

    // The query goes to the first lee, which hangs up, so the window still opens with a title but
    // the second answer reports "closed" and has no figures.
    const QJsonObject hungUp = answerTo(rowOf(QStringLiteral("lee")), gen);
    EXPECT_EQ(hungUp.value(QStringLiteral("title")).toString(), QStringLiteral("lee 서버 정보"));
    const QJsonObject failed = page.WaitFor(QStringLiteral("serverinfo"));
    EXPECT_EQ(failed.value(QStringLiteral("query")), hungUp.value(QStringLiteral("query")));
    EXPECT_EQ(failed.value(QStringLiteral("failure")).toString(), QStringLiteral("closed"));
    EXPECT_FALSE(failed.contains(QStringLiteral("download")));

    // No row: no window, as the native command shows nothing.
    const QJsonObject none = answerTo("-1", gen);
    EXPECT_EQ(none.value(QStringLiteral("failure")).toString(), QStringLiteral("no-such-row"));
    EXPECT_FALSE(none.contains(QStringLiteral("title")));
}

TEST_F(WebHostTest, HelloCarriesTheMeasuresThePanelIsLaidOutFrom)
{
    Host();
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    // hello is the first message on every control, and PageSocket::Open waits for it.
    const QJsonObject hello = page.WaitFor(QStringLiteral("hello"));
    const QJsonObject metrics = hello.value(QStringLiteral("metrics")).toObject();
    // The metrics in hello must match what PanelMetrics::Measure gives in this process.
    const ui::PanelMetrics expected = ui::PanelMetrics::Measure();
    EXPECT_EQ(metrics.value(QStringLiteral("panel")).toObject().value(QStringLiteral("x")).toInt(), expected.panel.x);
    EXPECT_EQ(metrics.value(QStringLiteral("panel")).toObject().value(QStringLiteral("y")).toInt(), expected.panel.y);
    EXPECT_EQ(metrics.value(QStringLiteral("serverInfo")).toObject().value(QStringLiteral("y")).toInt(),
              expected.serverInfo.y);
    EXPECT_EQ(metrics.value(QStringLiteral("about")).toObject().value(QStringLiteral("x")).toInt(), expected.about.x);
    EXPECT_EQ(metrics.value(QStringLiteral("rowHeight")).toInt(), expected.rowHeight);
    EXPECT_EQ(metrics.value(QStringLiteral("headerHeight")).toInt(), expected.headerHeight);
    EXPECT_EQ(metrics.value(QStringLiteral("percentWidth")).toInt(), expected.percentWidth);
    // A positive panel x shows that Measure gave real values, not a zeroed result that would make
    // the comparisons above trivial.
    EXPECT_GT(expected.panel.x, 0);
    EXPECT_EQ(hello.value(QStringLiteral("about")).toObject().value(QStringLiteral("version")).toString(),
              QStringLiteral("VelkanFileSearch Control, Version 1.0"));
}

TEST_F(WebHostTest, ClosingThePageClosesItsPeerConnections)
{
    for (const char* nick : {"a", "b", "c"}) {
        // Silent peers keep their connections open without answering, so all three stay open until
        // something closes them.
        m_network.AddPeer({.nick = nick, .speed = 100, .behaviour = localnet::PeerBehaviour::Silent});
    }
    Host();
    PageSocket page(kShop);
    ASSERT_TRUE(page.Open(m_host->Port()));
    // Activating with a search prop starts the search at once, so no separate search message is
    // needed.
    page.Send(R"({"type":"activate","props":{"param":")" + QByteArray::fromStdString(UserParam()) + R"(","search":"x"}})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_network.OpenPeerConnections() == 3; }, kWaitMs));
    page.Socket().close();
    // Closing the page socket must close every peer connection and remove the session.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_network.OpenPeerConnections() == 0; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_host->SessionCount() == 0; }, kWaitMs));
}

// Two controls of one bridge share its peer connections: the second waits for places the
// first holds, and gets them when the first stops.
TEST_F(WebHostTest, TheBridgesPeerConnectionsAreSharedByItsControls)
{
    // Three silent peers with a pool of four places: the first control takes three, and the second
    // can get only one.
    for (const char* nick : {"a", "b", "c"}) {
        m_network.AddPeer({.nick = nick, .speed = 100, .behaviour = localnet::PeerBehaviour::Silent});
    }
    Host(8, [](WebHostOptions& options) { options.maxPeerConnections = 4; });
    const QByteArray activate =
        R"({"type":"activate","props":{"param":")" + QByteArray::fromStdString(UserParam()) + R"(","search":"x"}})";
    PageSocket first(kShop);
    ASSERT_TRUE(first.Open(m_host->Port()));
    first.Send(activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_network.OpenPeerConnections() == 3; }, kWaitMs));
    PageSocket second(kShop);
    ASSERT_TRUE(second.Open(m_host->Port()));
    second.Send(activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_network.OpenPeerConnections() == 4; }, kWaitMs));
    ASSERT_EQ(m_host->SessionCount(), 2);
    // Sessions() lists the controls in the order they opened.
    const search::SearchEngine* one = m_host->Sessions()[0]->Engine();
    const search::SearchEngine* two = m_host->Sessions()[1]->Engine();
    EXPECT_EQ(one->ContactedCount(), 3);
    EXPECT_EQ(two->ContactedCount(), 1);
    // The second engine is still fanning out, because two of its three servers wait for a place.
    EXPECT_TRUE(two->IsFanningOut()); // two servers wait for a place
    EXPECT_EQ(m_host->PeerConnections().InUse(), 4);

    // Stopping the first control frees its three places. The second takes two of them, so it holds
    // three connections and only three are in use.
    first.Send(R"({"type":"stop"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return two->OpenPeerConnections() == 3; }, kWaitMs));
    EXPECT_EQ(one->OpenPeerConnections(), 0);
    EXPECT_EQ(two->ContactedCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_network.OpenPeerConnections() == 3; }, kWaitMs));
    EXPECT_EQ(m_host->PeerConnections().InUse(), 3);
}

// Input waiting for a line end counts against the bridge's whole as well as the control's own:
// two controls each within their own share pass the whole together, and a connection goes.
TEST_F(WebHostTest, TheBridgesPendingInputIsSharedByItsControls)
{
    // The endless peer sends without line ends, up to a cap of 300 KiB per connection. One control
    // stays under the bridge's 512 KiB total, but two together (600 KiB) do not.
    localnet::HostileTuning endless;
    endless.endlessCap = 300 * 1024;
    m_network.AddPeer({.nick = "e", .speed = 100, .behaviour = localnet::PeerBehaviour::Endless, .tuning = endless});
    Host(8, [](WebHostOptions& options) { options.maxPendingInputBytes = 512 * 1024; });
    const QByteArray activate =
        R"({"type":"activate","props":{"param":")" + QByteArray::fromStdString(UserParam()) + R"(","search":"x"}})";
    PageSocket first(kShop);
    ASSERT_TRUE(first.Open(m_host->Port()));
    first.Send(activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->PendingInput().HeldBytes() >= 300 * 1024; }, kWaitMs));
    // One control alone causes no eviction.
    EXPECT_EQ(m_host->PendingInput().Evictions(), 0U);
    PageSocket second(kShop);
    ASSERT_TRUE(second.Open(m_host->Port()));
    second.Send(activate);
    // The second control's input pushes the total past 512 KiB, and exactly one connection is
    // evicted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_host->PendingInput().Evictions() == 1; }, kWaitMs));
    // The bridge-wide peak never goes past the limit, and neither does any one engine's own
    // budget.
    EXPECT_LE(m_host->PendingInput().PeakBytes(), 512U * 1024);
    for (const WebSession* session : m_host->Sessions()) {
        EXPECT_LE(session->Engine()->Budget().PeakBytes(), 512U * 1024);
    }
}

} // namespace
} // namespace velkan::web
