#pragma once

#include "search/imageindexprovider.h"
#include "web/pageconnection.h"
#include "web/pagemessage.h"
#include "search/resulttable.h"
#include "search/searchengine.h"
#include "search/searchview.h"
#include "searchqt/enginesignals.h"
#include "searchqt/resultmodel.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace velkan::web {

// How a session spaces what a page may ask for often.
struct SessionPacing {
    // A control whose page has not activated it by then gives its place back.
    int activationTimeoutMs = 10000;
    // Sorts of more rows than this run at most once per interval, from the end of the last one;
    // a sort asked for meanwhile replaces any waiting.
    int largeSortRows = 65536;
    int largeSortIntervalMs = 1000;
};

// The page draws file pictures from the bridge by extension, so a row's picture number only
// tells folder pictures apart.
class WebImages : public search::ImageIndexProvider {
public:
    static constexpr int kFilePicture = -1;
    int ImageIndexFor(std::string_view) override { return kFilePicture; }
    int BuiltInImageIndex(int picture) override { return picture; }
};

// One control of a page: one engine session on one WebSocket, the engine seeing the page
// through the same view the native panel gives it. Rows stay here; the page asks for the
// window it shows, and every message naming a row carries the order generation it saw.
// Messages are merged where only the latest counts (the window, the sort), and a page's sorts
// of a long list are spaced so that one page cannot hold the bridge's one thread.
class WebSession : public QObject, private search::SearchView {
    Q_OBJECT

public:
    // A page that leaves unread more than kMaxUnsentBytes is not read from and gets no state
    // until it reads again, then the latest.
    static constexpr qint64 kMaxUnsentBytes = 1024 * 1024;
    static constexpr int kPushIntervalMs = 16;

    // Uses the page's connection, which outlives the session until its socket closes.
    WebSession(PageConnection* connection, search::SearchSeams seams, SessionPacing pacing, QObject* parent = nullptr);
    ~WebSession() override;

    [[nodiscard]] PageConnection* Connection() const { return m_connection; }
    [[nodiscard]] const search::SearchEngine* Engine() const { return m_engine.get(); }
    [[nodiscard]] search::ResultTable& Table() { return m_table; }
    [[nodiscard]] searchqt::ResultModel& Model() { return m_model; }

signals:
    // The page closed or went away; the session has closed every connection by now.
    void finished();

private:
    void OnText(const QByteArray& utf8);
    void End();
    void Handle(const ActivateMessage& message);
    void Handle(const SearchMessage& message);
    void Handle(const StopMessage& message);
    void Handle(const WindowMessage& message);
    void Handle(const SortMessage& message);
    void Handle(const RowMessage& message);
    void Handle(const ServerInfoCloseMessage& message);
    void QueryServerInfo(int row);
    void RunWaitingSort();
    void SendError(const QString& reason, const QString& message);
    void Send(const QJsonObject& message);
    void MarkDirty(bool rows = false);
    void Push();
    void OnOrderChanged();

    // SearchView
    void SetButtonEnabled(search::PanelButton button, bool enabled) override;
    void SetButtonVisible(search::PanelButton button, bool visible) override;
    void SetProgressPosition(int percent) override;
    void ShowProgressTexts(const std::string& progress, const std::string& found) override;
    void SetIdentityLabel(const std::string& text) override;
    [[nodiscard]] int SelectedRow() const override;
    void ShowMessage(const std::string& text) override;
    void FireConnect(const std::string& nick, const std::string& folder) override;

    struct ButtonState {
        bool enabled = true;
        bool visible = true;
    };

    QPointer<PageConnection> m_connection;
    search::SearchSeams m_seams;
    SessionPacing m_pacing;
    search::ResultTable m_table;
    searchqt::ResultModel m_model{m_table}; // the selection follows a sort through it
    WebImages m_images;
    std::unique_ptr<search::SearchEngine> m_engine;
    std::unique_ptr<searchqt::EngineSignals> m_engineSignals; // goes before the engine
    // The server-information window's conversation, one at a time as the native window is
    // modal; numbered so that the page can tell a closed window's late answer from the open one's.
    std::unique_ptr<search::ServerInfoQuery> m_serverInfo;
    int m_serverInfoNumber = 0;
    bool m_serverInfoEnded = false;
    std::array<ButtonState, 4> m_buttons{};
    int m_progress = 0;
    QString m_progressText;
    QString m_foundText;
    QString m_identity;
    QPersistentModelIndex m_selected;
    int m_windowFirst = 0;
    int m_windowCount = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_dirty = false;
    bool m_rowsDirty = false;
    QTimer m_pushTimer;
    QTimer m_activationTimer;
    std::optional<SortMessage> m_waitingSort;
    QTimer m_sortTimer;
    QElapsedTimer m_sinceLargeSort;
};

} // namespace velkan::web
