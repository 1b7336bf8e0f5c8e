/*
 * Builds the engine's socket watches, timers and turn posters on Qt primitives, each a thin
 * adapter in an anonymous namespace. Watches wrap a QSocketNotifier and timers wrap a precise
 * QTimer. Posters run turns on the poster object's thread, either as a queued call or as a
 * low-priority custom event. QtEventLoop's factories only construct these adapters and hand
 * ownership to the caller.
 */
#include "searchqt/qteventloop.h"

#include "platform/socketcalls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <utility>

namespace velkan::searchqt {

namespace {

class QtSocketWatch final : public search::SocketWatch {
public:
    QtSocketWatch(Kind kind, std::function<void()> onReady)
        : m_notifier(kind == Kind::Read ? QSocketNotifier::Read : QSocketNotifier::Write)
    {
        // Starts disabled, so the callback cannot fire before Watch names a socket.
        m_notifier.setEnabled(false);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, std::move(onReady));
    }
    void Watch(platform::SocketHandle socket) override
    {
        // The socket is set only when it changes, so watching the same socket again just
        // re-enables the notifier.
        if (!m_notifier.isValid() || m_notifier.socket() != socket) {
            m_notifier.setSocket(socket);
        }
        m_notifier.setEnabled(true);
    }
    void Stop() override { m_notifier.setEnabled(false); }

private:
    QSocketNotifier m_notifier;
};

class QtLoopTimer final : public search::LoopTimer {
public:
    QtLoopTimer() { m_timer.setTimerType(Qt::PreciseTimer); }
    void SetCallback(std::function<void()> onTimeout) override
    {
        // Drops the previous callback so that a timer given a new one never runs both.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
    }
    void StartOnce(std::chrono::milliseconds delay) override
    {
        m_timer.setSingleShot(true);
        m_timer.start(delay);
    }
    void StartRepeating(std::chrono::milliseconds interval) override
    {
        m_timer.setSingleShot(false);
        m_timer.start(interval);
    }
    void Stop() override { m_timer.stop(); }
    [[nodiscard]] bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// A low turn travels as an event, the one kind of post that carries a priority.
class LowTurnEvent final : public QEvent {
public:
    explicit LowTurnEvent(std::function<void()> turn) : QEvent(Type()), m_turn(std::move(turn)) {}
    static QEvent::Type Type()
    {
        // Registered once, on first use, so every LowTurnEvent and the check in customEvent agree
        // on the type.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void Run() const { m_turn(); }

private:
    std::function<void()> m_turn;
};

class QtTurnPoster final : public QObject, public search::TurnPoster {
public:
    void Post(std::function<void()> turn, search::TurnPriority priority) override
    {
        if (priority == search::TurnPriority::Low) {
            // Qt takes ownership of the event; at low priority it is delivered after posted events
            // of higher priority.
            QCoreApplication::postEvent(this, new LowTurnEvent(std::move(turn)), Qt::LowEventPriority);
        } else {
            // Normal turns need no event type, because a queued call on this object runs the
            // functor in its thread's loop.
            QMetaObject::invokeMethod(this, std::move(turn), Qt::QueuedConnection);
        }
    }

protected:
    void customEvent(QEvent* event) override
    {
        // Events of any other type are ignored.
        if (event->type() == LowTurnEvent::Type()) {
            static_cast<LowTurnEvent*>(event)->Run();
        }
    }
};

} // namespace

std::unique_ptr<search::SocketWatch> QtEventLoop::MakeSocketWatch(search::SocketWatch::Kind kind,
                                                                  std::function<void()> onReady)
{
    return std::make_unique<QtSocketWatch>(kind, std::move(onReady));
}

std::unique_ptr<search::LoopTimer> QtEventLoop::MakeTimer()
{
    return std::make_unique<QtLoopTimer>();
}

std::unique_ptr<search::TurnPoster> QtEventLoop::MakePoster()
{
    return std::make_unique<QtTurnPoster>();
}

} // namespace velkan::searchqt
