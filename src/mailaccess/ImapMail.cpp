/*
 * Runs whole IMAP sessions that read, delete or move mail. A check opens the folder read-only,
 * lists UIDs and sizes, then requests bodies several at a time and hands them on strictly in UID
 * order. Deletion and moving share one walk: it opens the folder for change, sets aside keys from
 * another UIDVALIDITY, lets a callback remove the messages still there, and searches again to
 * learn which ones went. Helpers record a failure on the connection and return false, and their
 * callers then end through EndedEarly. A command goes out by send and flush before its tag is
 * waited on.
 */
#include "ImapMail.h"

#include "ImapConnection.h"
#include "MessageIntake.h"
#include "Pop3Connection.h" // ServerText

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using Status = MailSessionResult::Status;

QString folderName(const ImapSettings& settings)
{
    return settings.folder.isEmpty() ? QStringLiteral("INBOX") : settings.folder;
}

// The folder as an IMAP argument; false (failure recorded) when it cannot be sent.
bool mailboxArgument(ImapConnection& connection, const QString& folder, QByteArray& argument)
{
    if (ImapQuoted(ImapMailboxName(folder), argument))
        return true;
    connection.fail(QStringLiteral("the folder name \"%1\" holds a line break or a control character").arg(folder));
    return false;
}

// What opening a folder told.
struct FolderState
{
    // Starts below zero because 0 is a valid answer, an empty folder; openFolder can then tell "no
    // EXISTS came" from "nothing in it".
    qint64 exists = -1;
    quint32 uidValidity = 0;
};

// SELECT (to change it) or EXAMINE (to read it without changing anything: no \Seen, no
// \Recent taken). False with the failure recorded.
bool openFolder(ImapConnection& connection, const QString& folder, bool readOnly, FolderState& state)
{
    QByteArray mailbox;
    if (!mailboxArgument(connection, folder, mailbox))
        return false;
    const QByteArray tag = connection.send((readOnly ? "EXAMINE " : "SELECT ") + mailbox);
    connection.flush();
    auto take = [&state](const ImapResponse& response) {
        if (response.name == "EXISTS")
            state.exists = response.number;
        // A value that is no number reads as -1 and is clamped to 0, which the check below
        // rejects; one above 32 bits becomes 4294967295 instead of wrapping round to some other
        // small value.
        if (response.code == "UIDVALIDITY" && !response.codeValues.isEmpty())
            state.uidValidity = quint32(std::clamp<qint64>(response.codeValues[0].number(), 0, 0xffffffffLL));
    };
    QByteArray status, text;
    if (!connection.complete(tag, &status, &text, take))
        return false;
    if (status != "OK") {
        connection.fail(QStringLiteral("the server cannot open the folder \"%1\": %2").arg(folder, ServerText(text)));
        return false;
    }
    // Without a UIDVALIDITY the keys made from this folder could not be matched in a later
    // session, so an OK alone is not enough.
    if (state.exists < 0 || state.uidValidity == 0) {
        connection.fail(QStringLiteral("the server opened the folder \"%1\" without saying how many messages it holds "
                                       "or its UIDVALIDITY")
                            .arg(folder));
        return false;
    }
    return true;
}

bool openSession(ImapConnection& connection, const ImapSettings& settings)
{
    // Login runs only after open has succeeded, and whichever fails leaves its reason on the
    // connection.
    return connection.open(settings.host, settings.port, settings.security)
           && connection.login(settings.login, settings.password);
}

// A FETCH's UID, or 0.
quint32 fetchUid(const ImapResponse& response)
{
    const ImapValue* uid = response.fetchItem("UID");
    // The same clamp as for UIDVALIDITY: -1 from a value that is not a number becomes 0, so
    // callers have a single "no UID" value to test.
    return uid ? quint32(std::clamp<qint64>(uid->number(), 0, 0xffffffffLL)) : 0;
}

// One message of the folder as the listing gave it.
struct Listed
{
    quint32 uid = 0;
    qint64 size = -1;
};

// UID and size of every message: one FETCH each. False with the failure recorded.
bool listMessages(ImapConnection& connection, qint64 exists, const MailSessionLimits& limits, std::vector<Listed>& out)
{
    const QByteArray tag = connection.send("UID FETCH 1:* (UID RFC822.SIZE)");
    connection.flush();
    // Keyed by sequence number so that several FETCH responses for one message merge: one that
    // brings only flags leaves the UID and size already stored as they were.
    std::map<qint64, Listed> bySequence;
    auto take = [&](const ImapResponse& response) {
        // Mail that arrives during the listing raises the count, and with it the bound below.
        if (response.name == "EXISTS")
            exists = std::max(exists, response.number);
        if (response.name != "FETCH" || response.number < 1)
            return;
        // Bounds the memory a server can take by inventing sequence numbers. With exists 10 and
        // inFlightMessages 20, FETCH responses are accepted while the map holds at most 30
        // entries; with 31 in it, the next one fails the connection.
        if (qint64(bySequence.size()) > std::max<qint64>(exists, 0) + limits.inFlightMessages) {
            connection.fail(QStringLiteral("the server listed more messages than the folder holds"));
            return;
        }
        Listed& listed = bySequence[response.number];
        if (const quint32 uid = fetchUid(response))
            listed.uid = uid;
        if (const ImapValue* size = response.fetchItem("RFC822.SIZE"))
            listed.size = size->number();
    };
    if (!connection.expectOk(tag, QStringLiteral("the list of messages"), take))
        return false;
    // Messages by UID: the order they came in, and the order of the mailbox.
    QSet<quint32> seen;
    for (const auto& [sequence, listed] : bySequence) {
        // A message without a UID could not be asked for later. When two sequence numbers claim
        // the same UID the lower one wins, so UIDs in out are unique, which the index by UID in
        // ReceiveIMAPMail relies on.
        if (listed.uid != 0 && !seen.contains(listed.uid)) {
            seen.insert(listed.uid);
            out.push_back(listed);
        }
    }
    std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.uid < b.uid; });
    return true;
}

} // namespace

MailEncryption DefaultImapEncryption(int port)
{
    return port == ImapPorts::ImplicitTls ? MailEncryption::Tls : MailEncryption::StartTls;
}

QString ImapMessageKey::toString() const
{
    // UIDVALIDITY 7 and UID 42 give "imap:7:42", the form parse reads back.
    return QStringLiteral("imap:%1:%2").arg(uidValidity).arg(uid);
}

bool ImapMessageKey::parse(const QString& text, ImapMessageKey& key)
{
    if (!text.startsWith(QLatin1String("imap:")))
        return false;
    // For "imap:7:42" the text after the prefix splits into "7" and "42"; "imap:7" and
    // "imap:7:42:1" fail on the number of parts.
    const QStringList parts = text.mid(5).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool okValidity = false, okUid = false;
    const uint validity = parts[0].toUInt(&okValidity);
    const uint uid = parts[1].toUInt(&okUid);
    // toUInt also reports failure above 4294967295. Zero is refused because this code uses it for
    // "not known". On every false return key is left untouched.
    if (!okValidity || !okUid || validity == 0 || uid == 0)
        return false;
    key = {validity, uid};
    return true;
}

MailSessionResult ReceiveIMAPMail(TMailUnitList& list, const ImapSettings& settings, Pop3Progress* progress,
                                  MailSessionEnvironment environment)
{
    if (SourceIncomplete(settings))
        return MailSessionResult::refused(QStringLiteral("the source lacks a port, host, login or password"));
    // A cancel function given by the caller takes precedence over the progress object. The lambda
    // keeps the bare pointer, so progress must outlive the session.
    if (!environment.cancelRequested && progress)
        environment.cancelRequested = [progress] { return progress->CancelRequested(); };
    const MailSessionLimits& limits = settings.limits;

    ReceivingProgress window(progress);
    ImapConnection connection(limits, environment);
    FolderState folder;
    if (!openSession(connection, settings) || !openFolder(connection, folderName(settings), true, folder))
        return EndedEarly(connection);
    // Checked before the listing, so a huge folder costs no FETCH line per message.
    if (folder.exists > limits.maxMessageCount) {
        connection.fail(QStringLiteral("the server announced %1 messages, more than the %2 a check reads")
                            .arg(folder.exists)
                            .arg(limits.maxMessageCount));
        return EndedEarly(connection);
    }
    std::vector<Listed> messages;
    // An empty folder skips the listing; count is then 0 and the session goes straight to logout.
    if (folder.exists > 0 && !listMessages(connection, folder.exists, limits, messages))
        return EndedEarly(connection);
    qint64 total = 0;
    // A message whose size the server did not give holds -1 and counts as 0 in the total.
    for (const Listed& m : messages)
        total = AddCapped(total, std::max<qint64>(m.size, 0));

    MailSessionResult result;
    BackgroundReader reader(settings.host);
    // Declared after reader, so it is destroyed before it on every return path, while both reader
    // and list still exist.
    CollectOnExit collect{reader, list};
    const size_t count = messages.size();
    QHash<quint32, size_t> indexOfUid;
    for (size_t i = 0; i < count; ++i)
        indexOfUid.insert(messages[i].uid, i);
    auto tooLarge = [&](size_t i) { return messages[i].size > limits.maxMessageBytes; };
    // What a message adds to the bytes under way. One that is too large is never requested and
    // adds 0; a tiny or unknown size counts as 1024, so such messages still fill the byte window.
    // The result must stay the same between the addition to owed and the later subtraction.
    auto expected = [&](size_t i) { return tooLarge(i) ? 0 : std::max<qint64>(messages[i].size, 1024); };
    const QString tooLargeReason = QStringLiteral("it is larger than %1 bytes").arg(limits.maxMessageBytes);

    // Bodies that came before their turn, and why a message did not come.
    std::map<size_t, std::unique_ptr<MimeBuffer>> arrived;
    std::map<size_t, QString> problems;
    size_t current = 0; // the message whose turn it is
    size_t sent = 0;    // messages asked for
    auto take = [&](ImapResponse& response) {
        if (response.name != "FETCH")
            return;
        const ImapValue* body = response.fetchItem("BODY[]");
        // A response without a UID looks up 0, which listMessages never lets into the index, so it
        // is ignored like any UID that was not listed.
        const auto found = indexOfUid.constFind(fetchUid(response));
        if (!body || found == indexOfUid.cend() || arrived.count(*found) || problems.count(*found))
            return; // flags another client changed, or a message not asked for
        const size_t index = *found;
        // Only a message asked for and not yet taken: a server repeating old ones grows nothing.
        if (index < current || index >= sent)
            return;
        // The reader leaves a null buffer where a literal exceeded its size limit. That can happen
        // although the listing gave a smaller size, so the reason is recorded here as well as for
        // messages never requested.
        if (body->literal >= 0 && size_t(body->literal) < response.literals.size()) {
            std::unique_ptr<MimeBuffer>& literal = response.literals[size_t(body->literal)];
            if (literal)
                arrived[index] = std::move(literal);
            else
                problems[index] = tooLargeReason;
        } else if (body->kind == ImapValue::Kind::String) {
            auto raw = std::make_unique<MimeBuffer>();
            raw->append(body->text.constData(), body->text.size());
            arrived[index] = std::move(raw);
        } else {
            problems[index] = QStringLiteral("the server sent no content for it");
        }
    };

    std::vector<QByteArray> tags(count);
    qint64 owed = 0;
    qint64 sum = 0;
    for (size_t i = 0; i < count; ++i) {
        current = i;
        // Refills in batches instead of one request per message. With inFlightMessages 10 and
        // small bodies, the first pass requests messages 0 to 9; the next refill comes at i = 5,
        // when 5 are outstanding, and requests 10 to 14. When i reaches sent, owed is back to 0,
        // so message i is requested before its tag is waited on.
        if (sent < count && qint64(sent - i) <= limits.inFlightMessages / 2 && owed <= limits.inFlightBytes / 2) {
            do {
                // A message that is too large keeps an empty tag, but sent still moves past it, so
                // positions in tags and messages stay aligned.
                if (!tooLarge(sent))
                    tags[sent] =
                        connection.send("UID FETCH " + QByteArray::number(messages[sent].uid) + " (BODY.PEEK[])");
                owed += expected(sent);
                ++sent;
            } while (sent < count && qint64(sent - i) < limits.inFlightMessages && owed < limits.inFlightBytes);
            connection.flush();
        }
        if (tooLarge(i)) {
            problems[i] = tooLargeReason;
        } else {
            QByteArray status, text;
            if (!connection.complete(tags[i], &status, &text, take))
                return EndedEarly(connection);
            // emplace keeps a reason that take has already recorded, such as the size limit,
            // instead of replacing it with this more general one. An OK without any body means
            // that the UID no longer names a message.
            if (status != "OK" && !arrived.count(i))
                problems.emplace(i, QStringLiteral("the server refused to send it: ") + ServerText(text));
            else if (!arrived.count(i))
                problems.emplace(i, QStringLiteral("it was removed from the server during the check"));
        }
        // The body may have come while an earlier tag was awaited. Erasing the entry once it is
        // handed over keeps the map down to bodies waiting for their turn; current then moves on,
        // so a repeat is ignored.
        if (auto body = arrived.find(i); body != arrived.end()) {
            reader.read(std::move(body->second), ImapMessageKey{folder.uidValidity, messages[i].uid}.toString());
            arrived.erase(body);
            reader.collect(list);
        } else {
            result.skipped << QStringLiteral("message %1 of %2 (UID %3) was skipped: %4")
                                  .arg(i + 1)
                                  .arg(count)
                                  .arg(messages[i].uid)
                                  .arg(problems[i]);
        }
        problems.erase(i);
        // Gives back exactly what the request added, also for skipped messages; otherwise the byte
        // window would slowly close.
        owed -= expected(i);
        sum = AddCapped(sum, messages[i].size);
        window.set(ProgressPercent(sum, total));
        // Looked at after a message is finished, so the result keeps the reasons for those skipped
        // so far. Messages already requested but not reached are left out without a reason.
        if (connection.cancelRequested()) {
            connection.logout(false);
            result.status = Status::Cancelled;
            return result;
        }
    }
    connection.logout(true);
    for (const QString& alert : connection.alerts())
        result.skipped << QStringLiteral("the server says: ") + alert;
    return result;
}

namespace {

// Which of uids the folder holds now. False with the failure recorded.
bool presentUids(ImapConnection& connection, const QList<quint32>& uids, QSet<quint32>& present)
{
    present.clear();
    // An empty set cannot be written as a UID argument, and the answer is known without asking.
    if (uids.isEmpty())
        return true;
    const QByteArray tag = connection.send("UID SEARCH UID " + ImapUidSet(uids));
    connection.flush();
    const QSet<quint32> asked(uids.cbegin(), uids.cend());
    return connection.expectOk(
        tag, QStringLiteral("the search for the chosen messages"), [&](const ImapResponse& response) {
            if (response.name != "SEARCH")
                return;
            for (const ImapValue& value : response.values) {
                const qint64 uid = value.number();
                if (uid > 0 && asked.contains(quint32(uid))) // the server answers what was asked, nothing else
                    present.insert(quint32(uid));
            }
        });
}

// The folder carrying a special-use attribute (\Junk, \Trash); empty when none does.
bool specialUseFolder(ImapConnection& connection, const char* attribute, QString& folder)
{
    folder.clear();
    // With the extension the server lists just the folders that have a special use. Without it all
    // folders are listed, since a server may still send these attributes in a plain LIST.
    const QByteArray tag =
        connection.send(connection.offers("SPECIAL-USE") ? "LIST (SPECIAL-USE) \"\" \"*\"" : "LIST \"\" \"*\"");
    connection.flush();
    return connection.expectOk(tag, QStringLiteral("the list of folders"), [&](const ImapResponse& response) {
        // The values of a LIST are attributes, hierarchy delimiter and name. The first folder with
        // the attribute is kept and later ones are ignored.
        if (response.name != "LIST" || response.values.size() < 3 || !folder.isEmpty())
            return;
        for (const ImapValue& flag : response.values[0].items) {
            if (flag.isAtom(attribute))
                folder = ImapMailboxText(response.string(response.values[2]));
        }
    });
}

// The prefix of the user's own folders (NAMESPACE, RFC 2342): "INBOX." on servers that keep
// every folder below the INBOX, empty where folders sit beside it or the server does not say.
bool personalPrefix(ImapConnection& connection, QString& prefix)
{
    prefix.clear();
    if (!connection.offers("NAMESPACE"))
        return true;
    const QByteArray tag = connection.send("NAMESPACE");
    connection.flush();
    return connection.expectOk(tag, QStringLiteral("the folder namespace"), [&](const ImapResponse& response) {
        // The first value lists the personal namespaces, each a pair of prefix and delimiter:
        // (("INBOX." ".")) NIL NIL gives "INBOX.". A NIL there is an atom, not a list, and leaves
        // the prefix empty.
        if (response.name != "NAMESPACE" || response.values.isEmpty()
            || response.values[0].kind != ImapValue::Kind::List || response.values[0].items.isEmpty()
            || response.values[0].items[0].items.isEmpty())
            return;
        prefix = ImapMailboxText(response.string(response.values[0].items[0].items[0]));
    });
}

// Whether the folder exists; false with the failure recorded when the server cannot say.
bool folderExists(ImapConnection& connection, const QString& folder, bool& exists)
{
    exists = false;
    QByteArray mailbox;
    if (!mailboxArgument(connection, folder, mailbox))
        return false;
    const QByteArray tag = connection.send("LIST \"\" " + mailbox);
    connection.flush();
    return connection.expectOk(tag, QStringLiteral("the list of folders"), [&](const ImapResponse& response) {
        // LIST takes its argument as a pattern in which * and % are wildcards, so a name holding
        // one may bring back other folders. Only an exact match of the decoded name counts.
        if (response.name == "LIST" && response.values.size() >= 3)
            exists = exists || ImapMailboxText(response.string(response.values[2])) == folder;
    });
}

// Sends commands at once and reads their completions; false (failure recorded) unless all are OK.
bool runAll(ImapConnection& connection, const QList<QByteArray>& commands, const QString& context)
{
    QList<QByteArray> tags;
    for (const QByteArray& command : commands)
        tags << connection.send(command);
    connection.flush();
    for (const QByteArray& tag : tags)
        if (!connection.expectOk(tag, context))
            return false;
    return true;
}

// The shared walk of deletion and moving: opens the folder for change, finds which of the messages
// are still there, lets act remove them, and says per message whether it went.
MailSessionResult changeMessages(const QList<ImapMessageKey>& messages, const ImapSettings& settings,
                                 MailSessionEnvironment environment,
                                 const std::function<QString(ImapConnection&, const QByteArray& uidSet)>& act,
                                 QString* usedFolder = nullptr)
{
    if (messages.isEmpty())
        return MailSessionResult::refused(QStringLiteral("no message was chosen"));
    if (SourceIncomplete(settings))
        return MailSessionResult::refused(QStringLiteral("the source lacks a port, host, login or password"));
    ImapConnection connection(settings.limits, environment);
    FolderState folder;
    if (!openSession(connection, settings) || !openFolder(connection, folderName(settings), false, folder))
        return EndedEarly(connection);

    // One entry per message in the caller's order; an empty text means that nothing speaks against
    // the message so far.
    QList<QString> why(messages.size());
    QList<quint32> candidates;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].uidValidity != folder.uidValidity)
            why[i] = QStringLiteral("the folder \"%1\" was rebuilt on the server since the check (its UIDVALIDITY "
                                    "changed), so its messages can no longer be told apart")
                         .arg(folderName(settings));
        else
            candidates << messages[i].uid;
    }
    QSet<quint32> present;
    if (!presentUids(connection, candidates, present))
        return EndedEarly(connection);
    QString refusal;
    if (!present.isEmpty()) {
        // A copy, because the second search clears present before filling it. Duplicate keys from
        // the caller have already collapsed in the set.
        const QList<quint32> chosen(present.cbegin(), present.cend());
        // act returns a text when it declines to do anything, and that becomes the reason for each
        // message still present. An empty text means either that it ran or that the connection
        // failed, which is why failed() is asked next.
        refusal = act(connection, ImapUidSet(chosen));
        if (connection.failed())
            return EndedEarly(connection);
        // What went is judged by what the folder still holds, not by the OK of the commands. After
        // a refusal the first search stands, because nothing was removed.
        if (refusal.isEmpty() && !presentUids(connection, chosen, present))
            return EndedEarly(connection);
    }
    MailSessionResult result;
    // A message gone already before the session counts as gone: nothing of it is left to remove.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // A reason set earlier wins: a key from another UIDVALIDITY may carry a UID that now
        // belongs to a different message, so its presence says nothing.
        if (why[i].isEmpty() && present.contains(messages[i].uid))
            why[i] = refusal.isEmpty() ? QStringLiteral("the server kept it") : refusal;
        const bool gone = why[i].isEmpty();
        // deleted has one entry per message at the same index as the input, while stayed has
        // entries only for those that remain and names them by UID.
        result.deleted << gone;
        if (!gone)
            result.stayed << QStringLiteral("message UID %1: %2").arg(messages[i].uid).arg(why[i]);
    }
    connection.logout(true);
    // Read after act has run, because act fills it in. It stays empty when none of the messages
    // was present and act was not called.
    if (usedFolder)
        result.folder = *usedFolder;
    return result;
}

} // namespace

MailSessionResult DeleteIMAPMail(const QList<ImapMessageKey>& messages, const ImapSettings& settings,
                                 MailSessionEnvironment environment)
{
    return changeMessages(messages, settings, environment, [](ImapConnection& connection, const QByteArray& set) {
        // Only these UIDs: a plain EXPUNGE would also take what another client marked deleted.
        if (connection.offers("UIDPLUS")) {
            // The flag has to be set first, since UID EXPUNGE removes only those of the given UIDs
            // that are marked \Deleted. The result is not needed here: changeMessages asks the
            // connection whether it failed.
            runAll(connection, {"UID STORE " + set + " +FLAGS.SILENT (\\Deleted)", "UID EXPUNGE " + set},
                   QStringLiteral("the deletion"));
            return QString();
        }
        QString trash;
        // Trash is looked up only when MOVE is offered. An empty folder name can mean a failed
        // lookup or no such folder; failed() separates the two, so a broken connection is not
        // reported as a missing feature.
        if (!connection.offers("MOVE") || !specialUseFolder(connection, "\\Trash", trash) || trash.isEmpty())
            return connection.failed() ? QString()
                                       : QStringLiteral("the server can remove single messages neither by UID EXPUNGE "
                                                        "(UIDPLUS) nor by moving them to a Trash folder");
        QByteArray mailbox;
        if (mailboxArgument(connection, trash, mailbox))
            runAll(connection, {"UID MOVE " + set + ' ' + mailbox}, QStringLiteral("the move to \"%1\"").arg(trash));
        return QString();
    });
}

MailSessionResult MoveIMAPMail(const QList<ImapMessageKey>& messages, const QString& junkFolder,
                               const ImapSettings& settings, MailSessionEnvironment environment)
{
    // Lives here, outside the lambda, so that changeMessages can still read the chosen name
    // through the pointer after the lambda returns.
    QString target;
    return changeMessages(
        messages, settings, environment,
        [&](ImapConnection& connection, const QByteArray& set) {
            // The target is settled in steps, each tried only while the name is still empty: the
            // caller's folder, then the one marked \Junk, then "Junk" below the personal prefix.
            // The lookups return true when they find nothing, so a false there is a connection
            // failure.
            target = junkFolder.trimmed();
            if (target.isEmpty() && !specialUseFolder(connection, "\\Junk", target))
                return QString();
            QString prefix;
            if (target.isEmpty() && !personalPrefix(connection, prefix))
                return QString();
            // With the prefix "INBOX." this gives "INBOX.Junk"; without a prefix it is plain
            // "Junk".
            if (target.isEmpty())
                target = prefix + QStringLiteral("Junk");
            // Case is ignored because INBOX is the same folder however it is written. The test
            // comes before any command that changes something.
            if (target.compare(folderName(settings), Qt::CaseInsensitive) == 0)
                return QStringLiteral("the Junk folder \"%1\" is the folder that is checked").arg(target);
            // Refused before a folder is created or a message copied, so the server is left as it
            // was.
            if (!connection.offers("MOVE") && !connection.offers("UIDPLUS"))
                return QStringLiteral("the server can move single messages neither by MOVE nor by copying and "
                                      "removing only those (UIDPLUS)");
            bool exists = false;
            QByteArray mailbox;
            if (!folderExists(connection, target, exists) || !mailboxArgument(connection, target, mailbox))
                return QString();
            if (!exists
                && !runAll(connection, {"CREATE " + mailbox},
                           QStringLiteral("to create the folder \"%1\"").arg(target)))
                return QString();
            const QString context = QStringLiteral("the move to \"%1\"").arg(target);
            if (connection.offers("MOVE"))
                runAll(connection, {"UID MOVE " + set + ' ' + mailbox}, context);
            else
                runAll(connection,
                       {"UID COPY " + set + ' ' + mailbox, "UID STORE " + set + " +FLAGS.SILENT (\\Deleted)",
                        "UID EXPUNGE " + set},
                       context);
            return QString();
        },
        &target);
}
