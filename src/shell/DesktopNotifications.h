#pragma once
#include "shell/NewMail.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

// The news of a check as one notification of the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Where no service answers, nothing is
// shown and the program goes on.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    // The action the service reports when the notification itself is clicked.
    static inline const QString DefaultAction = QStringLiteral("default");

    explicit DesktopNotifications(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

    // One notification with the counts and the first senders; it replaces the one shown before
    // while that is still up. Nothing when news has nothing new.
    void announce(const NewMail& news);
    // The service shows the notification of this id (not yet closed).
    bool isShowing(uint id) const { return m_open.contains(id); }

signals:
    // The notification was clicked: open the window on Tagged mail (true) or Permitted mail.
    void opened(bool tagged);
    // The service took the notification under this id.
    void shown(uint id);
    // No service answered, or it refused: why, for the log.
    void unavailable(const QString& reason);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, bool> m_open; // notification id -> opens Tagged mail
    uint m_last = 0;
};
