/*
 * Routes the engine's info lines to a Qt logging category that shows only warnings and above by
 * default, so callers can ask WantsInfo before formatting.
 */
#include "searchqt/qtlogsink.h"

#include <QLoggingCategory>
#include <QString>

namespace velkan::searchqt {

namespace {

Q_LOGGING_CATEGORY(lcSearch, "velkan.search", QtWarningMsg)

} // namespace

bool QtLogSink::WantsInfo() const
{
    return lcSearch().isInfoEnabled();
}

void QtLogSink::Info(std::string_view line)
{
    qCInfo(lcSearch).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace velkan::searchqt
