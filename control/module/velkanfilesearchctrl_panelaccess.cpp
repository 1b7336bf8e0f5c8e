// The C++ seam hosts and tests reach by QueryInterface: where the application server is, and a
// view of the panel a headless host can drive.

#include "control/module/velkanfilesearchctrl.h"

#include "channel/base64codec.h"
#include "search/connectfolder.h"
#include "channel/cp949convert.h"
#include "ui/resultlistctrl.h"
#include "search/resulttexts.h"
#include "ui/searchpanel.h"
#include "ui/serverinfodialog.h"

#include <QLabel>
#include <QProgressBar>

namespace velkan::control {

using com::S_OK;

namespace {

// What read gives of the panel, into value: the checks every reader of the panel makes.
template <typename Value, typename Read>
HRESULT ReadPanel(ui::SearchPanel* panel, Value* value, const Read& read)
{
    if (value == nullptr) {
        return com::E_POINTER;
    }
    if (panel == nullptr) {
        return com::E_UNEXPECTED;
    }
    *value = read(*panel);
    return S_OK;
}

// The text of one of the panel's labels, in UTF-8.
HRESULT LabelText(ui::SearchPanel* panel, QLabel& (ui::SearchPanel::*label)() const, std::string* text)
{
    return ReadPanel(panel, text, [label](ui::SearchPanel& shown) { return (shown.*label)().text().toStdString(); });
}

} // namespace

// Only records the endpoint. CreateWindow copies m_appServer into the panel's seams when it builds
// the panel, so set it before the window is created.
HRESULT CVelkanFileSearchCtrl::SetAppServer(const std::string& host, int port)
{
    search::AppServerEndpoint endpoint;
    endpoint.host = host;
    endpoint.port = port;
    m_appServer = endpoint;
    return S_OK;
}

// CreateWindow copies the handler into the panel's showMessage seam. A handler set after the panel
// exists does not reach that panel.
HRESULT CVelkanFileSearchCtrl::SetMessageHandler(std::function<void(const std::string&)> handler)
{
    m_messageHandler = std::move(handler);
    return S_OK;
}

// The lambda CreateWindow connects to searchIdle reads m_idleHandler at each signal, so this may
// be changed while the panel is open, including to empty.
HRESULT CVelkanFileSearchCtrl::SetIdleHandler(std::function<void()> handler)
{
    m_idleHandler = std::move(handler);
    return S_OK;
}

// CreateWindow reads this flag when it chooses the startup state passed to the panel's Initialize.
HRESULT CVelkanFileSearchCtrl::SetDesignMode(bool designMode)
{
    m_designMode = designMode;
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::ConnectFolder(std::string* text)
{
    if (text == nullptr) {
        return com::E_POINTER;
    }
    // E_UNEXPECTED while m_connectFolder holds no text; the out-parameter is then left as it was.
    if (!m_connectFolder) {
        return com::E_UNEXPECTED;
    }
    *text = *m_connectFolder;
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::RowCount(int* rows)
{
    // Counts the panel model's rows, which is what ConnectToRow checks against. Row checks against
    // the result table instead.
    return ReadPanel(m_panel.data(), rows, [](ui::SearchPanel& shown) { return shown.Model().rowCount(); });
}

HRESULT CVelkanFileSearchCtrl::Row(int row, RowView* view)
{
    if (view == nullptr) {
        return com::E_POINTER;
    }
    if (!m_panel) {
        return com::E_UNEXPECTED;
    }
    const search::ResultTable& table = m_panel->Table();
    // Bounds come from the result table's RowCount, so a row index is valid here only while it
    // lies inside the table.
    if (row < 0 || row >= table.RowCount()) {
        return com::E_INVALIDARG;
    }
    const search::ResultRow& line = table.Row(row);
    // Columns 0 to 3 hold nick, name, size and date. Each cell's CP949 text is converted to UTF-8
    // for the host.
    view->nick = cp949::ToUtf8(table.CellText(row, 0));
    view->name = cp949::ToUtf8(table.CellText(row, 1));
    view->size = cp949::ToUtf8(table.CellText(row, 2));
    view->date = cp949::ToUtf8(table.CellText(row, 3));
    view->speedLevel = search::SpeedLevel(line.record->speed);
    view->image = line.image;
    view->folder = line.kind == search::ResultRow::Kind::Folder;
    // A folder has no byte size and reports -1. A file's size comes from its record.
    view->bytes = view->folder ? -1 : line.record->size;
    const std::string_view path = line.record->path();
    // If ConnectFolder finds a folder in the path, folderText shows that folder and rawFolder
    // carries its bytes Base64-encoded. Otherwise both carry the whole path, converted to UTF-8
    // and not encoded.
    const std::optional<std::string_view> folder = search::ConnectFolder(path);
    view->folderText = cp949::ToUtf8(folder.value_or(path));
    view->rawFolder = folder ? channel::Base64Codec::Encode(*folder) : cp949::ToUtf8(path);
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::FoundText(std::string* text)
{
    return LabelText(m_panel.data(), &ui::SearchPanel::FoundLabel, text);
}

HRESULT CVelkanFileSearchCtrl::ProgressText(std::string* text)
{
    return LabelText(m_panel.data(), &ui::SearchPanel::ProgressLabel, text);
}

HRESULT CVelkanFileSearchCtrl::PicturesFinal(bool* isFinal)
{
    return ReadPanel(m_panel.data(), isFinal, [](ui::SearchPanel& shown) { return shown.Icons().PicturesFinal(); });
}

HRESULT CVelkanFileSearchCtrl::Progress(int* percent)
{
    return ReadPanel(m_panel.data(), percent, [](ui::SearchPanel& shown) { return shown.ProgressBar().value(); });
}

HRESULT CVelkanFileSearchCtrl::ConnectToRow(int row)
{
    if (!m_panel) {
        return com::E_UNEXPECTED;
    }
    ui::ResultListCtrl& list = m_panel->ResultList();
    // Checks the row against the model's row count; for example, row 5 of 5 rows does not exist.
    const bool exists = row >= 0 && row < m_panel->Model().rowCount();
    if (exists) {
        list.SelectRow(row);
    } else {
        // Clearing the selection keeps an earlier selection from being connected to, since
        // ConnectToSelected runs in both cases.
        list.clearSelection();
    }
    // With no selection the action says so through the message box, as the button does.
    m_panel->Engine().ConnectToSelected();
    // The action has already run; the return value only tells the caller whether row was valid.
    return exists ? S_OK : com::E_INVALIDARG;
}

HRESULT CVelkanFileSearchCtrl::QueryServerInfo(int row, std::function<void(const ServerInfoView&)> answered,
                                               std::function<void(const std::string& unanswered)> ended)
{
    if (!m_panel) {
        return com::E_UNEXPECTED;
    }
    // A null query means the engine gave nothing to ask for that row, which is answered with
    // E_INVALIDARG.
    std::unique_ptr<search::ServerInfoQuery> query = m_panel->Engine().QueryServerInfo(row);
    if (!query) {
        return com::E_INVALIDARG;
    }
    auto* dialog = new ui::ServerInfoDialog(std::move(query));
    // The dialog deletes itself when closed. Its QPointer in m_serverInfoDialogs then reads null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (answered) {
        // The dialog is the connection's context, so the callback is dropped along with the
        // dialog.
        QObject::connect(dialog, &ui::ServerInfoDialog::valuesShown, dialog,
                         [dialog, answered = std::move(answered)] {
                             answered({.download = dialog->DownloadText().toStdString(),
                                       .upload = dialog->UploadText().toStdString(),
                                       .count = dialog->SharedCountText().toStdString(),
                                       .size = dialog->SharedSizeText().toStdString()});
                         });
    }
    if (ended) {
        QObject::connect(dialog, &ui::ServerInfoDialog::queryEnded, dialog, [dialog, ended = std::move(ended)] {
            // An empty string tells the host the query ended without failure; otherwise it
            // receives the failure's name.
            const std::optional<search::ServerInfoFailure> failure = dialog->Query().Failure();
            ended(failure ? std::string(search::ServerInfoFailureName(*failure)) : std::string());
        });
    }
    // Drops pointers to dialogs already closed, so the list does not grow with every query.
    // CloseServerInfoDialogs deletes those still open.
    std::erase_if(m_serverInfoDialogs, [](const QPointer<ui::ServerInfoDialog>& open) { return open.isNull(); });
    m_serverInfoDialogs.emplace_back(dialog);
    dialog->show();
    return S_OK;
}

} // namespace velkan::control
