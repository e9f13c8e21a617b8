/*
 * Builds the fixed frame of a modal settings dialog and paints a link that works as a button.
 * run() resets the result word, places the dialog and blocks in exec(). A press of OK writes "ok"
 * and then calls okClicked(), while leaving through reject() writes "cancel". The word is kept in
 * a hidden label, not in exec()'s return code, so run() reads it there once the loop has ended.
 * The link leaves clicking to QAbstractButton and adds its own size, drawing and Enter key.
 */
#include "settings/ui/SettingsDialogFrame.h"

#include "screens/UserDialogs.h"
#include "widgetkit/ClosePicture.h"
#include "widgetkit/DialogPlacement.h"
#include "widgetkit/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

const QString ButtonStyle = QStringLiteral(
    "QPushButton { background: #F4ECE3; border: 1px solid #A09683; padding: 2px 6px; }"
    "QPushButton:hover, QPushButton:pressed { background: #E6D6C4; }");

} // namespace

SettingsDialogFrame::SettingsDialogFrame(QWidget* mainWindow, const QString& objectName, const QString& title,
                                         QSize clientSize)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_main(mainWindow)
{
    setObjectName(objectName);
    setModal(true);
    setFixedSize(clientSize);
    setWindowTitle(title);
    // The selector names this one dialog, so the cream background does not spread to the controls
    // inside it.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }").arg(objectName, Palette::Cream));

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panTop"));
    band->setGeometry(0, 0, clientSize.width(), BandHeight);
    auto* caption = new QLabel(title, band);
    caption->setObjectName(QStringLiteral("panTopTitle"));
    caption->setAlignment(Qt::AlignCenter);
    // At a width of 400 the caption spans 24 to 376 and the close picture starts at 380, clear of
    // it.
    caption->setGeometry(24, 4, clientSize.width() - 48, 18);
    caption->setStyleSheet(QStringLiteral("background: #EBDBCB; color: #755435; font-weight: bold;"));
    auto* close = new ClosePicture(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16), band);
    close->move(clientSize.width() - 4 - 16, 5);
    connect(close, &ClosePicture::clicked, this, &SettingsDialogFrame::reject);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("panBottom"));
    bottom->setGeometry(0, clientSize.height() - BottomHeight, clientSize.width(), BottomHeight);
    bottom->setStyleSheet(QStringLiteral("#panBottom { background: #F6EEDF; border-top: 1px solid #D8C8B0; }"));
    auto* cancel = new QPushButton(tr("Cancel"), bottom);
    cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_ok = new QPushButton(tr("OK"), bottom);
    m_ok->setObjectName(QStringLiteral("btControl_OK"));
    m_ok->setGeometry(clientSize.width() - 8 - 96, 8, 96, 25);
    // Counted from the right edge: at a width of 400 OK starts at 296 and Cancel at 192, with 8
    // pixels between them.
    cancel->setGeometry(clientSize.width() - 8 - 96 - 8 - 96, 8, 96, 25);
    for (QPushButton* b : {cancel, m_ok}) {
        // Keeps a focused button from becoming the dialog's default; keyPressEvent() presses the
        // focused button itself.
        b->setAutoDefault(false);
        b->setStyleSheet(ButtonStyle);
    }
    connect(cancel, &QPushButton::clicked, this, &SettingsDialogFrame::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Written before okClicked(), so a subclass that calls reject() from there still ends with
        // "cancel".
        setResultWord(Box::AnswerOk);
        okClicked();
    });

    m_result = new QLabel(Box::AnswerCancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
}

QString SettingsDialogFrame::resultWord() const { return m_result->text(); }

void SettingsDialogFrame::setResultWord(const QString& word) { m_result->setText(word); }

QString SettingsDialogFrame::run()
{
    // The word outlives a showing, so an "ok" from the last run must be cleared first.
    setResultWord(Box::AnswerCancel);
    placeDialog(this, m_main);
    exec();
    return resultWord();
}

void SettingsDialogFrame::reject()
{
    setResultWord(Box::AnswerCancel);
    QDialog::reject();
}

void SettingsDialogFrame::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, Cancel included; elsewhere the default button (OK).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A LinkLabel is no QPushButton, so the cast gives null for it and for edit fields, and
        // the key goes on to QDialog.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

LinkLabel::LinkLabel(const QString& objectName, const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover); // repainted as the mouse comes and goes
}

QSize LinkLabel::sizeHint() const
{
    // The 4 extra pixels leave 2 on each side, the inset paintEvent() draws with: a text 100 wide
    // asks for 104.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    // Enter runs the link as Space does (the button's own key).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Returning here leaves the event accepted, so the dialog around the link does not also
        // act on Enter.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font = this->font();
    font.setUnderline(true);
    p.setFont(font);
    p.setPen(underMouse() || isDown() ? Qt::blue : Qt::red);
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        // The focus is marked by a dotted frame, the link's colours being those of the mouse.
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        const QRect textRect = p.boundingRect(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        // The frame hugs the text, not the whole widget. drawRect() paints one pixel beyond the
        // width and height, so the limit is one less on the right and bottom to keep those lines
        // visible.
        p.drawRect(textRect.adjusted(-2, 0, 1, 0).intersected(rect().adjusted(0, 0, -1, -1)));
    }
}
