#include "shell/ui/ShellWindows.h"

#include "platform/EventTurns.h"
#include "shell/Commands.h"
#include "shell/ui/PictureList.h"
#include "widgetkit/ClosePicture.h"
#include "widgetkit/FlatStyle.h"
#include "widgetkit/Palette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QLabel* picture(QWidget* parent, const QString& name, const QRect& where)
{
    auto* label = new QLabel(parent);
    label->setPixmap(windowPicture(name));
    label->setGeometry(where);
    label->setAccessibleName(QStringLiteral("Quillet")); // the product's pictures
    return label;
}

// How long the loading window waits for the window manager to put it on screen.
constexpr int MapWaitMs = 1000;

} // namespace

TformSplash::TformSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TformSplash"));
    setFixedSize(323, 208);
    setStyleSheet(QStringLiteral("#TformSplash { background: white; border: 1px solid #A0A0A0; }"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    picture(this, QStringLiteral("product"), QRect(6, 6, 310, 160));
    auto* version = new QLabel(tr("Version 1.0"), this);
    version->setStyleSheet(QStringLiteral("color: grey;"));
    version->setGeometry(10, 166, 120, 38);
    picture(this, QStringLiteral("banner"), QRect(323 - 186 - 6, 166, 186, 41));
}

TformLoading::TformLoading(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TformLoading"));
    setFixedSize(313, 57);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Palette::Cream));
    setPalette(pal);
}

void TformLoading::showMessage(const QString& title)
{
    setWindowTitle(title);
    if (parentWidget())
        move(parentWidget()->frameGeometry().topLeft());
    show();
    raise();
    // The work that follows lets the event loop turn only now and then: wait until the window
    // is on screen, then paint it at once, so it never shows an empty body.
    QElapsedTimer waited;
    waited.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < MapWaitMs)
        EventTurns::pause(10);
    repaint();
}

TformAbout::TformAbout(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TformAbout"));
    setModal(true);
    setFixedSize(325, 276);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("panAboutTop"));
    top->setGeometry(1, 1, 323, 26);
    top->setStyleSheet(QStringLiteral("#panAboutTop { background: %1; }").arg(Palette::Cream));
    picture(top, QStringLiteral("kind-info"), QRect(4, 5, 16, 16))->setScaledContents(true);
    auto* title = new QLabel(tr("ABOUT QUILLET"), top);
    title->setObjectName(QStringLiteral("panTopTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(24, 4, 323 - 48, 18);
    title->setStyleSheet(QStringLiteral("background: #EBDBCB; color: #755435; font-weight: bold;"));
    auto* close = new ClosePicture(PictureList().pixmap(Picture::Cancel), top);
    connect(close, &ClosePicture::clicked, this, &QDialog::reject);
    close->move(323 - 4 - 16, 5);

    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("panAboutPicture"));
    middle->setGeometry(1, 27, 323, 210);
    middle->setStyleSheet(QStringLiteral("#panAboutPicture { background: white; }"));
    picture(middle, QStringLiteral("product"), QRect(6, 2, 310, 160));
    auto* version = new QLabel(tr("Version 1.0.2"), middle);
    version->setStyleSheet(QStringLiteral("color: grey;"));
    version->setGeometry(10, 164, 120, 41);
    picture(middle, QStringLiteral("banner"), QRect(323 - 186 - 6, 164, 186, 41));

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("panAboutBottom"));
    bottom->setGeometry(1, 237, 323, 38);
    bottom->setStyleSheet(QStringLiteral("#panAboutBottom { background: %1; }").arg(Palette::Cream));
    auto* ok = new QPushButton(tr("OK"), bottom);
    ok->setObjectName(QStringLiteral("btControl_OK"));
    ok->setGeometry(323 - 116 - 8, 6, 116, 25);
    ok->setStyleSheet(flatButtonStyle(QStringLiteral("#F4ECE3"), QStringLiteral("#E6D6C4"),
                                      QStringLiteral("#A09683")));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TformAbout::showEvent(QShowEvent* event)
{
    if (!m_shownBefore && parentWidget()) {
        m_shownBefore = true;
        move(parentWidget()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TformAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(0x80, 0x00, 0x00)); // maroon frame
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Quillet Help"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);
}

void HelpWindow::openTopic(const QString& file, const QString& topicId)
{
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(topicId);
    m_browser->setSource(url, QTextDocument::HtmlResource);
    show();
    raise();
    activateWindow();
}
