/*
 * Builds the raw HTTP/1.1 answers the bridge writes to a socket before closing it: a general
 * answer for any status and body, and the answer to a browser's cross-origin preflight. Each
 * answer is one byte array holding the status line, the header lines and the blank line, with the
 * body appended only when asked for.
 */
#include "web/httpresponse.h"

namespace velkan::web {
namespace {

QByteArrayView Reason(int status)
{
    // Only the statuses listed get their standard reason phrase; any other number goes out with
    // the reason "Error".
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

} // namespace

QByteArray HttpResponse(int status, QByteArrayView contentType, QByteArrayView body, bool withBody,
                        QByteArrayView cacheFields)
{
    // Content-Length always counts the body, even when withBody is false, so a HEAD or 304 answer
    // states the length the full body would have. cacheFields is inserted as is, before
    // Connection, so each of its lines must already end in CRLF.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status).toByteArray() +
                          "\r\nContent-Type: " + contentType.toByteArray() +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nAccess-Control-Allow-Origin: *"
                          "\r\nCross-Origin-Resource-Policy: cross-origin"
                          "\r\nX-Content-Type-Options: nosniff\r\n" +
                          cacheFields.toByteArray() + "Connection: close\r\n\r\n";
    if (withBody) {
        response += body.toByteArray();
    }
    return response;
}

QByteArray PreflightResponse(QByteArrayView origin, bool privateNetwork, bool localNetwork)
{
    // The page's origin is echoed back rather than "*", and Vary: Origin keeps a cache from
    // reusing this answer for another origin; the browser may reuse it for 600 seconds.
    QByteArray response = "HTTP/1.1 204 No Content"
                          "\r\nAccess-Control-Allow-Origin: " + origin.toByteArray() +
                          "\r\nAccess-Control-Allow-Methods: GET"
                          "\r\nAccess-Control-Max-Age: 600"
                          "\r\nVary: Origin\r\n";
    if (privateNetwork) {
        response += "Access-Control-Allow-Private-Network: true\r\n";
    }
    if (localNetwork) {
        response += "Access-Control-Allow-Local-Network: true\r\n";
    }
    return response + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace velkan::web
