/*
 * Shows the program's mail state in the system tray through an icon, a tooltip and a menu. The
 * setters store their values and call refresh, which works out the whole appearance again from the
 * stored state, so they may be called in any order. Menu entries and clicks on the icon only emit
 * signals; whoever connects to those does the work.
 */
#include "shell/ui/TrayIcon.h"

#include "shell/NewMail.h"
#include "widgetkit/Palette.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(const QIcon& programIcon, QObject* parent)
    : QObject(parent), m_programIcon(programIcon), m_tray(new QSystemTrayIcon(this)), m_menu(new QMenu)
{
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    auto add = [this](const char* name, const QString& caption, void (TrayIcon::*signal)()) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, signal);
        return a;
    };
    add("trayMenu_Open", tr("&Open Quillet"), &TrayIcon::openRequested);
    add("trayMenu_Check", tr("&Check now"), &TrayIcon::checkRequested);
    m_problems =
        add("trayMenu_Problems", tr("&Why the last check could not read all mail..."), &TrayIcon::problemsRequested);
    m_menu->addSeparator();
    add("trayMenu_Quit", tr("&Quit"), &TrayIcon::quitRequested);
    m_tray->setContextMenu(m_menu.get());
    // A right click arrives with the reason Context and is ignored here, because the context menu
    // set above already answers it.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit openRequested();
    });
    refresh();
}

TrayIcon::~TrayIcon()
{
    // m_menu goes with the members, before the QObject base deletes its child m_tray, so the tray
    // lets go of the menu first.
    m_tray->setContextMenu(nullptr);
}

void TrayIcon::show()
{
    m_tray->show();
}

void TrayIcon::setNews(int newTagged, int newPermitted)
{
    m_tagged = newTagged;
    m_permitted = newPermitted;
    refresh();
}

void TrayIcon::setChecking(bool checking)
{
    m_checking = checking;
    refresh();
}

void TrayIcon::setFailedSources(int count)
{
    m_failed = count;
    refresh();
}

void TrayIcon::tell(const QString& title, const QString& text)
{
    m_lastMessage = title + QLatin1Char('\n') + text;
    ++m_told;
    m_tray->showMessage(title, text, m_programIcon);
}

QString TrayIcon::toolTip() const
{
    return NewMailTexts::trayToolTip(m_tagged, m_permitted, m_checking, m_failed);
}

// The program's icon with a dot in its lower right corner.
QIcon TrayIcon::badged(const QColor& colour) const
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = m_programIcon.pixmap(size, size);
        // A painter cannot draw on a null pixmap; a transparent one still shows the dot.
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The dot is half the icon wide: at size 32, d is 16, the circle runs from 15.5 to 31.5
        // and its outline is 2 wide.
        const qreal d = size * 0.5;
        painter.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(size - d - 0.5, size - d - 0.5, d, d));
        icon.addPixmap(pixmap);
    }
    return icon;
}

void TrayIcon::refresh()
{
    m_tray->setToolTip(toolTip());
    m_problems->setVisible(m_failed > 0);
    // The first match wins: with one failed source and three new messages the icon carries the
    // failure badge.
    if (m_failed > 0)
        m_tray->setIcon(badged(QColor(Palette::BadgeFailed)));
    else if (m_checking)
        m_tray->setIcon(badged(QColor(Palette::BadgeChecking)));
    else if (m_tagged + m_permitted > 0)
        m_tray->setIcon(badged(QColor(Palette::BadgeNewMail)));
    else
        m_tray->setIcon(m_programIcon);
}
