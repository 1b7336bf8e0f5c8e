/*
 * Checks that QtLogSink reports info as wanted only under a filter rule that switches on
 * "velkan.search.info", and that its lines then reach Qt's message handler in that category.
 */
#include "searchqt/qtlogsink.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velkan;

namespace {

// Global, since a Qt message handler is a plain function with nowhere else to keep what it sees.
std::vector<std::string> g_logged;

void KeepSearchLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtInfoMsg && std::string_view(context.category) == "velkan.search") {
        g_logged.push_back(message.toStdString());
    }
}

// The engine's lines go to "velkan.search", whose info level a host's rules switch on.
TEST(QtLogSink, LinesGoToTheSearchCategoryOnceItsInfoIsSwitchedOn)
{
    searchqt::QtLogSink sink;
    EXPECT_FALSE(sink.WantsInfo());
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepSearchLog);
    QLoggingCategory::setFilterRules(QStringLiteral("velkan.search.info=true"));
    const bool wanted = sink.WantsInfo();
    sink.Info("server 한 127.0.0.1:9 answered");
    // The rules and the handler are put back before the expectations, so a failure leaves no other
    // test with them.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(wanted);
    EXPECT_EQ(g_logged, std::vector<std::string>{"server 한 127.0.0.1:9 answered"});
}

} // namespace
