/*
 * Builds the shell's small windows: the splash, the loading notice, the about box and the help
 * viewer. The splash and the about box place their pictures and version text at fixed pixel
 * positions, so a change of size means working the positions out again. The loading notice holds
 * its caller until it is on screen or a time limit passes.
 */
#include "shell/ui/ShellWindows.h"

#include "platform/EventTurns.h"
#include "shell/ui/PictureList.h"
#include "widgetkit/DialogPlacement.h"
#include "widgetkit/Palette.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The parent owns the label. The picture is not scaled to the rectangle, so a larger one is cut
// off at its edges.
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

TformSplash::TformSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TformSplash"));
    setFixedSize(323, 208);
    setStyleSheet(
        QStringLiteral("#TformSplash { background: white; border: 1px solid %1; }").arg(Palette::SplashFrame));
    // A subclass of QWidget does not paint a style sheet background or border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    picture(this, QStringLiteral("product"), QRect(6, 6, 310, 160));
    auto* version = new QLabel(tr("Version 1.0"), this);
    version->setStyleSheet(QStringLiteral("color: grey;"));
    version->setGeometry(10, 166, 120, 38);
    // The left edge is 323 - 186 - 6 = 131, so the banner ends at 317 and leaves a margin of 6
    // pixels, the same as the product picture has on the left.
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
    // The position is taken anew on each call, so the notice follows a main window that has been
    // moved since.
    if (parentWidget())
        move(parentWidget()->frameGeometry().topLeft());
    show();
    raise();
    // The work that follows lets the event loop turn only now and then: wait until the window
    // is on screen, then paint it at once, so it never shows an empty body.
    QElapsedTimer waited;
    waited.start();
    // The window handle is null until the native window exists, hence the first test. If the
    // window is never exposed, the loop gives up after about 1000 ms and the work goes on.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < MapWaitMs)
        EventTurns::pause(10);
    // An update() would only queue the painting for a later turn of the event loop, whereas
    // repaint() draws now.
    repaint();
}

TformAbout::TformAbout(QWidget* mainWindow)
    : DialogFrame(mainWindow, QStringLiteral("TformAbout"), tr("ABOUT QUILLET"), tr("OK"), {.cancelButton = false})
{
    setFixedSize(325, 276);
    setTitlePicture(windowPicture(QStringLiteral("kind-info")), QStringLiteral("Quillet")); // the product's pictures
    body()->setContentsMargins(0, 0, 0, 0);
    auto* middle = new QWidget(bodyArea());
    middle->setObjectName(QStringLiteral("panAboutPicture"));
    middle->setFixedSize(323, 210);
    middle->setAttribute(Qt::WA_StyledBackground);
    middle->setStyleSheet(QStringLiteral("#panAboutPicture { background: white; }"));
    picture(middle, QStringLiteral("product"), QRect(6, 2, 310, 160));
    auto* version = new QLabel(tr("Version 1.0.2"), middle);
    version->setStyleSheet(QStringLiteral("color: grey;"));
    version->setGeometry(10, 164, 120, 41);
    picture(middle, QStringLiteral("banner"), QRect(323 - 186 - 6, 164, 186, 41));
    body()->addWidget(middle);
}

void TformAbout::place()
{
    placeWhereLeft(this, parentWidget());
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
    // The file is taken as a plain path, so a # in its name stays part of the path, and the topic
    // is added separately as the anchor.
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(topicId);
    m_browser->setSource(url, QTextDocument::HtmlResource);
    // A viewer that is already open behind other windows is brought to the front by the same three
    // calls.
    show();
    raise();
    activateWindow();
}
