/*
 * The session turns a page's JSON messages into engine calls, and the engine's view calls into
 * JSON state sent back over the page connection. OnText parses each text message and dispatches it
 * by type to a Handle overload. The engine exists only after an activate message, so search, stop
 * and row actions before then reach no engine. The view setters only record values and call
 * MarkDirty, which arms a single-shot push timer; Push then sends one merged state message, adding
 * the row window only when rows changed, and waits while the connection is congested until drained
 * re-arms it. Sorts of long tables are deferred through a second timer, and End drops the engine
 * objects before emitting finished.
 */
#include "web/websession.h"

#include "ui/abouttext.h"
#include "search/connectfolder.h"
#include "channel/cp949convert.h"
#include "ui/panelmetrics.h"
#include "web/pageconnection.h"
#include "web/rowjson.h"
#include "searchqt/qtseams.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace velkan::web {
namespace {

QJsonObject UnitsJson(ui::UnitBase base)
{
    return {{QStringLiteral("x"), base.x}, {QStringLiteral("y"), base.y}};
}

// The first message: the wire's version, the measures the page lays the panel and its dialogs
// out from, and the about box's words.
QJsonObject HelloMessage()
{
    // Measured anew inside each hello, not kept between sessions.
    const ui::PanelMetrics metrics = ui::PanelMetrics::Measure();
    return {
        {QStringLiteral("type"), QStringLiteral("hello")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("metrics"),
         QJsonObject{{QStringLiteral("panel"), UnitsJson(metrics.panel)},
                     {QStringLiteral("serverInfo"), UnitsJson(metrics.serverInfo)},
                     {QStringLiteral("about"), UnitsJson(metrics.about)},
                     {QStringLiteral("rowHeight"), metrics.rowHeight},
                     {QStringLiteral("headerHeight"), metrics.headerHeight},
                     {QStringLiteral("percentWidth"), metrics.percentWidth}}},
        {QStringLiteral("about"),
         QJsonObject{{QStringLiteral("title"), QString::fromUtf8(ui::kAboutTitle)},
                     {QStringLiteral("version"), QString::fromUtf8(ui::kAboutVersion)},
                     {QStringLiteral("ok"), QString::fromUtf8(ui::kAboutOk)}}},
    };
}

} // namespace

WebSession::WebSession(PageConnection* connection, search::SearchSeams seams, SessionPacing pacing, QObject* parent)
    : QObject(parent), m_connection(connection), m_seams(std::move(seams)), m_pacing(pacing)
{
    // Done before anything else, since the engine is later built from m_seams in
    // Handle(ActivateMessage).
    searchqt::FillQtDefaults(m_seams);
    // The panel's starting buttons: download and stop shown but off, connect hidden.
    m_buttons[0] = {.enabled = false, .visible = true};  // download
    m_buttons[1] = {.enabled = false, .visible = true};  // stop
    m_buttons[2] = {.enabled = true, .visible = false};  // connect
    m_buttons[3] = {.enabled = false, .visible = false}; // server information
    // Single-shot and started only when idle (see MarkDirty), so every change within one interval
    // goes out in a single Push.
    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(kPushIntervalMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &WebSession::Push);
    // Started only by RunWaitingSort, when a large sort must wait out the pacing interval.
    m_sortTimer.setSingleShot(true);
    connect(&m_sortTimer, &QTimer::timeout, this, &WebSession::RunWaitingSort);
    // A socket that is opened and never used would hold a control's place for ever.
    m_activationTimer.setSingleShot(true);
    connect(&m_activationTimer, &QTimer::timeout, this, [this] {
        qWarning("closed a control its page did not activate within %d ms", m_activationTimer.interval());
        m_connection->Close(CloseCode::PolicyViolation, "not-activated");
    });
    m_activationTimer.start(m_pacing.activationTimeoutMs);
    connect(m_connection, &PageConnection::textReceived, this, &WebSession::OnText);
    // A binary message is answered with an error; the connection stays open.
    connect(m_connection, &PageConnection::binaryReceived, this, [this] {
        SendError(QStringLiteral("malformed-message"), QStringLiteral("messages are JSON text"));
    });
    // A page that reads again gets what it missed.
    connect(m_connection, &PageConnection::drained, this, [this] {
        if (m_dirty && !m_pushTimer.isActive()) {
            m_pushTimer.start();
        }
    });
    connect(m_connection, &PageConnection::closed, this, &WebSession::End);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &WebSession::OnOrderChanged);
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, &WebSession::OnOrderChanged);
    // Rows are resent only when an insertion can move what the window shows. For example, with
    // window first 100 and count 50, an insert at 120 or at 50 marks rows dirty, but an insert at
    // 200 does not.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        MarkDirty(first < m_windowFirst + m_windowCount);
    });
    // The hello always precedes the first state, which MarkDirty schedules one push interval
    // later.
    Send(HelloMessage());
    MarkDirty();
}

WebSession::~WebSession()
{
    // Same order as End: the server-information query, then the signal relay before the engine it
    // watches.
    m_serverInfo.reset();
    m_engineSignals.reset();
    m_engine.reset();
    if (m_connection) {
        // Disconnected first, so signals raised by Close reach no slot of this session while it is
        // being destroyed.
        m_connection->disconnect(this);
        m_connection->Close(CloseCode::Normal);
    }
}

// Also stops the timers, so no push, sort or activation time-out fires after the session has
// finished.
void WebSession::End()
{
    // Stops the search and closes every peer connection at once, not when deleted later.
    m_pushTimer.stop();
    m_sortTimer.stop();
    m_activationTimer.stop();
    m_serverInfo.reset();
    m_engineSignals.reset();
    m_engine.reset();
    emit finished();
}

void WebSession::OnText(const QByteArray& utf8)
{
    // A message that does not parse gets an error reply; the session stays open for the next one.
    auto parsed = ParsePageMessage(utf8);
    if (const auto* error = std::get_if<MessageError>(&parsed)) {
        SendError(error->reason, error->message);
        return;
    }
    std::visit([this](const auto& message) { Handle(message); }, std::get<PageMessage>(parsed));
}

void WebSession::Handle(const ActivateMessage& message)
{
    // A second activate is refused and leaves the running engine as it is.
    if (m_engine) {
        SendError(QStringLiteral("already-active"), QStringLiteral("the control reads its values once"));
        return;
    }
    m_activationTimer.stop();
    // The engine sees this session as its view and shares the session's table and image provider;
    // the activation time-out has already been stopped.
    m_engine = std::make_unique<search::SearchEngine>(static_cast<search::SearchView&>(*this), m_table, m_images, m_seams);
    m_engineSignals = std::make_unique<searchqt::EngineSignals>(*m_engine);
    connect(m_engineSignals.get(), &searchqt::EngineSignals::searchIdle, this, [this] {
        // Pushed first so that, unless the connection is congested, the final state reaches the
        // page ahead of searchidle.
        Push();
        Send({{QStringLiteral("type"), QStringLiteral("searchidle")}});
    });
    // Sent before Configure, so anything the engine sends while configuring follows it.
    Send({{QStringLiteral("type"), QStringLiteral("activated")}});
    // The page's parameters are Unicode; the engine keeps them as the native control's
    // properties convert them.
    m_engine->Configure({
        .param = cp949::FromUtf8(message.param),
        .search = cp949::FromUtf8(message.search),
        .searchBanWord = cp949::FromUtf8(message.searchBanWord),
        .replaceParam = cp949::FromUtf8(message.replaceParam),
    });
}

void WebSession::Handle(const SearchMessage& message)
{
    // As the native control before activation: not heard.
    if (m_engine) {
        m_engine->StartSearch(cp949::FromUtf8(message.text));
    }
}

void WebSession::Handle(const StopMessage&)
{
    // Ignored before activation, as search is.
    if (m_engine) {
        m_engine->OnCancel();
    }
}

void WebSession::Handle(const WindowMessage& message)
{
    // Kept even before activation; the next push carries this window's rows.
    m_windowFirst = message.first;
    m_windowCount = message.count;
    MarkDirty(true);
}

void WebSession::Handle(const SortMessage& message)
{
    // A newer sort replaces any waiting one. If a large sort's interval timer is running, it runs
    // the waiting sort; otherwise the sort runs now.
    m_waitingSort = message;
    if (!m_sortTimer.isActive()) {
        RunWaitingSort();
    }
}

void WebSession::RunWaitingSort()
{
    if (!m_waitingSort) {
        return;
    }
    // Only sorts of more than largeSortRows rows are paced. For example, with 70000 rows, an
    // interval of 1000 ms and the last large sort ended 300 ms ago, the timer is set for 700 ms
    // and the sort keeps waiting. An invalid clock, as before any large sort, lets it run at once.
    const bool large = m_table.RowCount() > m_pacing.largeSortRows;
    if (large && m_sinceLargeSort.isValid() && m_sinceLargeSort.elapsed() < m_pacing.largeSortIntervalMs) {
        m_sortTimer.start(static_cast<int>(m_pacing.largeSortIntervalMs - m_sinceLargeSort.elapsed()));
        return;
    }
    // Taken out of m_waitingSort, so a timer firing later finds nothing to run.
    const SortMessage sort = *std::exchange(m_waitingSort, std::nullopt);
    m_sortColumn = sort.column;
    m_sortAscending = sort.ascending;
    m_model.sort(sort.column, sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The clock restarts after the sort, so the interval counts from its end; small sorts neither
    // wait nor restart it.
    if (large) {
        m_sinceLargeSort.start();
    }
    // A model that had nothing to reorder says nothing; the page still learns the new order.
    OnOrderChanged();
}

void WebSession::Handle(const RowMessage& message)
{
    // A row number means a position in one order only, so a message made before a reorder is
    // refused rather than applied to another row.
    if (message.generation != m_table.OrderGeneration()) {
        SendError(QStringLiteral("stale-generation"),
                  QStringLiteral("the rows were reordered since generation %1; now %2")
                      .arg(message.generation).arg(m_table.OrderGeneration()));
        return;
    }
    // Negative rows pass this check and clear the selection below.
    if (message.row >= m_table.RowCount()) {
        SendError(QStringLiteral("no-such-row"), QStringLiteral("row %1 of %2").arg(message.row).arg(m_table.RowCount()));
        return;
    }
    // A persistent index, so the selection follows its row through later sorts.
    m_selected = message.row < 0 ? QPersistentModelIndex() : QPersistentModelIndex(m_model.index(message.row, 0));
    MarkDirty();
    if (!m_engine) {
        return;
    }
    if (message.action == RowMessage::Action::Click) {
        m_engine->OnResultClick();
    } else if (message.action == RowMessage::Action::Connect) {
        m_engine->ConnectToSelected();
    } else if (message.action == RowMessage::Action::ServerInfo) {
        QueryServerInfo(message.row);
    }
}

void WebSession::QueryServerInfo(int row)
{
    // The page's window is modal, as the native one: a second query while the first is still
    // talking to its server is a page that does not wait for it.
    if (m_serverInfo && !m_serverInfoEnded) {
        // Refused while the open query is still talking to its server; an ended query may be
        // replaced.
        SendError(QStringLiteral("server-info-open"), QStringLiteral("the open server-information query has not ended"));
        return;
    }
    // The earlier query, ended or closed, is dropped before the new one starts.
    m_serverInfo.reset();
    m_serverInfoEnded = false;
    const QJsonObject number{{QStringLiteral("type"), QStringLiteral("serverinfo")},
                             {QStringLiteral("query"), ++m_serverInfoNumber}};
    // The reply captures the number by value, so a late answer from an older query still carries
    // that query's number.
    const auto reply = [number](std::initializer_list<std::pair<QString, QJsonValue>> fields) {
        QJsonObject message = number;
        for (const auto& [name, value] : fields) {
            message.insert(name, value);
        }
        return message;
    };
    // Reached only from the row handler after its engine check, so m_engine is set here.
    m_serverInfo = m_engine->QueryServerInfo(row);
    if (!m_serverInfo) {
        // As the native command: no window at all.
        Send(reply({{QStringLiteral("failure"), QString::fromLatin1(search::ServerInfoFailureName(
                                                    search::ServerInfoFailure::NoSuchRow))}}));
        return;
    }
    Send(reply({{QStringLiteral("title"), QString::fromStdString(search::ServerInfoTitle(m_serverInfo->Server().nick))}}));
    // Captured as a raw pointer so that ended reads the failure of this query, not of whatever
    // m_serverInfo holds by then.
    const search::ServerInfoQuery* query = m_serverInfo.get();
    m_serverInfo->SetHandlers({
        .answered =
            [this, reply](const search::ServerInfoTexts& texts) {
                Send(reply({{QStringLiteral("download"), QString::fromStdString(texts.download)},
                            {QStringLiteral("upload"), QString::fromStdString(texts.upload)},
                            {QStringLiteral("count"), QString::fromStdString(texts.count)},
                            {QStringLiteral("size"), QString::fromStdString(texts.size)}}));
            },
        .ended =
            [this, reply, query](search::ConnectionEnd) {
                // Frees the window for a new query; a failure message is sent only when the query
                // reports one.
                m_serverInfoEnded = true;
                if (const auto failure = query->Failure()) {
                    Send(reply({{QStringLiteral("failure"),
                                 QString::fromLatin1(search::ServerInfoFailureName(*failure))}}));
                }
            },
    });
}

void WebSession::Handle(const ServerInfoCloseMessage&)
{
    // m_serverInfo is null afterwards, so QueryServerInfo accepts the next query whatever
    // m_serverInfoEnded says.
    m_serverInfo.reset();
}

void WebSession::OnOrderChanged()
{
    // Rows dirty because every position may have moved; the pushed gen tells the page which order
    // they belong to.
    MarkDirty(true);
}

void WebSession::SendError(const QString& reason, const QString& message)
{
    Send({{QStringLiteral("type"), QStringLiteral("error")},
          {QStringLiteral("reason"), reason},
          {QStringLiteral("message"), message}});
}

// Past the unsent limit the page's messages are not read, so what it asked for cannot pile up;
// only the state, which the next one replaces, waits until the page reads.
void WebSession::Send(const QJsonObject& message)
{
    // The QPointer becomes null once the connection is destroyed, after which messages are
    // dropped.
    if (m_connection) {
        m_connection->SendText(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }
}

void WebSession::MarkDirty(bool rows)
{
    m_dirty = true;
    // ORed in, so a later state-only mark cannot drop rows already waiting to be sent.
    m_rowsDirty = m_rowsDirty || rows;
    if (!m_pushTimer.isActive()) {
        m_pushTimer.start();
    }
}

void WebSession::Push()
{
    // Returns with the flags still set, so the changes wait for the next push or for drained.
    if (!m_dirty || !m_connection || m_connection->Congested()) {
        return;
    }
    QJsonArray buttons;
    for (const ButtonState& button : m_buttons) {
        buttons.append(QJsonObject{{QStringLiteral("enabled"), button.enabled},
                                   {QStringLiteral("visible"), button.visible}});
    }
    QJsonObject state{
        {QStringLiteral("type"), QStringLiteral("state")},
        {QStringLiteral("gen"), static_cast<qint64>(m_table.OrderGeneration())},
        {QStringLiteral("rowCount"), m_table.RowCount()},
        {QStringLiteral("progress"), m_progress},
        {QStringLiteral("progressText"), m_progressText},
        {QStringLiteral("foundText"), m_foundText},
        {QStringLiteral("identity"), m_identity},
        {QStringLiteral("buttons"), buttons},
        {QStringLiteral("selected"), SelectedRow()},
        {QStringLiteral("sortColumn"), m_sortColumn},
        {QStringLiteral("sortAscending"), m_sortAscending},
    };
    // first tells the page where the sent rows start in the table.
    if (m_rowsDirty) {
        state.insert(QStringLiteral("first"), m_windowFirst);
        state.insert(QStringLiteral("rows"), WindowJson(m_table, m_windowFirst, m_windowCount));
    }
    // Cleared before Send, so changes Send causes mark a new push.
    m_dirty = false;
    m_rowsDirty = false;
    Send(state);
}

void WebSession::SetButtonEnabled(search::PanelButton button, bool enabled)
{
    // PanelButton values 1 to 4 map to slots 0 to 3; at() throws on any other value.
    m_buttons.at(static_cast<std::size_t>(button) - 1).enabled = enabled;
    MarkDirty();
}

void WebSession::SetButtonVisible(search::PanelButton button, bool visible)
{
    m_buttons.at(static_cast<std::size_t>(button) - 1).visible = visible;
    MarkDirty();
}

void WebSession::SetProgressPosition(int percent)
{
    m_progress = percent;
    MarkDirty();
}

void WebSession::ShowProgressTexts(const std::string& progress, const std::string& found)
{
    m_progressText = QString::fromStdString(progress);
    m_foundText = QString::fromStdString(found);
    MarkDirty();
}

void WebSession::SetIdentityLabel(const std::string& text)
{
    m_identity = QString::fromStdString(text);
    MarkDirty();
}

int WebSession::SelectedRow() const
{
    // -1 when nothing is selected or when the selected row has been removed.
    return m_selected.isValid() ? m_selected.row() : -1;
}

void WebSession::ShowMessage(const std::string& text)
{
    // Pushed first so that the page has the state the message refers to.
    Push();
    Send({{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("text"), QString::fromStdString(text)}});
}

void WebSession::FireConnect(const std::string& nick, const std::string& folder)
{
    QString folderText;
    const int row = SelectedRow();
    // The folder text comes from the selected row's record path through ConnectFolder, or the path
    // itself when that yields nothing; it stays empty with no selection.
    if (row >= 0) {
        const std::string_view path = m_table.Row(row).record->path();
        folderText = Utf8Text(search::ConnectFolder(path).value_or(path));
    }
    Send({{QStringLiteral("type"), QStringLiteral("Connect")},
          {QStringLiteral("nick"), Utf8Text(nick)},
          {QStringLiteral("folder"), Utf8Text(folder)},
          {QStringLiteral("folderText"), folderText}});
}

} // namespace velkan::web
