/*
 * Builds the common frame of a settings dialog and keeps the result of a run as a word in a hidden
 * label. A derived class puts its controls into body() and overrides acceptOk(). The OK button and
 * Enter go through pressOk(), which asks acceptOk() first, while Cancel, the close picture and
 * Escape go straight to finish(). finish() stores the word before it ends the modal loop, so
 * runModal() can read it as soon as exec() returns.
 */
#include "settings/ui/ToolDialog.h"
#include "screens/UserDialogs.h"
#include "widgetkit/ClosePicture.h"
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

QPushButton* bandButton(QWidget* band, const char* name, QStyle::StandardPixmap icon, const QString& caption)
{
    auto* button = new QPushButton(band->style()->standardIcon(icon), caption, band);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    // A push button inside a dialog is auto-default unless this is turned off, and the Enter
    // handling in keyPressEvent() depends on it.
    button->setAutoDefault(false);
    button->setMinimumWidth(96);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #F5E9DC; border: 1px solid #A88B6E; padding: 3px 8px; }"
                                         "QPushButton:hover, QPushButton:pressed { background: #FFF7EE; }"));
    return button;
}

} // namespace

ToolDialog::ToolDialog(QWidget* parent, const QString& objectName, const QString& title, const QString& okCaption)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    // The selector with the object name keeps the background to the dialog itself; a bare rule
    // would reach the child widgets too.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }").arg(objectName, Palette::Cream));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("panTop"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 4, 4, 4);
    m_title = new QLabel(title, top);
    m_title->setObjectName(QStringLiteral("panTopTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumHeight(18);
    m_title->setStyleSheet(QStringLiteral("background: #EBDBCB; color: #755435; font-weight: bold;"));
    topRow->addWidget(m_title, 1);
    auto* close = new ClosePicture(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16), top);
    connect(close, &ClosePicture::clicked, this, [this] { finish(Box::AnswerCancel); });
    topRow->addWidget(close);
    outer->addWidget(top);

    auto* middle = new QWidget(this);
    m_body = new QVBoxLayout(middle);
    m_body->setContentsMargins(8, 4, 8, 8);
    outer->addWidget(middle, 1);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panBottom"));
    band->setStyleSheet(QStringLiteral("#panBottom { background: #EBDBCB; border-top: 1px solid #C9B59F; }"));
    auto* buttons = new QHBoxLayout(band);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch(1);
    // Cancel is made before OK, so it also comes first when Tab moves through the band.
    QPushButton* cancel = bandButton(band, "btControl_Cancel", QStyle::SP_DialogCancelButton, tr("Cancel"));
    QPushButton* ok = bandButton(band, "btControl_OK", QStyle::SP_DialogOkButton, okCaption);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    outer->addWidget(band);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(Box::AnswerCancel); });
    connect(ok, &QPushButton::clicked, this, &ToolDialog::pressOk);

    m_result = new QLabel(Box::AnswerCancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
}

QLineEdit* ToolDialog::addLineField(QBoxLayout* layout, const QString& name, const QString& label)
{
    // Made without a parent: once the row joins a layout that is set on a widget, that widget owns
    // the field and its caption.
    auto* field = new QLineEdit;
    field->setObjectName(name);
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    // The label has to end in one closing mark: "  Name :" is trimmed to "Name :", loses the colon
    // and then the space, and leaves "Name".
    field->setAccessibleName(label.trimmed().chopped(1).trimmed());
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(field, 1);
    layout->addLayout(row);
    return field;
}

QPlainTextEdit* ToolDialog::addTextField(QBoxLayout* layout, const QString& name, const QString& label)
{
    auto* field = new QPlainTextEdit;
    field->setObjectName(name);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control; otherwise it would type a tab into the text and hold the
    // keyboard user there.
    field->setTabChangesFocus(true);
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    field->setAccessibleName(label.trimmed().chopped(1).trimmed());
    layout->addWidget(caption);
    layout->addWidget(field, 1);
    return field;
}

QString ToolDialog::resultWord() const { return m_result->text(); }

void ToolDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

QString ToolDialog::title() const { return m_title->text(); }

bool ToolDialog::runModal()
{
    // The label still holds the word of the last run. Resetting it also makes a close that
    // bypasses finish(), such as one from the window system, count as a cancel.
    m_result->setText(Box::AnswerCancel);
    exec();
    return resultWord() == Box::AnswerOk;
}

void ToolDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape closes as Cancel does. Enter presses the focused button (the buttons are not
    // auto-default, so they leave Enter to the dialog); in a field it presses OK only where the
    // dialog allows it.
    if (event->key() == Qt::Key_Escape) {
        finish(Box::AnswerCancel);
        return;
    }
    // Return is the main key and Enter the one on the keypad. Both end here even when nothing is
    // pressed, so QDialog does not go on to look for a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // This takes in push buttons a derived class has added, so Enter on one of them clicks it
        // and does not press OK.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else if (m_enterPressesOk)
            pressOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ToolDialog::pressOk()
{
    // A refusal leaves the word and the dialog as they are, and the user can correct the input and
    // press again.
    if (acceptOk())
        finish(Box::AnswerOk);
}

void ToolDialog::finish(const QString& word)
{
    m_result->setText(word);
    // A word other than ok ends as Rejected, so the dialog code and the word agree.
    done(word == Box::AnswerOk ? Accepted : Rejected);
}
