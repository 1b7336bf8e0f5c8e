#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velkan::web {

inline constexpr QByteArrayView kNoCache = "Cache-Control: no-cache\r\n";

// A whole response with its body, for a connection that closes after it; cacheFields are whole
// lines. Every response may be read by any page: nothing the bridge answers over plain HTTP is
// private.
QByteArray HttpResponse(int status, QByteArrayView contentType, QByteArrayView body, bool withBody = true,
                        QByteArrayView cacheFields = kNoCache);

} // namespace velkan::web
