#include "settings/ui/SettingsDialogFrame.h"

#include "screens/UserDialogs.h"
#include "screens/ui/DialogPlacement.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace {

const QString Cream = QStringLiteral("#FFFBF0");
const QString ButtonStyle = QStringLiteral(
    "QPushButton { background: #F4ECE3; border: 1px solid #A09683; padding: 2px 6px; }"
    "QPushButton:hover, QPushButton:pressed { background: #E6D6C4; }");

// A picture that closes its dialog with "cancel" when clicked.
class ClosePicture : public QLabel
{
public:
    explicit ClosePicture(QDialog* dialog, QWidget* parent) : QLabel(parent), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("imgCloseForm"));
        setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(16, 16);
        setAccessibleName(tr("Close"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { m_dialog->reject(); }

private:
    QDialog* m_dialog;
};

} // namespace

SettingsDialogFrame::SettingsDialogFrame(QWidget* mainWindow, const QString& objectName, const QString& title,
                                         QSize clientSize)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_main(mainWindow)
{
    setObjectName(objectName);
    setModal(true);
    setFixedSize(clientSize);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }").arg(objectName, Cream));

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panTop"));
    band->setGeometry(0, 0, clientSize.width(), BandHeight);
    auto* caption = new QLabel(title, band);
    caption->setObjectName(QStringLiteral("panTopTitle"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(24, 4, clientSize.width() - 48, 18);
    caption->setStyleSheet(QStringLiteral("background: #EBDBCB; color: #755435; font-weight: bold;"));
    auto* close = new ClosePicture(this, band);
    close->move(clientSize.width() - 4 - 16, 5);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("panBottom"));
    bottom->setGeometry(0, clientSize.height() - BottomHeight, clientSize.width(), BottomHeight);
    bottom->setStyleSheet(QStringLiteral("#panBottom { background: #F6EEDF; border-top: 1px solid #D8C8B0; }"));
    auto* cancel = new QPushButton(tr("Cancel"), bottom);
    cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_ok = new QPushButton(tr("OK"), bottom);
    m_ok->setObjectName(QStringLiteral("btControl_OK"));
    m_ok->setGeometry(clientSize.width() - 8 - 96, 8, 96, 25);
    cancel->setGeometry(clientSize.width() - 8 - 96 - 8 - 96, 8, 96, 25);
    for (QPushButton* b : {cancel, m_ok}) {
        b->setAutoDefault(false);
        b->setStyleSheet(ButtonStyle);
    }
    connect(cancel, &QPushButton::clicked, this, &SettingsDialogFrame::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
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

LinkLabel::LinkLabel(const QString& objectName, const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(objectName);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setColour(QStringLiteral("red"));
}

void LinkLabel::setColour(const QString& colour)
{
    setStyleSheet(QStringLiteral("QLabel { color: %1; text-decoration: underline; }").arg(colour));
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    setColour(QStringLiteral("blue"));
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    setColour(QStringLiteral("red"));
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
