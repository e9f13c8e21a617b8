/*
 * Watches one IMAP folder through IDLE and calls back when messages arrive. IdleOnImapFolder()
 * runs a single connection from login to its end, feeding the responses from opening the folder
 * onwards to one lambda that tracks the message count and the next UID. WatchImapFolder() calls it
 * again after each drop, with growing pauses. The next UID is the state carried from one
 * connection to the next, and it reveals mail that came while none was up.
 */
#include "ImapIdle.h"

#include "ImapConnection.h"

#include <algorithm>

namespace {

using Kind = ImapIdleEnd::Kind;

// Cancel is tested first, so a stopped watch is not reported as a drop. The rest is sorted by how
// the failure text begins or by a certificate refusal, so rewording "login refused" or "TLS
// failure" in ImapConnection changes whether the watch retries.
ImapIdleEnd endOf(const ImapConnection& connection, bool idled)
{
    if (connection.cancelled())
        return {Kind::Stopped, QString(), idled};
    const QString why = connection.failure();
    // What a new connection would meet again: the login, TLS, the settings, the folder.
    const bool lasting = why.startsWith(QLatin1String("login refused")) || why.startsWith(QLatin1String("TLS failure"))
                         || why.startsWith(QLatin1String("no such port"))
                         || why.contains(QLatin1String("cannot open the folder"))
                         || connection.certificateRefusal().kind != CertificateRefusal::None;
    return {lasting ? Kind::Refused : Kind::Dropped, why, idled};
}

} // namespace

ImapIdleEnd IdleOnImapFolder(const ImapSettings& settings, const MailSessionEnvironment& environment,
                             const std::function<void()>& arrived, const ImapIdleTiming& timing, quint32* uidNext)
{
    if (settings.port == 0 || settings.host.isEmpty() || settings.login.isEmpty() || settings.password.isEmpty())
        return {Kind::Refused, QStringLiteral("the source lacks a port, host, login or password")};
    MailSessionLimits limits = settings.limits;
    limits.cancelGraceMs = 0; // nothing is under way that could finish
    ImapConnection connection(limits, environment);
    if (!connection.open(settings.host, settings.port, settings.security)
        || !connection.login(settings.login, settings.password))
        return endOf(connection, false);
    if (!connection.offers("IDLE")) {
        connection.logout(true);
        return {Kind::NoIdle, QStringLiteral("the server offers no IDLE")};
    }
    QByteArray mailbox;
    const QString folder = settings.folder.isEmpty() ? QStringLiteral("INBOX") : settings.folder;
    if (!ImapQuoted(ImapMailboxName(folder), mailbox))
        return {Kind::Refused, QStringLiteral("the folder name \"%1\" cannot be sent").arg(folder)};
    // -1 means no count has been seen yet. The first EXISTS just sets the baseline, or opening a
    // folder that already holds mail would count as an arrival.
    qint64 known = -1;
    quint32 ownUidNext = 0;
    // Refers to the caller's variable when there is one, so the value outlives this connection; 0
    // stands for not known.
    quint32& next = uidNext ? *uidNext : ownUidNext;
    auto watch = [&](const ImapResponse& response) {
        if (response.name == "EXISTS") {
            // From 10 messages, an EXPUNGE makes 9 and a following EXISTS of 11 means 2 new ones:
            // next grows by 2 and arrived() is called once, not per message.
            const qint64 more = known >= 0 ? response.number - known : 0;
            known = response.number;
            if (more > 0) {
                next = next ? quint32(std::min<qint64>(next + more, 0xffffffffLL)) : 0; // at least that many new UIDs
                arrived();
            }
        } else if (response.name == "EXPUNGE" && known > 0) {
            // Without counting removals down, one message removed and one added would leave the
            // total equal and the arrival unnoticed.
            --known;
        } else if (response.code == "UIDNEXT" && !response.codeValues.isEmpty()) {
            // Opening the folder again after a drop: what came meanwhile has higher UIDs.
            const qint64 now = response.codeValues[0].number();
            if (now > 0 && now <= 0xffffffffLL) {
                // With 120 remembered and 123 reported, arrived() is called once. On a first
                // connection next is 0, so the value is merely stored.
                if (next && quint32(now) > next)
                    arrived();
                next = quint32(now);
            }
        }
    };
    if (!connection.expectOk(connection.send("EXAMINE " + mailbox), QStringLiteral("to open the folder"), watch))
        return endOf(connection, false);
    bool idled = false;
    // Each round is one IDLE command: wait for the continuation, watch until the renewal time,
    // send DONE and read the completion before the next IDLE.
    for (;;) {
        const QByteArray tag = connection.send("IDLE");
        connection.flush();
        ImapResponse response;
        do {
            if (!connection.read(response))
                return endOf(connection, idled);
            // A tagged answer before the continuation means the IDLE ended without starting.
            // Untagged responses may come first and still count as news.
            if (response.kind == ImapResponse::Kind::Tagged) {
                connection.fail(QStringLiteral("the server refused IDLE: ")
                                + QString::fromLatin1(response.text.left(200)));
                return endOf(connection, idled);
            }
            watch(response);
        } while (response.kind != ImapResponse::Kind::Continuation);
        idled = true;
        const qint64 renewAt = connection.now() + timing.renewMs;
        // False means the renewal time, a failure or Cancel; failed() below tells the renewal from
        // the others.
        while (connection.waitForResponse(renewAt)) {
            if (!connection.read(response))
                return endOf(connection, idled);
            watch(response);
        }
        if (connection.failed()) // dropped, or stopped: an idling connection is simply closed
            return endOf(connection, idled);
        connection.sendLine("DONE");
        connection.flush();
        // Messages announced between DONE and the completion pass through watch too, so renewing
        // loses none of them.
        if (!connection.expectOk(tag, QStringLiteral("IDLE"), watch))
            return endOf(connection, idled);
    }
}

// Runs connections one after another in the calling thread, and retries after Dropped alone.
ImapIdleEnd WatchImapFolder(const ImapSettings& settings, const MailSessionEnvironment& environment,
                            const std::function<void()>& arrived, const std::function<bool(int ms)>& pause,
                            const ImapIdleTiming& timing)
{
    int nextPause = timing.firstPauseMs;
    // Kept outside the loop so that the next connection can compare its UIDNEXT with the last one
    // seen.
    quint32 uidNext = 0;
    for (;;) {
        const ImapIdleEnd end = IdleOnImapFolder(settings, environment, arrived, timing, &uidNext);
        if (end.kind != Kind::Dropped)
            return end;
        if (end.idled)
            nextPause = timing.firstPauseMs;
        if (!pause(nextPause))
            return {Kind::Stopped, QString(), false};
        // With the default timing, drops in a row wait 5, 10, 20, 40, 80, 160, 320 and then 600
        // seconds, where it stays.
        nextPause = std::min(nextPause * 2, timing.longestPauseMs);
    }
}
