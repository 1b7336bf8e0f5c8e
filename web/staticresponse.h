#pragma once

#include "web/assets.h"
#include "web/httphead.h"

#include <QByteArray>

namespace velkan::web {

struct StaticAnswer {
    QByteArray head;
    QByteArray body; // the asset's own bytes, shared rather than copied; empty for HEAD and 304
};

// An asset's answer, kept by browsers for a day and then asked for again with its tag or date:
// 304 without the body when the request's If-None-Match names the asset's tag, or, without
// If-None-Match, when its If-Modified-Since is not before the asset's time.
StaticAnswer StaticResponse(const HttpHead& head, const Asset& asset, bool withBody);

} // namespace velkan::web
