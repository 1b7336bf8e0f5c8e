/*
 * Tests the web host's static answers: assets are kept a day and answer conditional requests with
 * 304, changing answers are never cached, and the served fallback font has the tables and family
 * name checked here, with its licence beside it. FieldOf and BodyOf split a raw HTTP response at
 * its blank line; TableTags reads a TrueType table directory.
 */
#include "tests/web/webhostfixture.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QLocale>
#include <QTimeZone>
#include <QtEndian>

namespace velkan::web::pagetest {
namespace {

using StaticAnswersTest = WebHostTest;

// The HTTP date form, always GMT, read and written in the C locale so day and month names are
// English.
constexpr QStringView kHttpDate = u"ddd, dd MMM yyyy hh:mm:ss 'GMT'";

// Matches the field name case-insensitively at the start of a header line only; the value after
// the colon is trimmed, which also drops the trailing \r, and is empty when the field is absent.
QByteArray FieldOf(const QByteArray& response, const QByteArray& name)
{
    const QByteArray head = response.left(response.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ':')) {
            return line.mid(name.size() + 1).trimmed();
        }
    }
    return {};
}

QByteArray BodyOf(const QByteArray& response)
{
    return response.mid(response.indexOf("\r\n\r\n") + 4);
}

// The four-letter tags of a TrueType file's tables.
QList<QByteArray> TableTags(const QByteArray& font)
{
    QList<QByteArray> tags;
    if (font.size() < 12) {
        return tags;
    }
    // The table count is the big-endian 16-bit number at offset 4; 16-byte records start at offset
    // 12, each opening with its tag, so with 10 tables the tags sit at 12, 28, up to 156, and
    // records past the end are never read.
    const int count = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < count && 12 + 16 * i + 16 <= font.size(); ++i) {
        tags.append(font.mid(12 + 16 * i, 4));
    }
    return tags;
}

TEST_F(StaticAnswersTest, AssetsAreKeptADayAndAskedAgainWithTheirTagOrDate)
{
    Host();
    for (const QByteArray path : {"/velkanfilesearch.js", "/velkanfilesearch.d.ts", "/pictures/202.png",
                                  "/icons/16/mp3.png", "/font/VelkanGothic.ttf", "/font/OFL.txt"}) {
        SCOPED_TRACE(path.constData());
        const QByteArray first = Get(path);
        ASSERT_EQ(Status(first), 200);
        EXPECT_EQ(FieldOf(first, "Cache-Control"), "max-age=86400");
        const QByteArray etag = FieldOf(first, "ETag");
        const QByteArray date = FieldOf(first, "Last-Modified");
        ASSERT_TRUE(etag.startsWith('"') && etag.endsWith('"') && etag.size() > 8) << etag.constData();
        // Parsed in the C locale and set to UTC because the date is GMT; an unparsable date fails
        // here.
        QDateTime modified = QLocale::c().toDateTime(QString::fromLatin1(date), kHttpDate.toString());
        modified.setTimeZone(QTimeZone::utc());
        ASSERT_TRUE(modified.isValid()) << date.constData();
        EXPECT_EQ(Get(path), first) << "the same bytes and fields every time";

        // One second before Last-Modified: the asset changed after that, so the full answer is
        // expected.
        const QByteArray before = QLocale::c().toString(modified.addSecs(-1), kHttpDate).toLatin1();
        struct Case {
            QByteArray fields;
            int status;
        };
        // A weak W/ tag in a list and * both match, an unknown tag does not, and an unparsable
        // date is ignored rather than refused.
        for (const auto& [fields, status] : std::vector<Case>{
                 {"If-None-Match: " + etag + "\r\n", 304},
                 {"If-None-Match: \"other\", W/" + etag + "\r\n", 304},
                 {"If-None-Match: *\r\n", 304},
                 {"If-None-Match: \"other\"\r\n", 200},
                 {"If-Modified-Since: " + date + "\r\n", 304},
                 {"If-Modified-Since: " + before + "\r\n", 200},
                 {"If-Modified-Since: yesterday\r\n", 200},
                 // The tag decides when there is one.
                 {"If-None-Match: \"other\"\r\nIf-Modified-Since: " + date + "\r\n", 200},
             }) {
            SCOPED_TRACE(fields.constData());
            const QByteArray answer = Get(path, fields);
            ASSERT_EQ(Status(answer), status);
            EXPECT_EQ(FieldOf(answer, "ETag"), etag);
            // A 304 keeps the ETag field but carries no body.
            EXPECT_EQ(BodyOf(answer), status == 304 ? QByteArray() : BodyOf(first));
        }
    }
    // What changes is never kept.
    EXPECT_EQ(FieldOf(Get("/access"), "Cache-Control"), "no-cache");
    EXPECT_EQ(FieldOf(Get("/nothing"), "Cache-Control"), "no-cache");
}

TEST_F(StaticAnswersTest, TheFallbackFontIsOneBrowsersAcceptUnderANameOfItsOwnWithItsLicence)
{
    Host();
    const QByteArray font = BodyOf(Get("/font/VelkanGothic.ttf"));
    const QList<QByteArray> tags = TableTags(font);
    // The tables every TrueType font with outlines needs for browsers to accept it.
    for (const QByteArray tag : {"cmap", "glyf", "head", "hmtx", "loca", "name"}) {
        EXPECT_TRUE(tags.contains(tag)) << tag.constData();
    }
    for (const QByteArray& tag : tags) {
        EXPECT_FALSE(tag.startsWith("TSI")) << "browsers' sanitizers refuse " << tag.constData();
    }
    // Loading into Qt's font database checks that the bytes parse as a font and gives the family
    // name it declares.
    const int id = QFontDatabase::addApplicationFontFromData(font);
    ASSERT_NE(id, -1);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("Velkan Gothic")});
    QFontDatabase::removeApplicationFont(id);

    const QByteArray licence = Get("/font/OFL.txt");
    EXPECT_EQ(FieldOf(licence, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_TRUE(BodyOf(licence).contains("SIL OPEN FONT LICENSE"));
    EXPECT_TRUE(BodyOf(licence).contains("Reserved Font Name Nanum"));
    // The same host that serves the font under its own name answers 404 for the reserved one.
    EXPECT_EQ(Status(Get("/font/NanumGothic.ttf")), 404) << "the reserved name is not ours to serve under";
}

} // namespace
} // namespace velkan::web::pagetest
