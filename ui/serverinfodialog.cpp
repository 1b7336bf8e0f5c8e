/*
 * Builds the fixed-size server-information window and fills its four value labels when its query
 * answers. Both constructors end up owning a ServerInfoQuery, and the one taking an address builds
 * and starts the query itself. The handlers installed at the end of the constructor send answered
 * texts to Show, which then emits valuesShown, and report the end of the conversation as
 * queryEnded. Enter anywhere in the window clicks OK, which accepts the dialog.
 */
#include "ui/serverinfodialog.h"

#include "ui/bitmapbutton.h"
#include "ui/dialogunits.h"
#include "ui/enterkey.h"
#include "ui/resultcolours.h"
#include "search/panelfacts.h"
#include "searchqt/qteventloop.h"

#include <QGroupBox>
#include <QLabel>

namespace velkan::ui {

namespace {


// A QtEventLoop is supplied when the settings carry no loop, and Start is called before the query
// is handed out, so the dialog always receives a started query.
std::unique_ptr<search::ServerInfoQuery> StartedQuery(channel::BlowFish& cipher, const std::string& nick,
                                                      const std::string& host, int port,
                                                      search::ServerInfoQuerySettings settings)
{
    if (!settings.loop) {
        settings.loop = std::make_shared<searchqt::QtEventLoop>();
    }
    auto query = std::make_unique<search::ServerInfoQuery>(
        cipher, channel::ServerEntry{.nick = nick, .host = host, .port = port}, std::move(settings));
    query->Start();
    return query;
}

} // namespace

// Delegates to the query-taking constructor, so both forms share one layout and one set of
// handlers.
ServerInfoDialog::ServerInfoDialog(channel::BlowFish& cipher, const std::string& nick,
                                   const std::string& host, int port,
                                   search::ServerInfoQuerySettings settings, QWidget* parent)
    : ServerInfoDialog(StartedQuery(cipher, nick, host, port, std::move(settings)), parent)
{
}

ServerInfoDialog::ServerInfoDialog(std::unique_ptr<search::ServerInfoQuery> query, QWidget* parent)
    : QDialog(parent), m_query(std::move(query))
{
    // The font is set before DialogUnits is built from it, so the fixed size and every rectangle
    // below scale with this 9-size font.
    setFont(TemplateFont(9));
    const DialogUnits units(font());
    setWindowTitle(QStringLiteral("서버정보"));
    setFixedSize(units.X(147), units.Y(177));

    auto* shared = new QGroupBox(QStringLiteral("공유 정보"), this);
    shared->setGeometry(units.Rect(7, 27, 133, 52));
    auto* other = new QGroupBox(QStringLiteral("기타정보"), this);
    other->setGeometry(units.Rect(7, 87, 133, 61));

    // The title comes from the query's server nickname, so it is right before any answer arrives.
    m_title = AddLabel(QString::fromStdString(search::ServerInfoTitle(m_query->Server().nick)),
                       units.Rect(7, 7, 133, 12), true);
    AddLabel(QStringLiteral("다운로드"), units.Rect(18, 41, 34, 13), false);
    // The value labels start empty and are filled only by Show.
    m_download = AddLabel({}, units.Rect(68, 41, 51, 13), true);
    AddLabel(QStringLiteral("업로드"), units.Rect(18, 57, 34, 13), false);
    m_upload = AddLabel({}, units.Rect(68, 57, 51, 13), true);
    AddLabel(QStringLiteral("공유파일 크기"), units.Rect(18, 107, 44, 13), false);
    m_sharedSize = AddLabel({}, units.Rect(68, 107, 51, 13), true);
    AddLabel(QStringLiteral("공유파일 갯수"), units.Rect(18, 123, 48, 13), false);
    m_sharedCount = AddLabel({}, units.Rect(68, 123, 51, 13), true);
    AddLabel(QStringLiteral("개"), units.Rect(122, 123, 13, 13), false);

    m_ok = new BitmapButton(this);
    m_ok->setGeometry(units.Rect(96, 154, 44, 16));
    // The same picture for all three states, so a disabled OK looks like an enabled one.
    m_ok->SetBitmapResources(search::kOkPicture, search::kOkPicture, search::kOkPicture,
                             QColorOf(search::kPictureTransparent));
    m_ok->SetTooltipText(QString::fromUtf8(search::kOkTooltip), true);
    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::accept);

    // Installed last because answered calls Show, which writes labels that must already exist.
    // Both handlers capture this, so they rely on the query, a member, not outliving the dialog.
    m_query->SetHandlers({
        .answered = [this](const search::ServerInfoTexts& texts) { Show(texts); },
        .ended = [this](search::ConnectionEnd) { emit queryEnded(); },
    });
}

void ServerInfoDialog::keyPressEvent(QKeyEvent* event)
{
    // The OK button is the window's default command, wherever the focus is; Escape closes the
    // window as any dialog's does.
    if (IsEnterKey(*event)) {
        m_ok->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QLabel* ServerInfoDialog::AddLabel(const QString& text, QRect geometry, bool value)
{
    auto* label = new QLabel(text, this);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Value labels take the value colour, while captions keep the palette's default text colour.
    if (value) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, QColorOf(search::kValueColour));
        label->setPalette(colours);
    }
    return label;
}

void ServerInfoDialog::Show(const search::ServerInfoTexts& texts)
{
    m_download->setText(QString::fromStdString(texts.download));
    m_upload->setText(QString::fromStdString(texts.upload));
    m_sharedCount->setText(QString::fromStdString(texts.count));
    m_sharedSize->setText(QString::fromStdString(texts.size));
    // Emitted only after all four labels hold the new texts.
    emit valuesShown();
}

// Each accessor reads the label text as currently shown, so it is empty until an answer arrives
// (the title excepted).
QString ServerInfoDialog::TitleText() const { return m_title->text(); }
QString ServerInfoDialog::DownloadText() const { return m_download->text(); }
QString ServerInfoDialog::UploadText() const { return m_upload->text(); }
QString ServerInfoDialog::SharedCountText() const { return m_sharedCount->text(); }
QString ServerInfoDialog::SharedSizeText() const { return m_sharedSize->text(); }

} // namespace velkan::ui
