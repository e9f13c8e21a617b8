#include "shell/ui/TfrmMsgBox.h"
#include "screens/UserDialogs.h"

#include "shell/Commands.h"
#include "shell/ui/PictureList.h"
#include "screens/ui/FlatStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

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
class CaptionBar : public QWidget
{
public:
    explicit CaptionBar(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("panCaption"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#panCaption { background: #2D69AC; }"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        QWindow* w = window()->windowHandle();
        m_dragFrom = (w && w->startSystemMove()) ? std::nullopt
                                                  : std::optional(event->globalPosition().toPoint() - window()->pos());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragFrom)
            window()->move(event->globalPosition().toPoint() - *m_dragFrom);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragFrom.reset(); }

private:
    std::optional<QPoint> m_dragFrom;
};

constexpr int CaptionHeight = 18;

} // namespace

TfrmMsgBox::TfrmMsgBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmMsgBox"));
    setWindowTitle(QStringLiteral(" ")); // an empty title would read as the program's name
    setModal(true);
    setFixedSize(320, CaptionHeight + 156);
    new CaptionBar(this);
    findChild<QWidget*>(QStringLiteral("panCaption"))->setGeometry(0, 0, 320, CaptionHeight);
    // The client area, 320 x 156, under the title bar.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("panClient"));
    client->setGeometry(0, CaptionHeight, 320, 156);
    setStyleSheet(QStringLiteral("QDialog#TfrmMsgBox { background: #E7EEF8; border: 1px solid #2D69AC; }"));
    PictureList pictures;

    auto* central = new QWidget(client);
    central->setObjectName(QStringLiteral("panCentral"));
    central->setGeometry(1, 1, 318, 156 - 32 - 2);
    central->setStyleSheet(QStringLiteral("#panCentral { background: #EFF3FA; }"));

    auto* leftPic = new QLabel(central);
    leftPic->setPixmap(pictures.pixmap(Picture::Help));
    leftPic->setGeometry(6, 4, 16, 16);
    auto* rightPic = new QLabel(central);
    rightPic->setPixmap(pictures.pixmap(Picture::Help));
    rightPic->setGeometry(318 - 6 - 16, 4, 16, 16);
    for (QLabel* pic : {leftPic, rightPic})
        pic->setAccessibleName(tr("Message")); // the band's ornaments
    m_title = new QLabel(tr("MESSAGE"), central);
    m_title->setObjectName(QStringLiteral("panTopTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setGeometry(26, 3, 318 - 52, 18);
    m_title->setStyleSheet(QStringLiteral("background: #5081CB; color: white; font-weight: bold;"));

    m_question = kindPicture(central, "imgMsgQuestion", "question", "A question: Yes goes on, No stops.");
    m_warning = kindPicture(central, "imgMsgWarning", "warning", "A warning.");
    m_info = kindPicture(central, "imgMsgInfo", "info", "Information: the command has been carried out.");
    m_mistake = kindPicture(central, "imgMsgMistake", "mistake", "The command cannot be carried out.");

    m_text = new QPlainTextEdit(central);
    m_text->setObjectName(QStringLiteral("txtMessageBox"));
    m_text->setAccessibleName(tr("Message"));
    m_text->setReadOnly(true);
    m_text->setGeometry(60, 35, 251, 81);
    m_text->setFrameShape(QFrame::NoFrame);
    // A message longer than the area scrolls rather than losing its last lines.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->viewport()->setCursor(Qt::ArrowCursor);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #EFF3FA; color: black; font-weight: bold; }"));

    auto* band = new QWidget(client);
    band->setObjectName(QStringLiteral("panButtons"));
    band->setGeometry(1, 156 - 32 - 1, 318, 32);
    band->setStyleSheet(QStringLiteral("#panButtons { background: #9AB7E2; border-top: 1px solid #70B1F3; }"));
    const QString face = flatButtonStyle(QStringLiteral("#C4DBFD"), QStringLiteral("#E7F2FE"),
                                         QStringLiteral("#7687A0"));
    m_cancel = new QPushButton(pictures.icon(Picture::Cancel), tr("No"), band);
    m_cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_ok = new QPushButton(pictures.icon(Picture::Ok), tr("Yes"), band);
    m_ok->setObjectName(QStringLiteral("btControl_OK"));
    for (QPushButton* b : {m_cancel, m_ok}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setStyleSheet(face);
    }
    m_ok->setGeometry(318 - 6 - 96, 4, 96, 25);
    m_cancel->setGeometry(318 - 6 - 96 - 6 - 96, 4, 96, 25);
    connect(m_ok, &QPushButton::clicked, this, [this] { finish(Ok); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Cancel); });

    m_result = new QLabel(Cancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
}

void TfrmMsgBox::prepare(const QString& kind, const QString& title, const QString& text)
{
    m_title->setText(title);
    m_result->setText(Cancel);
    m_text->setPlainText(text);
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
}

QString TfrmMsgBox::GetAnswer(const QString& kind, const QString& title, const QString& text)
{
    prepare(kind, title, text);
    if (m_lastPos)
        move(*m_lastPos); // later calls show the box where it was left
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
