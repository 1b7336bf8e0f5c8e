/*
 * Answers GET and HEAD for a built-in asset with cache headers, and with 304 when the browser's
 * stored copy is still current. StaticResponse builds the ETag and Last-Modified lines and asks
 * IsFresh to judge the request's conditional fields. It has HttpResponse build a head without the
 * body, and returns the body separately.
 */
#include "web/staticresponse.h"

#include "web/httpresponse.h"

#include <QLocale>
#include <QTimeZone>

namespace velkan::web {
namespace {

// The one form browsers send back: what Last-Modified said.
constexpr QStringView kHttpDateFormat = u"ddd, dd MMM yyyy hh:mm:ss 'GMT'";

QByteArray HttpDate(const QDateTime& time)
{
    // The C locale keeps day and month names in English whatever the system's locale is.
    return QLocale::c().toString(time.toUTC(), kHttpDateFormat).toLatin1();
}

QDateTime ParseHttpDate(const QByteArray& text)
{
    // The zone is set after parsing, because the format reads GMT only as literal text; a date
    // that is not in this exact form gives an invalid time.
    QDateTime time = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), kHttpDateFormat.toString());
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// Weak comparison, as If-None-Match asks: W/"x" matches "x"; "*" matches any.
bool NamesTag(QByteArrayView list, QByteArrayView etag)
{
    for (QByteArrayView candidate : QByteArray(list.toByteArray()).split(',')) {
        candidate = candidate.trimmed();
        if (candidate.startsWith("W/")) {
            candidate = candidate.sliced(2);
        }
        // etag is compared byte for byte, quotes included, exactly as the asset holds it.
        if (candidate == "*" || candidate == etag) {
            return true;
        }
    }
    return false;
}

bool IsFresh(const HttpHead& head, const Asset& asset)
{
    bool anyTagList = false;
    for (const auto& [name, value] : head.fields) {
        if (name == "if-none-match") {
            anyTagList = true;
            if (NamesTag(value, asset.etag)) {
                return true;
            }
        }
    }
    // Once any If-None-Match is present, If-Modified-Since is ignored even if no tag matched; a
    // missing or repeated If-Modified-Since gives the full answer.
    if (anyTagList || head.FieldCount("if-modified-since") != 1) {
        return false;
    }
    const QDateTime since = ParseHttpDate(head.Field("if-modified-since"));
    return since.isValid() && since >= asset.lastModified;
}

} // namespace

StaticAnswer StaticResponse(const HttpHead& head, const Asset& asset, bool withBody)
{
    const QByteArray cacheFields = "Cache-Control: max-age=86400\r\nETag: " + asset.etag +
                                   "\r\nLast-Modified: " + HttpDate(asset.lastModified) + "\r\n";
    if (IsFresh(head, asset)) {
        // The 304 repeats the cache lines, so the browser's stored copy starts a new day of
        // freshness.
        return {HttpResponse(304, asset.contentType, asset.body, false, cacheFields), {}};
    }
    // A HEAD request gets the same head, with Content-Length still counting the whole asset, but
    // no body.
    return {HttpResponse(200, asset.contentType, asset.body, false, cacheFields), withBody ? asset.body : QByteArray()};
}

} // namespace velkan::web
