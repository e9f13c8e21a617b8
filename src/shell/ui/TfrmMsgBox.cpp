#include "shell/ui/TfrmMsgBox.h"
#include "screens/UserDialogs.h"

#include "shell/Commands.h"
#include "shell/ui/PictureList.h"
#include "widgetkit/DialogPlacement.h"
#include "widgetkit/Palette.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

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

DialogFrame::Options boxOptions(const PictureList& pictures)
{
    return {.look = DialogFrame::Look::PaleBlue,
            .closePicture = false,
            .captionStrip = true,
            .fixedButtons = true,
            .okIcon = pictures.icon(Picture::Ok),
            .cancelIcon = pictures.icon(Picture::Cancel)};
}

constexpr int CaptionHeight = Metrics::CaptionStripHeight;
// The designed client area and text area; a longer text makes both grow.
constexpr int ClientWidth = 320;
constexpr int ClientHeight = 156;
constexpr int TextLeft = 60;
constexpr int TextTop = 35;
constexpr int TextWidth = 251;
constexpr int TextHeight = 81;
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

TfrmMsgBox::TfrmMsgBox(QWidget* mainWindow) : TfrmMsgBox(mainWindow, PictureList()) {}

TfrmMsgBox::TfrmMsgBox(QWidget* mainWindow, const PictureList& pictures)
    : DialogFrame(mainWindow, QStringLiteral("TfrmMsgBox"), tr("MESSAGE"), tr("Yes"), boxOptions(pictures))
{
    setEnterPressesOk(true);
    setButtonCaptions(tr("Yes"), tr("No"));
    setTitlePicture(pictures.pixmap(Picture::Help), tr("Message")); // the band's ornaments
    QWidget* central = bodyArea();
    m_question = kindPicture(central, "imgMsgQuestion", "question", "A question: Yes goes on, No stops.");
    m_warning = kindPicture(central, "imgMsgWarning", "warning", "A warning.");
    m_info = kindPicture(central, "imgMsgInfo", "info", "Information: the command has been carried out.");
    m_mistake = kindPicture(central, "imgMsgMistake", "mistake", "The command cannot be carried out.");

    m_text = new QPlainTextEdit(central);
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
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: black; font-weight: bold; }")
                              .arg(Palette::CentralBlue));

    // The question of a text too long for the box, kept in sight under the scrolling detail.
    m_questionText = new QLabel(central);
    m_questionText->setObjectName(QStringLiteral("lblQuestion"));
    m_questionText->setWordWrap(true);
    m_questionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_questionText->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: black; font-weight: bold; padding: 0px %2px; }")
            .arg(Palette::CentralBlue)
            .arg(TextMargin));
    m_questionText->hide();
    arrange(QSize(ClientWidth, ClientHeight), 0);
}

// Places every part for a client area of that size; questionHeight > 0 keeps that much room
// under the text for the question.
void TfrmMsgBox::arrange(QSize client, int questionHeight)
{
    resizeFixed(QSize(client.width(), CaptionHeight + client.height()));
    const int textHeight = client.height() - (ClientHeight - TextHeight) - questionHeight;
    m_text->setGeometry(TextLeft, TextTop, client.width() - (ClientWidth - TextWidth), textHeight);
    m_questionText->setGeometry(TextLeft, TextTop + textHeight, m_text->width(), questionHeight);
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
    setTitle(title);
    // Screen readers name the box by its title band and read the text as its description.
    setAccessibleDescription(text);

    const QString k = kind.toLower();
    const bool question = k == Box::KindQuestion;
    QLabel* shown = question                        ? m_question
                    : k == QLatin1String("warning") ? m_warning
                    : k == Box::KindMistake         ? m_mistake
                                                    : m_info;
    for (QLabel* picture : {m_question, m_warning, m_info, m_mistake})
        picture->setVisible(picture == shown);
    cancelButton()->setVisible(question);
    setButtonCaptions(question ? tr("Yes") : tr("OK"), tr("No"));
    fitText(text, question);
}

QString TfrmMsgBox::GetAnswer(const QString& kind, const QString& title, const QString& text)
{
    prepare(kind, title, text);
    return run();
}

void TfrmMsgBox::place()
{
    placeWhereLeft(this, parentWidget());
}
