/*
 * Builds the search panel from dialog-unit template coordinates (results list, progress bar,
 * labels and four picture buttons) and then creates the search engine with the panel itself as its
 * view. Buttons, list signals and keys are wired to engine operations. The engine reports back
 * through the SearchView overrides at the end, which show or enable buttons, move the bar, set the
 * texts, and raise messages and connection requests. The construction order matters: the font
 * comes before any DialogUnits, the table, model and icon cache exist before the engine, and the
 * buttons exist before the keyboard order and any resize layout read m_buttons. Once the panel is
 * resized, Layout places everything in plain pixels instead of the template's units.
 */
#include "ui/searchpanel.h"

#include "ui/bitmapbutton.h"
#include "search/compareresults.h"
#include "search/panelfacts.h"
#include "ui/dialogunits.h"
#include "ui/iconcachewarmup.h"
#include "ui/panelmetrics.h"
#include "ui/resultlistctrl.h"
#include "ui/resultcolours.h"
#include "ui/searchpanelaccessible.h"
#include "ui/serverinfodialog.h"
#include "searchqt/qtseams.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QResizeEvent>

#include <map>

namespace velkan::ui {

using search::PanelButton;

namespace {

// Converted once, at static initialisation, from the search layer's colour constants.
const QColor kGround = QColorOf(search::kPanelGround);
const QColor kCountColour = QColorOf(search::kValueColour);
const QColor kIdentityColour = QColorOf(search::kIdentityColour);
const QColor kTransparent = QColorOf(search::kPictureTransparent);

// Where the template puts each button, and how it starts.
struct ButtonPlace {
    // In dialog units, converted to pixels with the panel's font in SetUpButtons; Layout later
    // replaces it with pixel geometry.
    QRect templateGeometry;
    bool visible;
    bool enabled;
};

// Start states: Download and Stop are visible but disabled, ServerInfo is hidden, and Connect is
// hidden yet enabled; SetButtonEnabled and SetButtonVisible change them afterwards.
const std::map<PanelButton, ButtonPlace> kButtonPlaces = {
    {PanelButton::Download, {{259, 253, 48, 14}, true, false}},
    {PanelButton::ServerInfo, {{146, 253, 48, 14}, false, false}},
    {PanelButton::Stop, {{315, 253, 48, 14}, true, false}},
    {PanelButton::Connect, {{204, 253, 48, 14}, false, true}},
};

// The text and a plain OK button: no icon and no title of its own.
void DefaultMessageBox(QWidget* parent, const QString& text)
{
    // An empty title and the single OK button; exec blocks until the box is closed.
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    // Some desktops' styles put a picture on standard dialog buttons; this one is text alone.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

// The default runDialog: modal, returning when the window closes; a PanelSeams member given by the
// caller replaces it.
void DefaultDialogRunner(ServerInfoDialog& dialog)
{
    dialog.exec();
}

// A null colour keeps the palette's own text colour; the geometry is taken in pixels, so callers
// convert with DialogUnits first.
QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, const QColor* colour)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (colour != nullptr) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *colour);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

SearchPanel::SearchPanel(PanelSeams seams, QWidget* parent)
    : QWidget(parent), m_seams(std::move(seams))
{
    SearchPanelAccessible::Install();
    // Empty seams fall back to the defaults above, so ShowMessage and OnServerInfo never call an
    // empty std::function.
    if (!m_seams.showMessage) {
        m_seams.showMessage = DefaultMessageBox;
    }
    if (!m_seams.runDialog) {
        m_seams.runDialog = DefaultDialogRunner;
    }
    searchqt::FillQtDefaults(m_seams.search);
    // Set before any DialogUnits is built, because every unit conversion below scales with this
    // font; building units first would size the layout from the inherited font.
    setFont(TemplateFont(10));
    QPalette ground = palette();
    ground.setColor(QPalette::Window, kGround);
    setPalette(ground);
    // Without this the Window colour set above would not be painted behind the children.
    setAutoFillBackground(true);

    const DialogUnits units(font());
    m_list = new ResultListCtrl(this);
    // The list's template rectangle; it holds only until Layout sets pixel geometry on a resize.
    m_list->setGeometry(units.Rect(0, 34, 364, 211));
    MakeLabel(this, QStringLiteral("찾은 파일 :"), units.Rect(2, 17, 38, 10), nullptr);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setGeometry(units.Rect(48, 2, 292, 11));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    // Only the labels the view overrides rewrite are kept as members; the two heading labels are
    // owned by the panel and never touched again.
    m_progressLabel = MakeLabel(this, QStringLiteral("0%"), units.Rect(344, 3, 16, 9), &kCountColour);
    m_foundLabel = MakeLabel(this, QStringLiteral("0 개"), units.Rect(48, 17, 36, 10), &kCountColour);
    MakeLabel(this, QStringLiteral("진행 상황 :"), units.Rect(3, 3, 38, 10), nullptr);
    m_identityLabel = MakeLabel(this, QStringLiteral("VELKAN"), units.Rect(274, 18, 87, 10), &kIdentityColour);
    resize(TemplateSize());

    // The panel is the engine's SearchView, and the table, icon cache and search seams it is given
    // are members declared before m_engine, so they outlive it.
    m_engine = std::make_unique<search::SearchEngine>(*this, m_table, m_iconCache, m_seams.search);
    // Wraps the engine, so it has to be destroyed before the engine; the destructor resets it
    // first.
    m_engineSignals = std::make_unique<searchqt::EngineSignals>(*m_engine);
    SetUpButtons();
    SetUpList();
    SetUpKeyboard();
    SetUpAccessibleNames();
}

SearchPanel::~SearchPanel()
{
    // The engine closes its connections and waits for its fetch before the widgets go.
    m_engineSignals.reset();
    // Both are reset in the destructor body, which runs before the members (table, model, icon
    // cache) and the child widgets go away.
    m_engine.reset();
}

QSize SearchPanel::TemplateSize() const
{
    const DialogUnits units(font());
    return {units.X(364), units.Y(267)};
}

void SearchPanel::SetUpButtons()
{
    const DialogUnits units(font());
    // Each button in search::kPanelButtons needs an entry in kButtonPlaces, since at() throws
    // std::out_of_range for a missing one.
    for (const search::PanelButtonFacts& setUp : search::kPanelButtons) {
        const ButtonPlace& place = kButtonPlaces.at(setUp.button);
        auto* button = new BitmapButton(this);
        button->setGeometry(units.Rect(place.templateGeometry.x(), place.templateGeometry.y(),
                                       place.templateGeometry.width(), place.templateGeometry.height()));
        button->SetBitmapResources(setUp.picture, setUp.picture, setUp.disabledPicture, kTransparent);
        for (const int entry : {0, 2, 4}) {
            button->SetColor(static_cast<quint8>(entry), kGround, true);
        }
        // The tooltip also serves as the button's accessible name.
        button->SetTooltipText(QString::fromUtf8(setUp.tooltip), true);
        button->setVisible(place.visible);
        button->setEnabled(place.enabled);
        m_buttons[setUp.button] = button;
    }
    // The download and connect buttons run the same operation as a double click.
    connect(m_buttons[PanelButton::Download], &QAbstractButton::clicked, this,
            [this] { m_engine->ConnectToSelected(); });
    connect(m_buttons[PanelButton::Connect], &QAbstractButton::clicked, this,
            [this] { m_engine->ConnectToSelected(); });
    // Stop cancels the search, the same call Escape makes in keyPressEvent.
    connect(m_buttons[PanelButton::Stop], &QAbstractButton::clicked, this,
            [this] { m_engine->OnCancel(); });
    connect(m_buttons[PanelButton::ServerInfo], &QAbstractButton::clicked, this,
            &SearchPanel::OnServerInfo);
}

void SearchPanel::SetUpList()
{
    // m_model is a member, so the pointer stays valid for as long as the list exists.
    m_list->SetResultModel(&m_model);
    // The result is not checked; a failed load leaves the speed column blank.
    m_list->LoadSpeedImages(QStringLiteral(":/bitmaps/%1.bmp").arg(search::kSpeedGaugesPicture));
    m_folderPictures = LoadFolderPictures();
    // An empty folder strip is passed as nullptr rather than as an empty list; the returned
    // ImageList belongs to the cache and the list only keeps a pointer to it.
    const ImageList& images = m_iconCache.Attach(m_folderPictures.Count() > 0 ? &m_folderPictures : nullptr);
    m_list->SetSmallImages(&images);
    // Repaints the rows when the cache's pictures change, so icons drawn later show up without a
    // scroll or click.
    m_iconCache.OnPicturesChanged([this] { m_list->viewport()->update(); });
    // Parented to the panel, so Qt deletes it with the panel; no pointer is kept.
    new IconCacheWarmUp(this, m_iconCache);
    // Only mouse clicks reach the engine here; keyboard moves within the list do not emit
    // resultClicked.
    connect(m_list, &ResultListCtrl::resultClicked, this, [this] { m_engine->OnResultClick(); });
    connect(m_list, &ResultListCtrl::resultDoubleClicked, this,
            [this] { m_engine->ConnectToSelected(); });
}

void SearchPanel::SetUpKeyboard()
{
    // The template's order: download, stop, results list, connect, server information.
    QWidget* const order[] = {m_buttons[PanelButton::Download], m_buttons[PanelButton::Stop], m_list,
                              m_buttons[PanelButton::Connect], m_buttons[PanelButton::ServerInfo]};
    // Chains neighbours pairwise: five widgets take four setTabOrder calls.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // Enter in the list does the same as a double click or the download button.
    connect(m_list, &ResultListCtrl::enterPressed, this, [this] { m_engine->ConnectToSelected(); });
}

void SearchPanel::SetUpAccessibleNames()
{
    // What a screen reader says for the controls whose text alone does not tell what they are;
    // the buttons are named by their tooltips.
    m_list->setAccessibleName(QStringLiteral("검색 결과"));
    m_progressBar->setAccessibleName(QStringLiteral("진행 상황"));
    m_progressLabel->setAccessibleName(QStringLiteral("진행률"));
    m_foundLabel->setAccessibleName(QStringLiteral("찾은 파일"));
    // Run once at construction so the labels carry accessible descriptions from the start, not
    // only after the first progress report.
    ShowTexts(m_progressLabel->text(), m_foundLabel->text());
}

bool SearchPanel::EscapeStops() const
{
    // The Stop button's enabled state is the one test that both event and keyPressEvent use for
    // Escape.
    return m_buttons.at(PanelButton::Stop)->isEnabled();
}

bool SearchPanel::event(QEvent* event)
{
    // While a search can be stopped, Escape is the panel's before any shortcut of the host.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && EscapeStops()) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press instead of
        // firing a shortcut of the host; keyPressEvent then cancels.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SearchPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape is the stop button's key; when there is nothing to stop it is the host's.
    if (event->key() == Qt::Key_Escape && EscapeStops()) {
        // The same operation as the Stop button.
        m_engine->OnCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchPanel::Initialize(const search::StartupProperties& properties)
{
    m_engine->Configure(properties);
}

BitmapButton& SearchPanel::Button(PanelButton button) const
{
    // at() throws for a button that SetUpButtons did not create.
    return *m_buttons.at(button);
}

void SearchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The new size is passed in pixels.
    Layout(event->size().width(), event->size().height());
}

void SearchPanel::Layout(int width, int height)
{
    // Pixel offsets, not dialog units. For an 800 x 600 panel the list sits at (0, 56) and is 798
    // x 510.
    m_list->setGeometry(0, 56, width - 2, height - 90);
    const std::pair<PanelButton, int> buttonOffsets[] = {
        {PanelButton::Stop, 85}, {PanelButton::Download, 170}, {PanelButton::Connect, 255},
        {PanelButton::ServerInfo, 340}};
    for (const auto& [button, offset] : buttonOffsets) {
        // Right- and bottom-anchored 90 x 22 buttons. At 800 x 600 all four sit at y 575, with
        // Stop at x 715, Download at 630, Connect at 545 and ServerInfo at 460.
        m_buttons.at(button)->setGeometry(width - offset, height - 25, 90, 22);
    }
    QRect bar = m_progressBar->geometry();
    // Only the right edge moves (to width - 51); left, top and height stay as the template placed
    // them.
    bar.setRight(width - 50 - 1);
    m_progressBar->setGeometry(bar);
    // The percentage follows the bar's right end; it stays wide enough for "100%".
    QRect label = m_progressLabel->geometry();
    const int labelWidth = std::max(label.width(), PercentLabelWidth(font()));
    // Starts at width - 49, just past the bar's right edge at width - 51.
    m_progressLabel->setGeometry(width - 49, label.y(), labelWidth, label.height());

    // Must follow the list's setGeometry above, because the column widths are computed from the
    // list's new width.
    const auto widths = search::ResultColumnWidths(m_list->width());
    for (int column = 0; column < search::kResultColumnCount; ++column) {
        m_list->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
}

void SearchPanel::SetButtonEnabled(PanelButton button, bool enabled)
{
    m_buttons.at(button)->setEnabled(enabled);
}

void SearchPanel::SetButtonVisible(PanelButton button, bool visible)
{
    m_buttons.at(button)->setVisible(visible);
}

void SearchPanel::SetProgressPosition(int percent)
{
    // The range is 0 to 100, set at construction; QProgressBar leaves its value unchanged for
    // values outside it.
    m_progressBar->setValue(percent);
}

void SearchPanel::ShowProgressTexts(const std::string& progress, const std::string& found)
{
    // fromStdString reads the bytes as UTF-8.
    ShowTexts(QString::fromStdString(progress), QString::fromStdString(found));
}

void SearchPanel::ShowTexts(const QString& progress, const QString& found)
{
    m_progressLabel->setText(progress);
    m_foundLabel->setText(found);
    // A label's accessible name stands in for its text; the text itself goes in the description.
    m_progressLabel->setAccessibleDescription(progress.trimmed());
    m_foundLabel->setAccessibleDescription(found);
}

void SearchPanel::SetIdentityLabel(const std::string& text)
{
    m_identityLabel->setText(QString::fromStdString(text));
}

int SearchPanel::SelectedRow() const
{
    return m_list->SelectedRow();
}

void SearchPanel::ShowMessage(const std::string& text)
{
    // Goes through the seam, so a caller-supplied function replaces the message box.
    m_seams.showMessage(this, QString::fromStdString(text));
}

void SearchPanel::FireConnect(const std::string& nick, const std::string& folder)
{
    // The bytes are passed through unchanged, with no text conversion.
    emit connectRequested(QByteArray::fromStdString(nick), QByteArray::fromStdString(folder));
}

void SearchPanel::OnServerInfo()
{
    // The engine decides from the selected row whether there is anything to ask; a null query
    // means nothing happens.
    std::unique_ptr<search::ServerInfoQuery> query = m_engine->QueryServerInfo(SelectedRow());
    if (!query) {
        return;
    }
    // The dialog takes over the query and is destroyed when this method returns, after the modal
    // run has ended.
    ServerInfoDialog dialog(std::move(query), this);
    m_seams.runDialog(dialog);
}

} // namespace velkan::ui
