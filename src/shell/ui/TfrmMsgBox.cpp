#include "shell/ui/TfrmMsgBox.h"
#include "screens/UserDialogs.h"

#include "shell/Commands.h"
#include "shell/ui/PictureList.h"
#include "widgetkit/DragBand.h"
#include "widgetkit/FlatStyle.h"
#include "widgetkit/Palette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString& Ok = Box::AnswerOk;
const QString& Cancel = Box::AnswerCancel;

QLabel* kindPicture(QWidget* parent, const char* name, const char* picture, const char* description)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(QLatin1String(picture));
    label->setAccessibleDescription(QObject::tr(description));
    label->setPixmap(windowPicture(QStringLiteral("kind-") + QLatin1String(picture)));
    label->setGeometry(10, 50, 36, 36);
    label->hide();
    return label;
}

// The box's own title bar: no text and no buttons, which window managers do not offer (they
// add buttons to any window that asks for none). Dragging it moves the box.
QWidget* captionBar(QWidget* parent)
{
    auto* bar = new DragBand(parent);
    bar->setObjectName(QStringLiteral("panCaption"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#panCaption { background: %1; }").arg(Palette::FrameBlue));
    return bar;
}

constexpr int CaptionHeight = 18;
// The designed client area and text area; a longer text makes both grow.
constexpr int ClientWidth = 320;
constexpr int ClientHeight = 156;
constexpr int TextLeft = 60;
constexpr int TextTop = 35;
constexpr int TextWidth = 251;
constexpr int TextHeight = 81;
constexpr int BandHeight = 32;
constexpr int TextMargin = 4; // the text area's own margin around its text
constexpr int WidthStep = 40;
// The largest box: this part of the screen, and never wider than a comfortable line.
constexpr double ScreenWidthShare = 0.5;
constexpr double ScreenHeightShare = 0.66;
constexpr int MaxClientWidth = 640;
// A grown text block is no taller than this share of its width before the box is widened.
constexpr double TextShape = 0.45;

// Where the question that ends a text begins: its last sentence, when that ends with "?"
// (0: the whole text asks); -1 when the text ends with no question.
qsizetype questionStart(const QString& text)
{
    if (!text.trimmed().endsWith(u'?'))
        return -1;
    for (qsizetype i = text.lastIndexOf(u'?') - 1; i > 0; --i) {
        if (text[i] == u'\n' || (text[i] == u' ' && QStringView(u".!?:").contains(text[i - 1])))
            return i + 1;
    }
    return 0;
}

} // namespace

TfrmMsgBox::TfrmMsgBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmMsgBox"));
    setWindowTitle(QStringLiteral(" ")); // an empty title would read as the program's name
    setModal(true);
    m_caption = captionBar(this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("panClient"));
    setStyleSheet(QStringLiteral("QDialog#TfrmMsgBox { background: #E7EEF8; border: 1px solid #2D69AC; }"));
    PictureList pictures;

    m_central = new QWidget(m_client);
    m_central->setObjectName(QStringLiteral("panCentral"));
    m_central->setStyleSheet(QStringLiteral("#panCentral { background: #EFF3FA; }"));

    m_leftPic = new QLabel(m_central);
    m_leftPic->setPixmap(pictures.pixmap(Picture::Help));
    m_rightPic = new QLabel(m_central);
    m_rightPic->setPixmap(pictures.pixmap(Picture::Help));
    for (QLabel* pic : {m_leftPic, m_rightPic})
        pic->setAccessibleName(tr("Message")); // the band's ornaments
    m_title = new QLabel(tr("MESSAGE"), m_central);
    m_title->setObjectName(QStringLiteral("panTopTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("background: #5081CB; color: white; font-weight: bold;"));

    m_question = kindPicture(m_central, "imgMsgQuestion", "question", "A question: Yes goes on, No stops.");
    m_warning = kindPicture(m_central, "imgMsgWarning", "warning", "A warning.");
    m_info = kindPicture(m_central, "imgMsgInfo", "info", "Information: the command has been carried out.");
    m_mistake = kindPicture(m_central, "imgMsgMistake", "mistake", "The command cannot be carried out.");

    m_text = new QPlainTextEdit(m_central);
    m_text->setObjectName(QStringLiteral("txtMessageBox"));
    m_text->setAccessibleName(tr("Message"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    // Only a text longer than the largest box scrolls; the box grows to fit any other.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->viewport()->setCursor(Qt::ArrowCursor);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #EFF3FA; color: black; font-weight: bold; }"));

    // The question of a text too long for the box, kept in sight under the scrolling detail.
    m_questionText = new QLabel(m_central);
    m_questionText->setObjectName(QStringLiteral("lblQuestion"));
    m_questionText->setWordWrap(true);
    m_questionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_questionText->setStyleSheet(
        QStringLiteral("QLabel { background: #EFF3FA; color: black; font-weight: bold; padding: 0px %1px; }").arg(TextMargin));
    m_questionText->hide();

    m_band = new QWidget(m_client);
    m_band->setObjectName(QStringLiteral("panButtons"));
    m_band->setStyleSheet(QStringLiteral("#panButtons { background: #9AB7E2; border-top: 1px solid #70B1F3; }"));
    const QString face = flatButtonStyle(QStringLiteral("#C4DBFD"), QStringLiteral("#E7F2FE"),
                                         QStringLiteral("#7687A0"));
    m_cancel = new QPushButton(pictures.icon(Picture::Cancel), tr("No"), m_band);
    m_cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_ok = new QPushButton(pictures.icon(Picture::Ok), tr("Yes"), m_band);
    m_ok->setObjectName(QStringLiteral("btControl_OK"));
    for (QPushButton* b : {m_cancel, m_ok}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setStyleSheet(face);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { finish(Ok); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Cancel); });

    m_result = new QLabel(Cancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
    arrange(QSize(ClientWidth, ClientHeight), 0);
}

// Places every part for a client area of that size; questionHeight > 0 keeps that much room
// under the text for the question.
void TfrmMsgBox::arrange(QSize client, int questionHeight)
{
    setFixedSize(client.width(), CaptionHeight + client.height());
    m_caption->setGeometry(0, 0, client.width(), CaptionHeight);
    m_client->setGeometry(0, CaptionHeight, client.width(), client.height());
    const int inner = client.width() - 2;
    m_central->setGeometry(1, 1, inner, client.height() - BandHeight - 2);
    m_leftPic->setGeometry(6, 4, 16, 16);
    m_rightPic->setGeometry(inner - 6 - 16, 4, 16, 16);
    m_title->setGeometry(26, 3, inner - 52, 18);
    const int textHeight = client.height() - (ClientHeight - TextHeight) - questionHeight;
    m_text->setGeometry(TextLeft, TextTop, client.width() - (ClientWidth - TextWidth), textHeight);
    m_questionText->setGeometry(TextLeft, TextTop + textHeight, m_text->width(), questionHeight);
    m_band->setGeometry(1, client.height() - BandHeight - 1, inner, BandHeight);
    m_ok->setGeometry(inner - 6 - 96, 4, 96, 25);
    m_cancel->setGeometry(inner - 6 - 96 - 6 - 96, 4, 96, 25);
}

// The height the text takes in the text area at that width, margins included.
int TfrmMsgBox::textHeight(const QString& text, int width) const
{
    QTextDocument document;
    QFont font = m_text->font();
    font.setBold(true);
    document.setDefaultFont(font);
    document.setDocumentMargin(TextMargin);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(width);
    // Plain-text layout may space lines a little wider than the rich-text one measures.
    return int(std::ceil(document.size().height())) + QFontMetrics(font).height() / 2;
}

// The box grows with its text up to a part of the screen: first wider, while the text is a
// tall block, then taller. A text longer than that scrolls; a question at its end stays in
// sight under it, as do the buttons.
void TfrmMsgBox::fitText(const QString& text, bool question)
{
    m_text->ensurePolished();
    const QRect screenArea = (parentWidget() ? parentWidget()->screen() : screen())->availableGeometry();
    const int maxWidth = std::clamp(int(screenArea.width() * ScreenWidthShare), ClientWidth, MaxClientWidth);
    const int maxHeight = std::max(int(screenArea.height() * ScreenHeightShare) - CaptionHeight, ClientHeight);
    const int extraWidth = ClientWidth - TextWidth, extraHeight = ClientHeight - TextHeight;

    int width = ClientWidth;
    int needed = textHeight(text, TextWidth);
    while (needed > TextHeight && width < maxWidth && needed > (width - extraWidth) * TextShape) {
        const int wider = std::min(width + WidthStep, maxWidth);
        const int height = textHeight(text, wider - extraWidth);
        if (height >= needed)
            break; // short lines that do not wrap gain nothing from a wider box
        width = wider;
        needed = height;
    }
    const int maxText = maxHeight - extraHeight;
    m_questionText->hide();
    if (needed <= maxText) {
        m_text->setPlainText(text);
        arrange(QSize(width, extraHeight + std::max(needed, TextHeight)), 0);
        return;
    }
    const qsizetype start = question ? questionStart(text) : -1;
    if (start > 0) {
        const QString ask = text.mid(start).trimmed();
        m_questionText->setText(ask);
        m_questionText->show();
        const int askHeight = std::min(textHeight(ask, width - extraWidth), maxText / 2);
        m_text->setPlainText(text.left(start).trimmed());
        arrange(QSize(width, maxHeight), askHeight);
        return;
    }
    m_text->setPlainText(text);
    arrange(QSize(width, maxHeight), 0);
}

void TfrmMsgBox::prepare(const QString& kind, const QString& title, const QString& text)
{
    m_title->setText(title);
    m_result->setText(Cancel);
    // Screen readers name the box by its title band and read the text as its description.
    setAccessibleName(title);
    setAccessibleDescription(text);

    const QString k = kind.toLower();
    const bool question = k == Box::KindQuestion;
    QLabel* shown = question                        ? m_question
                    : k == QLatin1String("warning") ? m_warning
                    : k == Box::KindMistake         ? m_mistake
                                                    : m_info;
    for (QLabel* picture : {m_question, m_warning, m_info, m_mistake})
        picture->setVisible(picture == shown);
    m_cancel->setVisible(question);
    m_cancel->setText(tr("No"));
    m_ok->setText(question ? tr("Yes") : tr("OK"));
    fitText(text, question);
}

QString TfrmMsgBox::GetAnswer(const QString& kind, const QString& title, const QString& text)
{
    prepare(kind, title, text);
    if (m_lastPos) {
        // Later calls show the box where it was left, a grown box still wholly on the screen.
        const QRect area = screen()->availableGeometry();
        move(std::clamp(m_lastPos->x(), area.left(), std::max(area.left(), area.right() + 1 - width())),
             std::clamp(m_lastPos->y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    exec();
    m_lastPos = pos();
    return answer();
}

QString TfrmMsgBox::answer() const { return m_result->text(); }

void TfrmMsgBox::finish(const QString& answer)
{
    m_result->setText(answer);
    done(answer == Ok ? Accepted : Rejected);
}

void TfrmMsgBox::showEvent(QShowEvent* event)
{
    if (!m_lastPos && parentWidget()) {
        const QRect main = parentWidget()->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TfrmMsgBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // An Enter still held from the link that asked the question must not answer it.
        if (event->isAutoRepeat())
            return;
        finish(Ok);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        finish(Cancel);
        return;
    }
    QDialog::keyPressEvent(event);
}
