#include "bench/headerclicktimer.h"

#include "bench/cputime.h"

#include "searchqt/resultmodel.h"
#include "ui/resultlistctrl.h"
#include "ui/searchpanel.h"
#include "ui/sortheader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace velkan::bench {

namespace {

// Watches the list's viewport for its next paint and lets it through untouched: the scroll
// area's own filter paints it after this one returns, and the window is updated from the
// backing store after that. A call queued at the paint runs once all of that is over.
class PaintEnd : public QObject {
public:
    explicit PaintEnd(QWidget& viewport) : m_viewport(viewport) { m_viewport.installEventFilter(this); }
    ~PaintEnd() override { m_viewport.removeEventFilter(this); }
    PaintEnd(const PaintEnd&) = delete;
    PaintEnd& operator=(const PaintEnd&) = delete;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painting) {
            m_painting = true;
            QMetaObject::invokeMethod(this, [this] { m_painted = true; }, Qt::QueuedConnection);
        }
        return false;
    }
    [[nodiscard]] bool Painted() const { return m_painted; }

private:
    QWidget& m_viewport;
    bool m_painting = false;
    bool m_painted = false;
};

void SendClick(QWidget& target, QPoint at)
{
    const QPointF local(at);
    const QPointF global(target.mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
}

// What the window's backing store holds where the viewport is, against the viewport rendered
// anew: a paint that was cut short or skipped leaves other pixels behind.
bool PaintedAsRendered(QWidget& viewport)
{
    QWidget& window = *viewport.window();
    const QPoint origin = viewport.mapTo(&window, QPoint(0, 0));
    const QImage painted = window.screen()
                               ->grabWindow(window.winId(), origin.x(), origin.y(), viewport.width(), viewport.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    const QImage rendered = viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !painted.isNull() && painted == rendered;
}

} // namespace

void PrepareClick(ui::SearchPanel& panel)
{
    ui::ResultListCtrl& list = panel.ResultList();
    const int middle = panel.Model().rowCount() / 2;
    list.SelectRow(middle);
    list.scrollTo(panel.Model().index(middle, 0), QAbstractItemView::PositionAtCenter);
    list.setFocus();
    QApplication::processEvents();
}

ClickTiming TimeHeaderClick(ui::SearchPanel& panel, int column)
{
    ui::ResultListCtrl& list = panel.ResultList();
    ui::SortHeader& header = *list.Header();
    const QPoint section(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                         header.height() / 2);
    ClickTiming timing;
    {
        PaintEnd paintEnd(*list.viewport());
        const double cpuStart = ProcessCpuMs();
        QElapsedTimer timer;
        timer.start();
        SendClick(*header.viewport(), section);
        while (!paintEnd.Painted()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        timing.wallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timing.cpuMs = ProcessCpuMs() - cpuStart;
    }
    timing.paintedAsRendered = PaintedAsRendered(*list.viewport());
    return timing;
}

} // namespace velkan::bench
