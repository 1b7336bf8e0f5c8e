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

// The answer to a browser's preflight before a page reaches the bridge on the user's own
// machine: that origin alone may, and the private- or local-network permission it asked for.
QByteArray PreflightResponse(QByteArrayView origin, bool privateNetwork, bool localNetwork);

} // namespace velkan::web
