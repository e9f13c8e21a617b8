// A stand-in for the desktop's notification service (org.freedesktop.Notifications), for tests
// on a private session bus. It prints "ready" once it owns the name, then one JSON line per
// Notify call. Lines on its standard input act as the user: "invoke ID KEY" clicks an action
// (KEY "default" is the notification itself), "close ID" closes a notification.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVariantMap>
#include <cstdio>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output to a pipe is buffered in blocks, so without the flush a test could wait for
    // a line that is still held here.
    std::fflush(stdout);
}

// The C++ types of the arguments decide the signature on the bus, which is why callers pass ids
// and reasons as unsigned values.
void emitSignal(const QString& name, const QVariantList& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(Path, Service, name);
    signal.setArguments(arguments);
    QDBusConnection::sessionBus().send(signal);
}

} // namespace

// Its public slots become the methods on the bus, so their names and parameter types are the
// interface that clients call. The class info gives the interface its name; Qt would otherwise
// derive one from the class.
class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        // Zero asks for a new notification. Two calls with 0 get ids 1 and 2; a call that replaces
        // 1 returns 1 again and leaves m_last at 2.
        const uint id = replacesId != 0 ? replacesId : ++m_last;
        QJsonObject call{{QStringLiteral("id"), qint64(id)},
                         {QStringLiteral("app"), appName},
                         {QStringLiteral("replaces"), qint64(replacesId)},
                         {QStringLiteral("icon"), appIcon},
                         {QStringLiteral("summary"), summary},
                         {QStringLiteral("body"), body},
                         {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                         {QStringLiteral("hints"), QJsonObject::fromVariantMap(hints)},
                         {QStringLiteral("timeout"), timeout}};
        // Printed before the return, so the line is out before the caller gets its id.
        say(QJsonDocument(call).toJson(QJsonDocument::Compact));
        return id;
    }

    // The signal goes out for whatever id is given; there is no record of which notifications are
    // open.
    void CloseNotification(uint id) { emitSignal(QStringLiteral("NotificationClosed"), {id, 3u}); }

private:
    uint m_last = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Notifications notifications;
    // The object is registered before the name, so a client that sees the name appear finds the
    // object already there.
    if (!bus.registerObject(Path, &notifications, QDBusConnection::ExportAllSlots) || !bus.registerService(Service)) {
        QTextStream(stderr) << "cannot own " << Service << ": " << bus.lastError().message() << '\n';
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        // Each read is parsed by itself, so a command must arrive whole, within 255 bytes.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        // End of input quits, so the process ends when the test closes the pipe.
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        for (const QByteArray& line : QByteArray(buffer, n).split('\n')) {
            // "invoke 1 default" gives three words and emits ActionInvoked with 1 and "default".
            // The empty piece after the last newline has no matching first word and is ignored, as
            // is a command with the wrong number of words.
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.value(0) == "invoke" && words.size() == 3)
                emitSignal(QStringLiteral("ActionInvoked"), {words[1].toUInt(), QString::fromUtf8(words[2])});
            else if (words.value(0) == "close" && words.size() == 2)
                emitSignal(QStringLiteral("NotificationClosed"), {words[1].toUInt(), 2u});
        }
    });
    say("ready");
    return app.exec();
}

#include "main.moc"
