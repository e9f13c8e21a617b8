/*
 * Fetches mail from a POP3 server and, in a separate session, deletes chosen messages there;
 * fetching itself sends no DELE. Both jobs open the connection, log in and take STAT's count,
 * which then bounds the listings and message numbers that follow. Fetching passes each retrieved
 * message to a background reader together with its unique id, and deletion later uses that id, or
 * the Message-ID, to find the message's current number. The helpers share one connection, which
 * must have its replies read in the order the commands were sent. A failure is recorded in that
 * connection, so callers test failed() where a plain false could also mean a refusal.
 */
#include "Pop3Mail.h"

#include "MimeReader.h"
#include "MessageIntake.h"
#include "Pop3Connection.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Status = MailSessionResult::Status;

// The number in the given blank-separated place of a reply text, or -1.
qint64 numberAt(const QByteArray& text, int index)
{
    // Runs of blanks are collapsed first, so index counts words: in "2  320", index 0 gives 2 and
    // index 1 gives 320. A place past the end yields an empty word, which fails to convert and
    // also gives -1.
    bool ok = false;
    const qint64 value = text.simplified().split(' ').value(index).toLongLong(&ok);
    return ok ? value : -1;
}

// The lines of a multi-line listing ("n value"), one per message that STAT counted; one that
// goes on past them would never end. False when refused (nothing recorded) or broken.
bool readListing(Pop3Connection& connection, const QByteArray& command, qint64 count,
                 const std::function<void(qint64 number, const QByteArray& value)>& take)
{
    // An -ERR leaves the connection usable and is followed by no listing lines, so the caller may
    // go on without the listing. After false it must ask failed() to tell this from a broken
    // connection.
    connection.send(command);
    if (connection.readStatus(nullptr, QString::fromLatin1(command)) != Pop3Connection::Status::Ok)
        return false;
    qint64 lines = 0;
    for (QByteArray line; connection.readLine(line);) {
        if (line == ".")
            return true;
        // With a count of 3 the fourth entry ends the session; with 0 the first one does. The
        // closing "." is tested before this and is not counted.
        if (++lines > count) {
            connection.fail(QStringLiteral("the server listed more than the %1 messages it counted").arg(count));
            return false;
        }
        // A malformed line still reaches take, with -1 for an unreadable number and an empty value
        // where the second word is missing, so each callback has to check what it gets.
        const QList<QByteArray> words = line.simplified().split(' ');
        take(numberAt(line, 0), words.value(1));
    }
    return false;
}

// STAT's message count; -1 (failure recorded) when refused, unreadable or beyond reason.
qint64 messageCount(Pop3Connection& connection, const MailSessionLimits& limits)
{
    connection.send("STAT");
    QByteArray text;
    const auto status = connection.readStatus(&text, QStringLiteral("STAT"));
    if (status == Pop3Connection::Status::Broken)
        return -1;
    // STAT answers with count and total size, so "3 1200" gives 3. A refusal is turned into -1
    // here to share the failure below with an unreadable number. The upper limit matters because
    // callers size a vector and loop by this count.
    const qint64 count = status == Pop3Connection::Status::Ok ? numberAt(text, 0) : -1;
    if (count < 0)
        connection.fail(QStringLiteral("the server gave no message count: ") + ServerText(text));
    else if (count > limits.maxMessageCount)
        connection.fail(QStringLiteral("the server announced %1 messages, more than the %2 a check reads")
                            .arg(count)
                            .arg(limits.maxMessageCount));
    return connection.failed() ? -1 : count;
}

// The unique ids by message number; empty when the server has none.
QHash<qint64, QString> uniqueIds(Pop3Connection& connection, qint64 count)
{
    QHash<qint64, QString> ids;
    // The result is ignored on purpose: a refused UIDL just leaves the map empty, while a
    // connection that breaks halfway can leave it partly filled, which is why callers check
    // failed() before using it.
    readListing(connection, "UIDL", count, [&ids](qint64 number, const QByteArray& value) {
        if (number > 0 && !value.isEmpty())
            ids.insert(number, QString::fromLatin1(value.left(70))); // RFC 1939: at most 70 characters
    });
    return ids;
}

bool openSession(Pop3Connection& connection, const Pop3Settings& settings)
{
    // The order is fixed by the short circuit: no login goes out unless open() has succeeded,
    // including the encryption the settings ask for.
    return connection.open(settings.host, settings.port, settings.security)
           && connection.login(settings.login, settings.password);
}

} // namespace

// Receives in two stages: listings of the whole mailbox first, for sizes and unique ids, then the
// messages one by one in number order. A message that is too large or refused is noted in skipped
// and the run goes on; a broken connection ends it early.
MailSessionResult ReceivePOP3Mail(TMailUnitList& list, const Pop3Settings& settings, Pop3Progress* progress,
                                  MailSessionEnvironment environment)
{
    if (SourceIncomplete(settings))
        return MailSessionResult::refused(QStringLiteral("the source lacks a port, host, login or password"));
    // A cancel check supplied by the caller takes precedence over the one from progress. The
    // lambda keeps the bare pointer, so progress must stay alive for the whole call.
    if (!environment.cancelRequested && progress)
        environment.cancelRequested = [progress] { return progress->CancelRequested(); };
    const MailSessionLimits& limits = settings.limits;

    ReceivingProgress window(progress);
    Pop3Connection connection(limits, environment);
    if (!openSession(connection, settings))
        return EndedEarly(connection);
    const qint64 count = messageCount(connection, limits);
    if (count < 0)
        return EndedEarly(connection);
    // One slot more than count lets message numbers, which start at 1, serve as indexes; slot 0 is
    // unused. The value -1 stays for a message the listing does not mention.
    std::vector<qint64> sizes(size_t(count) + 1, -1);
    qint64 total = 0;
    const bool listed = readListing(connection, "LIST", count, [&](qint64 number, const QByteArray& value) {
        bool ok = false;
        const qint64 size = value.toLongLong(&ok);
        // The number comes from the server, so it is checked before it is used as an index.
        if (number >= 1 && number <= count)
            sizes[size_t(number)] = ok ? size : 0;
        total = AddCapped(total, ok ? std::max<qint64>(size, 0) : 0); // a size that is no number counts as 0
    });
    // A refused LIST is no error, since sizes are only needed for progress and pacing: -1 marks
    // the total as unknown and the sizes stay at -1.
    if (!listed)
        total = -1;
    if (connection.failed())
        return EndedEarly(connection);
    // A server's unique ids let a deletion find exactly this message again.
    const QHash<qint64, QString> uidls =
        connection.offers("UIDL") ? uniqueIds(connection, count) : QHash<qint64, QString>();
    if (connection.failed())
        return EndedEarly(connection);

    // Per message: LIST i, then RETR i. With pipelining, the commands of as many messages are in
    // flight as the server still owes a few megabytes for, so a distant server never idles.
    MailSessionResult result;
    BackgroundReader reader(settings.host);
    // Declared after reader, so it is destroyed before it on every return below, while the reader
    // it refers to still exists.
    CollectOnExit collect{reader, list};
    const bool pipelined = connection.pipelining();
    // sent is the highest message number asked for so far, owed the estimated bytes of those not
    // yet finished, and sum the announced bytes of those already handled.
    qint64 sent = 0;
    qint64 owed = 0;
    qint64 sum = 0;
    // The floor of 1024 gives tiny and unlisted messages some weight. The sizes no longer change,
    // so what is added to owed on sending is exactly what is taken off after reading.
    auto expected = [&sizes](qint64 number) { return std::max<qint64>(sizes[size_t(number)], 1024); };
    for (qint64 i = 1; i <= count; ++i) {
        // Counts messages asked for but not finished, the current one included: with i = 5 and
        // sent = 8 these are 5 to 8, so 4.
        const qint64 inFlight = sent - (i - 1);
        // Refilling waits until half the window is used up, so commands leave in groups. With a
        // limit of 8 messages and small sizes, 1 to 8 are asked for at i = 1 and 9 to 12 at i = 5.
        const bool topUp =
            pipelined ? inFlight <= limits.inFlightMessages / 2 && owed <= limits.inFlightBytes / 2 : inFlight == 0;
        if (sent < count && topUp) {
            // The body runs before the limits are tested, so at least one message is asked for
            // even if it alone exceeds the byte limit; otherwise the loop would wait for a reply
            // to nothing.
            do {
                ++sent;
                connection.send("LIST " + QByteArray::number(sent));
                connection.send("RETR " + QByteArray::number(sent));
                owed += expected(sent);
            } while (pipelined && sent < count && sent - (i - 1) < limits.inFlightMessages
                     && owed < limits.inFlightBytes);
            connection.flush();
        }
        const QString number = QString::number(i);
        QByteArray text;
        const auto listedOne = connection.readStatus(&text, QStringLiteral("LIST ") + number);
        if (listedOne == Pop3Connection::Status::Err)
            connection.fail(
                QStringLiteral("the server refused the size of message %1: %2").arg(i).arg(ServerText(text)));
        if (connection.failed())
            return EndedEarly(connection);
        // The reply repeats the message number before the size, so "3 5120" gives 5120. Without a
        // readable size this is -1: nothing is reserved below, and readBody allows the time for a
        // message of the full limit.
        const qint64 size = numberAt(text, 1);

        const auto retrieved = connection.readStatus(&text, QStringLiteral("RETR ") + number);
        if (retrieved == Pop3Connection::Status::Ok) {
            auto raw = std::make_unique<MimeBuffer>();
            // The announced size is capped before memory is reserved, so a huge number from the
            // server cannot cause a huge allocation.
            if (size > 0)
                raw->reserve(std::min<qint64>(size, limits.maxMessageBytes) + 64);
            QString tooLarge;
            // An oversized message still returns true, with tooLarge set, because it was read to
            // its end and the next reply is in step. False means the stream cannot be continued.
            if (!connection.readBody(*raw, limits.maxMessageBytes, &tooLarge, size))
                return EndedEarly(connection);
            if (tooLarge.isEmpty()) {
                reader.read(std::move(raw), uidls.value(i));
                reader.collect(list);
            } else {
                result.skipped << QStringLiteral("message %1 of %2 was skipped: %3").arg(i).arg(count).arg(tooLarge);
            }
        } else if (retrieved == Pop3Connection::Status::Err) {
            // No body follows an -ERR, so the next line is already the reply for the next message
            // and only this one is lost.
            result.skipped << QStringLiteral("message %1 of %2 was skipped: the server refused to send it: %3")
                                  .arg(i)
                                  .arg(count)
                                  .arg(ServerText(text));
        } else {
            return EndedEarly(connection);
        }
        owed -= expected(i);

        sum = AddCapped(sum, size);
        window.set(ProgressPercent(sum, total));
        // Checked only after a message is complete, so that message is kept. QUIT's reply is not
        // awaited because replies to messages asked for ahead may still come before it.
        if (connection.cancelRequested()) {
            connection.quit(false);
            result.status = Status::Cancelled;
            return result;
        }
    }
    connection.quit(true); // every message is read: a server that closes without a reply changes nothing
    return result;
}

namespace {

// The Message-ID of each message of numbers, read with TOP n 0 (pipelined where the server
// allows); false on failure (recorded).
bool readMessageIds(Pop3Connection& connection, const QList<qint64>& numbers, const MailSessionLimits& limits,
                    QHash<qint64, QString>& ids)
{
    // The window is at least 1 even if the limit is 0, since otherwise no command would ever be
    // sent.
    const qsizetype window = connection.pipelining() ? std::max(limits.inFlightMessages, 1) : 1;
    qsizetype sent = 0;
    for (qsizetype read = 0; read < numbers.size(); ++read) {
        // Sends when nothing is outstanding, or when a pipelined window is half empty: with a
        // window of 8, the first 8 go out at read = 0 and 4 more at read = 4.
        if (sent == read || (window > 1 && sent - read <= window / 2)) {
            for (; sent < numbers.size() && sent - read < window; ++sent)
                connection.send("TOP " + QByteArray::number(numbers[sent]) + " 0");
            connection.flush();
        }
        const QString command = QStringLiteral("TOP %1 0").arg(numbers[read]);
        QByteArray text;
        const auto status = connection.readStatus(&text, command);
        if (status == Pop3Connection::Status::Err)
            connection.fail(QStringLiteral("the server refused %1: %2").arg(command, ServerText(text)));
        if (connection.failed())
            return false;
        MimeBuffer headers;
        QString tooLarge; // headers that large carry no id we could match: the message stays
        if (!connection.readBody(headers, limits.maxMessageBytes, &tooLarge))
            return false;
        // A message without a Message-ID is entered with an empty id, while one with oversized
        // headers gets no entry at all; the deletion relies on that difference.
        if (tooLarge.isEmpty())
            ids.insert(numbers[read], ReadMimeMessage(headers).messageId);
    }
    return true;
}

} // namespace

// Decides the fate of every chosen message before the first DELE. The server carries out DELE
// marks only on QUIT, so any failure before that leaves the mailbox as it was.
MailSessionResult DeletePOP3Mail(const QList<Pop3Message>& messages, const Pop3Settings& settings,
                                 MailSessionEnvironment environment)
{
    if (messages.isEmpty())
        return MailSessionResult::refused(QStringLiteral("no message was chosen"));
    if (SourceIncomplete(settings))
        return MailSessionResult::refused(QStringLiteral("the source lacks a port, host, login or password"));
    const MailSessionLimits& limits = settings.limits;
    Pop3Connection connection(limits, environment);
    // Ends by dropping the connection, not by QUIT, because QUIT would carry out the marks already
    // set.
    auto failed = [&connection] {
        connection.drop();
        return EndedEarly(connection);
    };
    if (!openSession(connection, settings))
        return failed();
    const qint64 count = messageCount(connection, limits);
    if (count < 0)
        return failed();

    // Unique ids count only where the server lists them now.
    const bool serverUidl = connection.offers("UIDL");
    auto byUidl = [serverUidl](const Pop3Message& m) { return serverUidl && !m.uidl.isEmpty(); };
    const bool anyUidl = std::any_of(messages.cbegin(), messages.cend(), byUidl);
    const bool anyWithout = !std::all_of(messages.cbegin(), messages.cend(), byUidl);
    QHash<QString, qint64> numberOfUidl;
    if (anyUidl) {
        const QHash<qint64, QString> uidls = uniqueIds(connection, count);
        if (connection.failed())
            return failed();
        for (auto it = uidls.cbegin(); it != uidls.cend(); ++it)
            numberOfUidl.insert(it.value(), it.key());
    }

    // Only the messages named by a unique id need their headers, unless some message has none:
    // then the Message-ID of every message decides whether its id is shared.
    QList<qint64> numbers;
    if (anyWithout) {
        for (qint64 n = 1; n <= count; ++n)
            numbers << n;
    } else {
        for (const Pop3Message& m : messages)
            if (byUidl(m) && numberOfUidl.contains(m.uidl))
                numbers << numberOfUidl.value(m.uidl);
        // std::unique removes only neighbouring duplicates, hence the sort: 7, 3, 7 becomes 3, 7,
        // and each message's headers are asked for once.
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    }
    QHash<qint64, QString> idOf;
    if (!readMessageIds(connection, numbers, limits, idOf))
        return failed();
    QHash<QString, QList<qint64>> numbersOfId;
    // Turns the map round to show shared ids: 1:a, 2:b, 3:a becomes a with 1 and 3, and b with 2.
    for (auto it = idOf.cbegin(); it != idOf.cend(); ++it)
        numbersOfId[it.value()] << it.key();

    MailSessionResult result;
    QList<qint64> doomed;
    for (const Pop3Message& m : messages) {
        const QString name = m.messageId.isEmpty() ? QStringLiteral("a message without Message-ID") : m.messageId;
        qint64 number = -1;
        QString why;
        // The unique id finds the number, and the Message-ID must then agree as a second check.
        // Two empty ids agree, so a message without one can still be deleted this way. Where
        // headers were too large the lookup falls back to "\x01", which differs from an empty id,
        // so the message stays.
        if (byUidl(m)) {
            if (!numberOfUidl.contains(m.uidl))
                why = QStringLiteral("it is no longer on the server");
            else if (idOf.value(numberOfUidl.value(m.uidl), QStringLiteral("\x01")) != m.messageId)
                why = QStringLiteral("the server holds another message under its unique id now");
            else
                number = numberOfUidl.value(m.uidl);
        } else if (m.messageId.isEmpty()) {
            why = QStringLiteral("it has no Message-ID and the server gave no unique id for it");
        } else {
            // A Message-ID alone is enough only when exactly one message on the server carries it;
            // with two or more there is no telling which was meant, so none is deleted.
            const QList<qint64> found = numbersOfId.value(m.messageId);
            if (found.isEmpty())
                why = QStringLiteral("it is no longer on the server");
            else if (found.size() > 1)
                why = QStringLiteral("%1 messages on the server carry its Message-ID and the server gave no unique ids")
                          .arg(found.size());
            else
                number = found.first();
        }
        // Gets one entry per chosen message in the same order, so the caller can match results by
        // index.
        result.deleted << (number > 0);
        if (number > 0) {
            // The same message may be chosen twice. Both entries count as deleted, but a second
            // DELE for a marked message would be refused and fail the whole run.
            if (!doomed.contains(number))
                doomed << number;
        } else {
            result.stayed << QStringLiteral("%1: %2").arg(name, why);
        }
    }

    // One command at a time, or all at once where the server pipelines.
    const qsizetype window = connection.pipelining() ? doomed.size() : 1;
    // Five messages make one batch of 5 with pipelining and five batches of 1 without. If none is
    // to be deleted, a pipelined window is 0, but the loop is not entered and so cannot stall on
    // that step.
    for (qsizetype first = 0; first < doomed.size(); first += window) {
        const QList<qint64> batch = doomed.mid(first, window);
        for (qint64 number : batch)
            connection.send("DELE " + QByteArray::number(number));
        connection.flush();
        for (qint64 number : batch) {
            QByteArray text;
            const QString command = QStringLiteral("DELE %1").arg(number);
            // One refused DELE gives up the whole deletion, including marks the server has already
            // accepted.
            if (connection.readStatus(&text, command) == Pop3Connection::Status::Err)
                connection.fail(QStringLiteral("the server refused %1: %2").arg(command, ServerText(text)));
            if (connection.failed())
                return failed();
        }
    }
    // Success is reported only after QUIT's +OK, as that is when the server deletes. An -ERR makes
    // quit() return false without recording a failure, so one is added for the result to carry.
    if (!connection.quit(true)) {
        if (!connection.failed())
            connection.fail(QStringLiteral("the server did not confirm QUIT"));
        return failed();
    }
    return result;
}
