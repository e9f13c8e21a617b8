/*
 * Builds the frame of a modal dialog as one column of title band, body and button band, and keeps
 * the word that tells how it was closed. The buttons, the close picture and reject() all end in
 * finish(), which stores the word and then closes the dialog with the matching code. Showing the
 * dialog resets the word, so the same object can be shown again.
 */
#include "screens/ui/ToolDialog.h"

#include "screens/UserDialogs.h"
#include "screens/ui/FlatStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ToolDialog::ToolDialog(QWidget* mainWindow, const QString& objectName, const QString& designedCaption)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The name is also the selector in the style sheet below, which keeps the background and
    // border off other dialogs.
    setObjectName(objectName);
    setModal(true);
    setWindowTitle(designedCaption);
    // Cream, as the settings dialogs were designed.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: #FFFBEA; border: 1px solid #B39B5B; }").arg(objectName));
    auto* column = new QVBoxLayout(this);
    // One pixel is left free on each side so that the bands don't cover the dialog's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panTop"));
    // Lets the style sheet paint the background of a plain QWidget.
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#panTop { background: #C9A94F; }"));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(6, 2, 2, 2);
    m_title = new QLabel(designedCaption, band);
    m_title->setObjectName(QStringLiteral("panTopTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    auto* close = new QToolButton(band);
    close->setObjectName(QStringLiteral("imgCloseForm"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    // Keeps the close picture out of the Tab order and lets a click on it leave the focus where it
    // was.
    close->setFocusPolicy(Qt::NoFocus);
    close->setAccessibleName(tr("Close"));
    bandRow->addWidget(m_title, 1);
    bandRow->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { finish(Box::AnswerCancel); });

    auto* content = new QWidget(this);
    // Made in the base constructor, so a subclass can already use body() in its own.
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(12, 10, 12, 10);
    m_body->setSpacing(8);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("panBottom"));
    buttons->setAttribute(Qt::WA_StyledBackground);
    buttons->setStyleSheet(QStringLiteral("#panBottom { background: #EFE3BC; border-top: 1px solid #D8C27F; }"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(6, 4, 6, 4);
    buttonRow->addStretch();
    const QString face = flatButtonStyle(QStringLiteral("#F6EDCF"), QStringLiteral("#FFF8E1"), QStringLiteral("#A08A4A"));
    m_cancel = new QPushButton(tr("Cancel"), buttons);
    m_cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_ok = new QPushButton(tr("OK"), buttons);
    m_ok->setObjectName(QStringLiteral("btControl_OK"));
    // The order of this list is the order on screen: Cancel to the left of OK, both pushed right
    // by the stretch.
    for (QPushButton* b : {m_cancel, m_ok}) {
        b->setFixedSize(96, 25);
        b->setStyleSheet(face);
        buttonRow->addWidget(b);
    }
    m_ok->setDefault(true);
    // acceptOk() is called at the click, not while connecting, so a subclass's override is the one
    // asked. When it refuses, the dialog stays open and the word stays "cancel".
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (acceptOk())
            finish(Box::AnswerOk);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Box::AnswerCancel); });

    // In no layout and never shown; it starts as "cancel", so result() has a valid answer even
    // before the first showing.
    m_result = new QLabel(Box::AnswerCancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();

    column->addWidget(band);
    column->addWidget(content, 1);
    column->addWidget(buttons);
}

void ToolDialog::setCaption(const QString& caption)
{
    m_title->setText(caption);
    setWindowTitle(caption);
}

QString ToolDialog::caption() const { return m_title->text(); }

QString ToolDialog::result() const { return m_result->text(); }

void ToolDialog::setButtonIcons(const QIcon& ok, const QIcon& cancel)
{
    m_ok->setIcon(ok);
    m_cancel->setIcon(cancel);
}

void ToolDialog::showEvent(QShowEvent* event)
{
    // Without this, a dialog once closed with "ok" would still report "ok" while open again.
    m_result->setText(Box::AnswerCancel);
    QDialog::showEvent(event);
}

void ToolDialog::reject() { finish(Box::AnswerCancel); }

void ToolDialog::finish(const QString& word)
{
    // The word is set before done(), whose signals may lead a listener to read result(). done() is
    // called directly because reject() would come straight back here.
    m_result->setText(word);
    done(word == Box::AnswerOk ? Accepted : Rejected);
}
