#include "Pop3Mail.h"

#include "MimeReader.h"
#include "Pop3Connection.h"
#include "records/QuilletError.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

qsizetype& testMessageLimit()
{
    static qsizetype bytes = 0;
    return bytes;
}

qsizetype messageLimit()
{
    return testMessageLimit() > 0 ? testMessageLimit() : Pop3Limits::MaxMessageBytes;
}

const QString ReceivingLabel = QStringLiteral("Mail receiving");
const QString ReceivingTitle = QStringLiteral("MAIL RECEIVING");

bool sourceIncomplete(int port, const QString& host, const QString& login, const QString& password)
{
    return port == 0 || host.isEmpty() || login.isEmpty() || password.isEmpty();
}

// The number in the given blank-separated place of a reply text, or -1.
qint64 numberAt(const QByteArray& text, int index)
{
    bool ok = false;
    const qint64 value = text.simplified().split(' ').value(index).toLongLong(&ok);
    return ok ? value : -1;
}

// Sizes come from the server and may be near 2^63: sums stop at the largest value instead of
// overflowing.
qint64 addCapped(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// sum / total x 100, halves to the even one; a size of -1 gives a negative figure that the bar
// shows as 0. The clamp only keeps the conversion to int defined.
int progressPercent(qint64 sum, qint64 total)
{
    if (total == 0)
        return 0;
    const double percent = std::clamp(double(sum) / double(total) * 100.0, -1000.0, 1000.0);
    return int(std::nearbyint(percent));
}

// The whole-mailbox LIST: the sum of the sizes, or -1 when it fails. The listing has one line
// per message that STAT counted; one that goes on past them would never end.
qint64 mailboxSize(Pop3Connection& connection, qint64 count)
{
    connection.send("LIST");
    if (connection.readStatus() != Pop3Connection::Status::Ok)
        return -1;
    qint64 total = 0;
    qint64 lines = 0;
    for (QByteArray line; connection.readLine(line);) {
        if (line == ".")
            return total;
        if (++lines > count) {
            connection.fail(QStringLiteral("the server listed more than the %1 messages it counted").arg(count));
            return -1;
        }
        total = addCapped(total, std::max<qint64>(numberAt(line, 1), 0)); // a size that is no number counts as 0
    }
    return -1;
}

TMailUnit mailUnit(const QString& host, MimeBuffer&& raw)
{
    const MimeContent content = ReadMimeMessage(std::move(raw));
    TMailUnit unit;
    unit.Source = host;
    unit.MessageId = content.messageId;
    unit.FromAddress = content.fromAddress;
    unit.FromName = content.fromName;
    unit.SenderAddress = content.senderAddress;
    unit.SenderName = content.senderName;
    unit.Subject = content.subject;
    if (content.date.isValid())
        unit.Date = content.date;
    unit.Body = content.body;
    return unit;
}

bool openSession(Pop3Connection& connection, const QString& host, int port, const QString& login,
                 const QString& password, const Pop3Security& security)
{
    return connection.open(host, port, security) && connection.login(login, password);
}

// STAT's message count; -1 (failure recorded) when refused or unreadable.
qint64 messageCount(Pop3Connection& connection)
{
    connection.send("STAT");
    QByteArray text;
    const auto status = connection.readStatus(&text);
    if (status == Pop3Connection::Status::Broken)
        return -1;
    const qint64 count = status == Pop3Connection::Status::Ok ? numberAt(text, 0) : -1;
    if (count < 0)
        connection.fail(QStringLiteral("the server gave no message count: ") + QString::fromUtf8(text));
    return count;
}

class ProgressWindow
{
public:
    explicit ProgressWindow(Pop3Progress* progress) : m_progress(progress)
    {
        if (m_progress) {
            m_progress->SetProgress(0, ReceivingLabel, ReceivingTitle);
            m_progress->showProgress();
        }
    }
    ~ProgressWindow()
    {
        if (m_progress)
            m_progress->hideProgress();
    }
    void set(int percent)
    {
        if (m_progress)
            m_progress->SetProgress(percent, ReceivingLabel, ReceivingTitle);
    }
    bool cancelRequested() const { return m_progress && m_progress->CancelRequested(); }

private:
    Pop3Progress* m_progress;
};

} // namespace

bool ReceivePOP3Mail(TMailUnitList& list, int port, const QString& host, const QString& login,
                     const QString& password, Pop3Progress* progress, QString* failure,
                     const Pop3Security& security, CertificateRefusal* refusal, QStringList* skipped)
{
    auto failed = [failure](const QString& reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    if (sourceIncomplete(port, host, login, password))
        return failed(QStringLiteral("the source lacks a port, host, login or password"));

    ProgressWindow window(progress);
    Pop3Connection connection([&window] { return window.cancelRequested(); });
    if (!openSession(connection, host, port, login, password, security)) {
        if (refusal)
            *refusal = connection.certificateRefusal();
        return failed(connection.failure());
    }
    const qint64 count = messageCount(connection);
    if (count < 0)
        return failed(connection.failure());
    const qint64 total = mailboxSize(connection, count);
    if (connection.failed())
        return failed(connection.failure());

    // Per message: LIST i, then RETR i. With pipelining, several messages' commands are in flight.
    const qint64 depth = connection.pipelining() ? Pop3Limits::PipelineDepth : 1;
    qint64 sent = 0;
    qint64 sum = 0;
    for (qint64 i = 1; i <= count; ++i) {
        // Topped up in batches once half has come, and sent at once: the server works on the
        // next messages while these are read, instead of waiting for each command alone.
        if (sent < count && sent - (i - 1) <= depth / 2) {
            for (; sent < count && sent < i - 1 + depth; ++sent) {
                connection.send("LIST " + QByteArray::number(sent + 1));
                connection.send("RETR " + QByteArray::number(sent + 1));
            }
            connection.flush();
        }
        QByteArray text;
        const auto listed = connection.readStatus(&text);
        if (listed == Pop3Connection::Status::Err)
            connection.fail(QStringLiteral("the server refused the size of message %1: %2").arg(i).arg(QString::fromUtf8(text)));
        if (connection.failed())
            return failed(connection.failure());
        const qint64 size = numberAt(text, 1);

        const auto retrieved = connection.readStatus();
        if (retrieved == Pop3Connection::Status::Ok) {
            MimeBuffer raw; // only the message in transfer is held
            if (size > 0)
                raw.reserve(std::min<qint64>(size, messageLimit()) + 64);
            QString tooLarge;
            if (!connection.readBody(raw, messageLimit(), &tooLarge))
                return failed(connection.failure());
            if (tooLarge.isEmpty())
                list.append(mailUnit(host, std::move(raw)));
            else if (skipped)
                skipped->append(QStringLiteral("message %1 of %2 was skipped: %3").arg(i).arg(count).arg(tooLarge));
        } else if (retrieved == Pop3Connection::Status::Broken) {
            return failed(connection.failure());
        } // a refused RETR skips the message: no empty unit

        sum = addCapped(sum, size);
        window.set(progressPercent(sum, total));
        if (window.cancelRequested()) {
            connection.quit(false);
            return failed(QString());
        }
    }
    connection.quit(true); // every message is read: a server that closes without a reply changes nothing
    return true;
}

bool DeletePOP3Mail(const QStringList& ids, int port, const QString& host, const QString& login,
                    const QString& password, const Pop3Security& security)
{
    if (ids.isEmpty() || sourceIncomplete(port, host, login, password))
        return false;
    Pop3Connection connection;
    auto raise = [&connection, &host]() -> bool {
        connection.drop();
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(host, connection.failure()));
    };
    if (!openSession(connection, host, port, login, password, security))
        return raise();
    const qint64 count = messageCount(connection);
    if (count < 0)
        return raise();

    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    enum class Kind { Top, Dele };
    struct Pending { Kind kind; qint64 number; };
    std::deque<Pending> pending;
    qint64 nextTop = 1;
    qint64 topsInFlight = 0;
    for (;;) {
        // Without pipelining, one command at a time; with it, a window of TOPs, DELEs among them.
        // With pipelining, topped up in batches as in the retrieval.
        if (connection.pipelining() ? topsInFlight <= Pop3Limits::PipelineDepth / 2 : pending.empty()) {
            while (nextTop <= count && (connection.pipelining() ? topsInFlight < Pop3Limits::PipelineDepth : pending.empty())) {
                connection.send("TOP " + QByteArray::number(nextTop) + " 0");
                pending.push_back({Kind::Top, nextTop++});
                ++topsInFlight;
            }
            connection.flush();
        }
        if (pending.empty())
            break;
        const Pending reply = pending.front();
        pending.pop_front();
        QByteArray text;
        const auto status = connection.readStatus(&text);
        if (status == Pop3Connection::Status::Err)
            connection.fail(QStringLiteral("the server refused %1 %2: %3")
                                .arg(reply.kind == Kind::Top ? QStringLiteral("TOP") : QStringLiteral("DELE"))
                                .arg(reply.number).arg(QString::fromUtf8(text)));
        if (connection.failed())
            return raise();
        if (reply.kind == Kind::Dele)
            continue;
        --topsInFlight;
        MimeBuffer headers;
        QString tooLarge; // headers that large carry no id we could match: the message stays
        if (!connection.readBody(headers, messageLimit(), &tooLarge))
            return raise();
        const QString id = tooLarge.isEmpty() ? ReadMimeMessage(headers).messageId : QString();
        if (!id.isEmpty() && wanted.contains(id)) {
            connection.send("DELE " + QByteArray::number(reply.number));
            pending.push_back({Kind::Dele, reply.number});
        }
    }
    if (!connection.quit(true)) {
        if (!connection.failed())
            connection.fail(QStringLiteral("the server did not confirm QUIT"));
        return raise();
    }
    return true;
}

void setPop3TestMessageLimit(qsizetype bytes)
{
    testMessageLimit() = bytes;
}
