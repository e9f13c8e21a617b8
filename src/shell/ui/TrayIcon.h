#pragma once
#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// Quillet in the desktop's tray: its icon shows whether a check runs, new mail waits or a check
// could not read a source; its tooltip counts the new tagged and permitted mail; its menu opens
// the window, checks now, names the failed sources and quits.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(const QIcon& programIcon, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    void setNews(int newTagged, int newPermitted);
    void setChecking(bool checking);
    void setFailedSources(int count);
    // A short message from the icon (through the desktop's notifications where it has them).
    void tell(const QString& title, const QString& text);

    QSystemTrayIcon* icon() const { return m_tray; }
    QMenu* menu() const { return m_menu.get(); }
    QString toolTip() const;
    QString lastMessage() const { return m_lastMessage; }
    int messagesTold() const { return m_told; }

signals:
    void openRequested();
    void checkRequested();
    void problemsRequested();
    void quitRequested();

private:
    void refresh();
    QIcon badged(const QColor& colour) const;

    QIcon m_programIcon;
    QSystemTrayIcon* m_tray;
    std::unique_ptr<QMenu> m_menu; // a tray's menu has no parent widget
    QAction* m_problems;
    int m_tagged = 0;
    int m_permitted = 0;
    int m_failed = 0;
    bool m_checking = false;
    QString m_lastMessage;
    int m_told = 0;
};
