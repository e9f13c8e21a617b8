/*
 * Builds a small frameless window from child widgets at fixed positions and uses it to show
 * progress and carry a stop request. The constructor makes all the parts once; after that
 * showProgress() starts a run, and SetProgress() updates the bar and the text. The Cancel button
 * and hideEvent() set one shared flag, which showProgress() clears. Nothing here stops the work
 * itself: the code doing it has to ask CancelRequested() and end on its own.
 */
#include "TProgressForm.h"
#include "widgetkit/Palette.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

const QString Caption = QStringLiteral("PROCESS IN PROGRESS");
const QString CancelCaption = QStringLiteral("Cancel");
constexpr QSize ClientSize(377, 112);
constexpr int StripHeight = 18;
constexpr int BottomHeight = 32;
const QColor FrameColour(Palette::FrameBlue);

// The label belongs to parent, which deletes it. The icon comes from the parent's style, so it
// follows the desktop theme.
QLabel* picture(QWidget* parent, int x)
{
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
    label->setAccessibleName(Caption);
    label->setGeometry(x, 1, 16, 16);
    return label;
}

} // namespace

TProgressForm::TProgressForm(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TProgressForm"));
    setFixedSize(ClientSize);
    // A QWidget subclass paints its style sheet background only with this attribute set; the two
    // plain panels below set it for the same reason.
    setAttribute(Qt::WA_StyledBackground);
    // The # selectors match object names, so renaming an object below without changing its rule
    // here loses its look. The single arg() call fills %1 to %5 in the order of its arguments, and
    // a colour may be used in several rules.
    setStyleSheet(
        QStringLiteral(
            "TProgressForm { background: %1; }"
            "#panProgrForm_Top { background: %2; }"
            "#panProgrForm_Top QLabel { color: white; font-weight: bold; }"
            "#pbProgrForm_Progress { background: white; border: 1px solid %5; color: %5; text-align: center; }"
            "#pbProgrForm_Progress::chunk { background: %2; }"
            "#lblProgrForm_Progress { color: %5; font-weight: bold; }"
            "#panProgrForm_Bottom { background: %3; }"
            "#btnProgrForm_Cancel { background: %1; border: 1px solid %4; }"
            "#btnProgrForm_Cancel:hover { background: white; }")
            .arg(Palette::CentralBlue, Palette::TitleBlue, Palette::BandBlue, Palette::FrameBlue, Palette::Heading));

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("panProgrForm_Top"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setGeometry(3, 3, ClientSize.width() - 6, StripHeight);
    picture(top, 2);
    // The strip is 377 - 6 = 371 wide, so this picture spans 353 to 369 and leaves 2 pixels at the
    // right, as the first one does at the left.
    picture(top, top->width() - 18);
    auto* caption = new QLabel(Caption, top);
    caption->setObjectName(QStringLiteral("lblProgrForm_Caption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(20, 0, top->width() - 40, StripHeight);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbProgrForm_Progress"));
    m_bar->setAccessibleName(tr("Progress"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(10, 30, 354, 21);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblProgrForm_Progress"));
    m_label->setGeometry(10, 54, 354, 18);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("panProgrForm_Bottom"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    // The top is 112 - 32 - 1 = 79, so the panel ends one pixel above the window's edge and leaves
    // the frame line of paintEvent() visible.
    bottom->setGeometry(1, ClientSize.height() - BottomHeight - 1, ClientSize.width() - 2, BottomHeight);
    m_cancel = new QPushButton(CancelCaption, bottom);
    m_cancel->setObjectName(QStringLiteral("btnProgrForm_Cancel"));
    m_cancel->setAccessibleName(CancelCaption);
    m_cancel->setGeometry(bottom->width() - 103 - 6, (BottomHeight - 25) / 2, 103, 25);
    connect(m_cancel, &QPushButton::clicked, this, &TProgressForm::btnProgrForm_CancelClick);
}

void TProgressForm::showProgress()
{
    // Hiding the window at the end of the previous run set the flag; without this reset a reused
    // window would start out cancelled.
    m_cancelRequested = false;
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame(QPoint(), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
    show();
    raise();
}

void TProgressForm::SetProgress(int percent, const QString& label, const QString& title)
{
    setWindowTitle(title);
    // The bar holds the clamped value and the text below reads it back, so the two agree: 130
    // shows a full bar and "100%".
    m_bar->setValue(std::clamp(percent, m_bar->minimum(), m_bar->maximum()));
    m_label->setText(label + QStringLiteral(" : ") + QString::number(m_bar->value()) + QLatin1Char('%'));
}

void TProgressForm::hideEvent(QHideEvent* event)
{
    // This also runs for hideProgress() after a normal end, so the flag tells of a user's cancel
    // only while the window is still shown.
    m_cancelRequested = true;
    QWidget::hideEvent(event);
}

void TProgressForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(FrameColour);
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the
    // rectangle is made one smaller to stay inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
