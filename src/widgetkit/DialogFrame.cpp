/*
 * Builds a frameless modal dialog out of a top band, a body and a button band, and runs it until
 * it yields the word "ok" or "cancel". The constructor lays out one of two shapes: with a caption
 * strip, the title row sits inside the body; without one, it fills the top band. run resets the
 * word, places the window and blocks in exec. The buttons, the keys and a window close all lead to
 * finish, which stores the word in the hidden label m_result before closing, so run can read it
 * afterwards.
 */
#include "widgetkit/DialogFrame.h"

#include "widgetkit/ClosePicture.h"
#include "widgetkit/DialogPlacement.h"
#include "widgetkit/DragBand.h"
#include "widgetkit/FlatStyle.h"
#include "widgetkit/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString Ok = QStringLiteral("ok");
const QString Cancel = QStringLiteral("cancel");

// The fixed buttons stand in a band of this height.
constexpr int FixedBandHeight = 32;
constexpr int FixedBandTop = 4;

// coloursOf fills these by position and they are all strings, so two values in the wrong order
// would still compile. A new field needs a value in each of its return lists.
struct Colours
{
    QString background, body, titleBand, titleText, bottomBand, bottomBorder, frame, button, buttonHot, buttonBorder;
};

// Brown leaves the switch and takes the return at the end, which also serves as the result for a
// value outside the enum. An empty body colour means that the body gets no style of its own and
// the dialog's background shows.
Colours coloursOf(DialogFrame::Look look)
{
    using namespace Palette;
    const QString white = QStringLiteral("white");
    switch (look) {
    case DialogFrame::Look::Blue:
        return {Cream,          {},        TitleBlue,  white,         BandBlue,
                BandBorderBlue, FrameBlue, ButtonBlue, ButtonBlueHot, ButtonBorderBlue};
    case DialogFrame::Look::PaleBlue:
        return {ClientBlue,     CentralBlue, TitleBlue,  white,         BandBlue,
                BandBorderBlue, FrameBlue,   ButtonBlue, ButtonBlueHot, ButtonBorderBlue};
    case DialogFrame::Look::Brown:
        break;
    }
    return {Cream,           {},          BandBrown,   TitleBrown,     BandBrown,
            BandBorderBrown, FrameMaroon, ButtonBrown, ButtonBrownHot, ButtonBorderBrown};
}

QPushButton* bandButton(QWidget* band, const char* name, const QIcon& icon, const QString& caption,
                        const Colours& colours, bool fixed)
{
    auto* button = new QPushButton(icon, caption, band);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    if (fixed) {
        button->setFixedSize(Metrics::ButtonWidth, Metrics::ButtonHeight);
        // Neither Tab nor a click moves the focus to a fixed button, so Enter in such a dialog
        // normally depends on m_enterPressesOk instead of a focused button.
        button->setFocusPolicy(Qt::NoFocus);
    } else {
        button->setMinimumWidth(Metrics::ButtonWidth);
    }
    button->setStyleSheet(
        flatButtonStyle(colours.button, colours.buttonHot, colours.buttonBorder, QStringLiteral("3px 8px")));
    return button;
}

QIcon iconOr(const QIcon& icon, QWidget* widget, QStyle::StandardPixmap standard)
{
    return icon.isNull() ? widget->style()->standardIcon(standard) : icon;
}

} // namespace

DialogFrame::DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption)
    : DialogFrame(parent, objectName, title, okCaption, Options())
{
}

DialogFrame::DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption,
                         const Options& options)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_captionStrip(options.captionStrip),
      m_closePicture(options.closePicture)
{
    const Colours colours = coloursOf(options.look);
    setObjectName(objectName);
    setModal(true);
    // Without the window manager's frame the window draws its own line round it.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; border: 1px solid %3; }")
                      .arg(objectName, colours.background, colours.frame));

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    m_top = new DragBand(this);
    outer->addWidget(m_top);
    QVBoxLayout* column = outer; // holds the body and the button band
    if (m_captionStrip) {
        // The strip covers the frame's line at the top; below it the client area keeps the line.
        outer->setContentsMargins(0, 0, 0, 0);
        m_top->setObjectName(QStringLiteral("panCaption"));
        m_top->setFixedHeight(Metrics::CaptionStripHeight);
        // Without this attribute a subclass of QWidget does not paint a background set by style
        // sheet.
        m_top->setAttribute(Qt::WA_StyledBackground);
        m_top->setStyleSheet(QStringLiteral("#panCaption { background: %1; }").arg(colours.frame));
        m_client = new QWidget(this);
        m_client->setObjectName(QStringLiteral("panClient"));
        column = new QVBoxLayout(m_client);
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        outer->addWidget(m_client, 1);
        // The strip shows no text: a blank window title keeps the window from reading as the
        // program's name, and assistive tools take the title band's text as its name.
        setWindowTitle(QStringLiteral(" "));
        setAccessibleName(title);
    } else {
        // One pixel on each side keeps the children off the border line that the dialog's style
        // sheet draws.
        outer->setContentsMargins(1, 1, 1, 1);
        m_top->setObjectName(QStringLiteral("panTop"));
        setWindowTitle(title);
    }

    // m_client exists only under a caption strip; otherwise the body and the button band belong to
    // the dialog itself. Object names matter here too, since the style sheets select by them.
    m_bodyArea = new QWidget(m_client ? m_client : this);
    m_bodyArea->setObjectName(QStringLiteral("panCentral"));
    if (!colours.body.isEmpty())
        m_bodyArea->setStyleSheet(QStringLiteral("#panCentral { background: %1; }").arg(colours.body));
    m_body = new QVBoxLayout(m_bodyArea);

    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("panTopTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(
        QStringLiteral("background: %1; color: %2; font-weight: bold;").arg(colours.titleBand, colours.titleText));
    m_titleRow = new QHBoxLayout;
    m_titleRow->addWidget(m_title, 1);
    // Under a strip the title row is the first item of the body, so content added to m_body
    // follows below it. Without a strip the row becomes the layout of the top band.
    if (m_captionStrip) {
        m_title->setFixedHeight(Metrics::TitleHeight);
        m_titleRow->setContentsMargins(6, 0, 6, 0);
        m_titleRow->setSpacing(4);
        m_body->setContentsMargins(0, 3, 0, 0);
        m_body->addLayout(m_titleRow);
        m_body->setAlignment(m_titleRow, Qt::AlignTop);
    } else {
        m_title->setMinimumHeight(Metrics::TitleHeight);
        m_titleRow->setContentsMargins(4, 4, 4, 4);
        m_top->setLayout(m_titleRow);
        m_body->setContentsMargins(8, 4, 8, 8);
    }
    if (m_closePicture) {
        auto* close = new ClosePicture(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16), nullptr);
        connect(close, &ClosePicture::clicked, this, [this] { finish(Cancel); });
        // The title row already belongs to an installed layout, so adding the picture gives it a
        // parent; that is why it could be created with none.
        m_titleRow->addWidget(close);
    }
    column->addWidget(m_bodyArea, 1);

    m_band = new QWidget(m_client ? m_client : this);
    m_band->setObjectName(QStringLiteral("panButtons"));
    m_band->setStyleSheet(QStringLiteral("#panButtons { background: %1; border-top: 1px solid %2; }")
                              .arg(colours.bottomBand, colours.bottomBorder));
    auto* buttons = new QHBoxLayout(m_band);
    if (options.fixedButtons) {
        m_band->setFixedHeight(FixedBandHeight);
        // The bottom margin is what the band's 32 leaves after 4 at the top and the button's
        // height, so the fixed button fits exactly.
        buttons->setContentsMargins(6, FixedBandTop, 6, FixedBandHeight - FixedBandTop - Metrics::ButtonHeight);
        buttons->setSpacing(6);
    } else {
        buttons->setContentsMargins(6, 4, 6, 4);
    }
    buttons->addStretch(1);
    if (options.cancelButton) {
        m_cancel =
            bandButton(m_band, "btControl_Cancel", iconOr(options.cancelIcon, this, QStyle::SP_DialogCancelButton),
                       tr("Cancel"), colours, options.fixedButtons);
        buttons->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Cancel); });
    }
    m_ok = bandButton(m_band, "btControl_OK", iconOr(options.okIcon, this, QStyle::SP_DialogOkButton), okCaption,
                      colours, options.fixedButtons);
    buttons->addWidget(m_ok);
    column->addWidget(m_band);
    connect(m_ok, &QPushButton::clicked, this, &DialogFrame::pressOk);

    // The outcome lives in a hidden label, where it can be found by object name. It starts as
    // "cancel", so a dialog that has not run yet reads as cancelled.
    m_result = new QLabel(Cancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
}

QLabel* DialogFrame::addTitlePicture(int index)
{
    auto* picture = new QLabel;
    picture->setFixedSize(16, 16);
    // A negative index appends to the row, which is how setTitlePicture reaches the right end.
    picture->setScaledContents(true);
    // Under a caption strip the band's pictures are ornaments centred on it.
    m_titleRow->insertWidget(index, picture, 0, m_captionStrip ? Qt::AlignVCenter : Qt::Alignment());
    return picture;
}

void DialogFrame::setTitlePicture(const QPixmap& picture, const QString& accessibleName)
{
    // The labels are made on the first call and later calls only change their picture. The right
    // one is left out when the close picture already holds that end, and the loop below skips it
    // while it is null.
    if (!m_picture) {
        m_picture = addTitlePicture(0);
        if (!m_closePicture)
            m_rightPicture = addTitlePicture(-1);
    }
    for (QLabel* end : {m_picture, m_rightPicture}) {
        if (end) {
            end->setPixmap(picture);
            end->setAccessibleName(accessibleName);
        }
    }
}

void DialogFrame::setButtonCaptions(const QString& ok, const QString& cancel)
{
    m_ok->setText(ok);
    m_ok->setAccessibleName(ok);
    if (m_cancel) {
        m_cancel->setText(cancel);
        m_cancel->setAccessibleName(cancel);
    }
}

// Fixes the window's size and lays out its parts at once, instead of waiting for the layout event,
// so they have their final geometry even before the window is shown. The parts go from the outside
// in, because an outer layout decides the size the next one has to divide. Without a caption strip
// m_client is null and is skipped.
void DialogFrame::resizeFixed(QSize size)
{
    setFixedSize(size);
    for (QWidget* part : {static_cast<QWidget*>(this), m_client, m_bodyArea, m_band}) {
        if (part && part->layout()) {
            part->layout()->invalidate();
            part->layout()->activate();
        }
    }
}

QLineEdit* DialogFrame::addLineField(QBoxLayout* layout, const QString& name, const QString& label)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    // The label must end in a mark such as a colon, because its last character is dropped: "Name :
    // " is trimmed to "Name :", cut to "Name " and trimmed to "Name". A label without such a mark
    // would lose a letter.
    field->setAccessibleName(label.trimmed().chopped(1).trimmed());
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(field, 1);
    layout->addLayout(row);
    return field;
}

QPlainTextEdit* DialogFrame::addTextField(QBoxLayout* layout, const QString& name, const QString& label)
{
    auto* field = new QPlainTextEdit;
    field->setObjectName(name);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the field.
    field->setTabChangesFocus(true);
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    field->setAccessibleName(label.trimmed().chopped(1).trimmed());
    layout->addWidget(caption);
    layout->addWidget(field, 1);
    return field;
}

QString DialogFrame::resultWord() const
{
    return m_result->text();
}

void DialogFrame::setTitle(const QString& title)
{
    m_title->setText(title);
    // Under a caption strip the window title stays the blank set in the constructor, and only the
    // accessible name follows the new title.
    if (m_captionStrip)
        setAccessibleName(title);
    else
        setWindowTitle(title);
}

QString DialogFrame::title() const
{
    return m_title->text();
}

// The word is reset first because a dialog can run more than once, and an "ok" from the last run
// must not survive. place is virtual and comes before exec, so the window has its position when it
// appears; TfrmMsgBox overrides it with its own placement.
QString DialogFrame::run()
{
    m_result->setText(Cancel);
    place();
    exec();
    return resultWord();
}

void DialogFrame::place()
{
    placeDialog(this, parentWidget());
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // Escape closes as Cancel does. Enter presses the focused button (the buttons are not
    // auto-default, so they leave Enter to the dialog); in a field it presses OK only where the
    // dialog allows it. An Enter still held from the window that opened the dialog repeats into
    // it: only a new press counts.
    if (event->key() == Qt::Key_Escape) {
        finish(Cancel);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->isAutoRepeat())
            return;
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else if (m_enterPressesOk)
            pressOk();
        // Enter ends here even when it pressed nothing; QDialog's own handler would go looking for
        // a default button.
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog also calls this when the window is closed from outside, so that way out records "cancel"
// like the others.
void DialogFrame::reject()
{
    finish(Cancel);
}

void DialogFrame::pressOk()
{
    // When acceptOk returns false the dialog stays open and the stored word is unchanged.
    if (acceptOk())
        finish(Ok);
}

void DialogFrame::finish(const QString& word)
{
    // The word is stored before the dialog closes, since run reads it as soon as exec returns. The
    // calls below name QDialog explicitly: a plain reject() would enter the override above, which
    // calls finish again without end.
    m_result->setText(word);
    if (word == Ok)
        QDialog::accept();
    else
        QDialog::reject();
}
