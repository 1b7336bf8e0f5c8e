/*
 * Runs the test helpers on Qt. Each TestLoop call makes a new QtEventLoop, and every wait spins a
 * nested QEventLoop that a 5 ms timer checks, quitting once done() holds or the deadline passes.
 */
#include "tests/search/testloop.h"

#include "searchqt/qteventloop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace velkan::test {

std::shared_ptr<search::EventLoop> TestLoop()
{
    return std::make_shared<searchqt::QtEventLoop>();
}

bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) {
            loop.quit();
        }
    });
    check.start(5);
    // A condition already met returns without entering the loop.
    if (!done()) {
        loop.exec();
    }
    return done();
}

void RunEventLoopFor(int ms)
{
    QTest::qWait(ms);
}

void ProcessEvents()
{
    QCoreApplication::processEvents();
}

} // namespace velkan::test
