#include "widgetkit/DialogFrame.h"

#include "widgetkit/ClosePicture.h"
#include "widgetkit/DialogPlacement.h"
#include "widgetkit/DragBand.h"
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

struct Colours
{
    QString titleBand, titleText, bottomBand, bottomBorder, frame, button, buttonHot, buttonBorder;
};

Colours coloursOf(DialogFrame::Look look)
{
    using namespace Palette;
    if (look == DialogFrame::Look::Blue)
        return {TitleBlue, QStringLiteral("white"), BandBlue, BandBorderBlue, FrameBlue, ButtonBlue, ButtonBlueHot, ButtonBorderBlue};
    return {BandBrown, TitleBrown, BandBrown, BandBorderBrown, FrameMaroon, ButtonBrown, ButtonBrownHot, ButtonBorderBrown};
}

QPushButton* bandButton(QWidget* band, const char* name, QStyle::StandardPixmap icon, const QString& caption,
                        const Colours& colours)
{
    auto* button = new QPushButton(band->style()->standardIcon(icon), caption, band);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    button->setMinimumWidth(Metrics::ButtonWidth);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %3; padding: 3px 8px; }"
                                         "QPushButton:hover, QPushButton:pressed { background: %2; }")
                              .arg(colours.button, colours.buttonHot, colours.buttonBorder));
    return button;
}

} // namespace

DialogFrame::DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption)
    : DialogFrame(parent, objectName, title, okCaption, Options())
{
}

DialogFrame::DialogFrame(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption,
                         const Options& options)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    const Colours colours = coloursOf(options.look);
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    // Without the window manager's frame the window draws its own line round it.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; border: 1px solid %3; }")
                      .arg(objectName, Palette::Cream, colours.frame));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    m_top = new DragBand(this);
    m_top->setObjectName(QStringLiteral("panTop"));
    auto* topRow = new QHBoxLayout(m_top);
    topRow->setContentsMargins(4, 4, 4, 4);
    m_title = new QLabel(title, m_top);
    m_title->setObjectName(QStringLiteral("panTopTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumHeight(Metrics::TitleHeight);
    m_title->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold;")
                               .arg(colours.titleBand, colours.titleText));
    topRow->addWidget(m_title, 1);
    if (options.closePicture) {
        auto* close = new ClosePicture(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16), m_top);
        connect(close, &ClosePicture::clicked, this, [this] { finish(Cancel); });
        topRow->addWidget(close);
    }
    outer->addWidget(m_top);

    m_bodyArea = new QWidget(this);
    m_body = new QVBoxLayout(m_bodyArea);
    m_body->setContentsMargins(8, 4, 8, 8);
    outer->addWidget(m_bodyArea, 1);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panBottom"));
    band->setStyleSheet(QStringLiteral("#panBottom { background: %1; border-top: 1px solid %2; }")
                            .arg(colours.bottomBand, colours.bottomBorder));
    auto* buttons = new QHBoxLayout(band);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch(1);
    if (options.cancelButton) {
        m_cancel = bandButton(band, "btControl_Cancel", QStyle::SP_DialogCancelButton, tr("Cancel"), colours);
        buttons->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Cancel); });
    }
    m_ok = bandButton(band, "btControl_OK", QStyle::SP_DialogOkButton, okCaption, colours);
    buttons->addWidget(m_ok);
    outer->addWidget(band);
    connect(m_ok, &QPushButton::clicked, this, &DialogFrame::pressOk);

    m_result = new QLabel(Cancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
}

void DialogFrame::setTitlePicture(const QPixmap& picture, const QString& accessibleName)
{
    if (!m_picture) {
        m_picture = new QLabel(m_top);
        m_picture->setFixedSize(16, 16);
        m_picture->setScaledContents(true);
        static_cast<QHBoxLayout*>(m_top->layout())->insertWidget(0, m_picture);
    }
    m_picture->setPixmap(picture);
    m_picture->setAccessibleName(accessibleName);
}

QLineEdit* DialogFrame::addLineField(QBoxLayout* layout, const QString& name, const QString& label)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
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
    field->setTabChangesFocus(true);
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    field->setAccessibleName(label.trimmed().chopped(1).trimmed());
    layout->addWidget(caption);
    layout->addWidget(field, 1);
    return field;
}

QString DialogFrame::resultWord() const { return m_result->text(); }

void DialogFrame::setTitle(const QString& title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

QString DialogFrame::title() const { return m_title->text(); }

QString DialogFrame::run()
{
    m_result->setText(Cancel);
    place();
    exec();
    return resultWord();
}

void DialogFrame::place() { placeDialog(this, parentWidget()); }

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // Escape closes as Cancel does. Enter presses the focused button (the buttons are not
    // auto-default, so they leave Enter to the dialog); in a field it presses OK only where the
    // dialog allows it.
    if (event->key() == Qt::Key_Escape) {
        finish(Cancel);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else if (m_enterPressesOk)
            pressOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogFrame::reject() { finish(Cancel); }

void DialogFrame::pressOk()
{
    if (acceptOk())
        finish(Ok);
}

void DialogFrame::finish(const QString& word)
{
    m_result->setText(word);
    if (word == Ok)
        QDialog::accept();
    else
        QDialog::reject();
}
