/*
 * Sends the news of a check over D-Bus without waiting for the answer. The reply brings the id
 * under which the service shows it; m_open keeps that id until the service reports it closed, and
 * a click is passed on only for an id found there.
 */
#include "shell/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(Service, Path, Service, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Service, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DesktopNotifications::announce(const NewMail& news)
{
    if (!news.any())
        return;
    if (!m_bus.isConnected()) {
        emit unavailable(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.example.quillet")},
                            {QStringLiteral("category"), QStringLiteral("email.arrived")}};
    // 0 asks for a new notification; an id still in m_open has its notification replaced.
    const uint replaces = m_open.contains(m_last) ? m_last : 0;
    call << QStringLiteral("Quillet") << replaces << QStringLiteral("org.example.quillet")
         << NewMailTexts::summary(news) << NewMailTexts::body(news)
         << QStringList{DefaultAction, QStringLiteral("Open")} << hints << qint32(-1);
    // Kept by value for the reply, which arrives after news may be gone.
    const bool tagged = news.opensTagged();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, tagged] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            emit unavailable(reply.error().message());
            return;
        }
        m_last = reply.value();
        // A replaced notification keeps its id, so this overwrites the old target of its click.
        m_open.insert(m_last, tagged);
        emit shown(m_last);
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    // The service's signals may concern other programs' notifications, so unknown ids are ignored.
    if (actionKey == DefaultAction && m_open.contains(id))
        emit opened(m_open.value(id));
}

void DesktopNotifications::onClosed(uint id, uint)
{
    m_open.remove(id);
}
