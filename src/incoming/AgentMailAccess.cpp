/*
 * Fetches mail from POP3 and IMAP servers and two local stores, and deletes or moves it there
 * again. Server work goes one way: stored settings become session settings, a mail session runs,
 * and its result is turned into an outcome for the caller. receivePop3 and deletePop3 look up the
 * source's stored protocol first and hand IMAP sources on to receiveImap and deleteImap. Trouble
 * is told in different ways: receiving returns a failed outcome, server deletion throws
 * QuilletError, and moving to Junk gives a reason for each message.
 */
#include "incoming/AgentMailAccess.h"
#include "mailaccess/AgentPaths.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "mailaccess/Pop3Mail.h"

#include "records/QuilletError.h"

AgentMailAccess::AgentMailAccess(const RunState& state, Pop3Progress* progress,
                                 const QList<QSslCertificate>& extraCaCertificates)
    : m_state(state), m_progress(progress), m_extraCaCertificates(extraCaCertificates)
{
}

// Fills settings from the source and the stored security settings. On false the fields may be
// partly filled and error is the text callers show, so no session may be opened with them.
bool AgentMailAccess::sessionSettings(const RPOP3Host& source, Pop3Settings& settings, QString* error) const
{
    settings.host = source.Host;
    settings.port = source.Port;
    settings.login = source.Login;
    settings.password = source.Password;
    const bool usable = Pop3SecurityFromSettings(m_state.SettingsList, source.Id, settings.security, error);
    // The extra certificates are appended once the stored security settings have been read, so
    // they add to whatever certificates are already there. This happens even when the result is
    // false, which does no harm as callers then drop the settings.
    settings.security.caCertificates += m_extraCaCertificates;
    return usable;
}

// The IMAP counterpart of sessionSettings. It also needs the source's stored folder, since a
// session reads, deletes from or moves out of that one folder.
bool AgentMailAccess::imapSettings(const RPOP3Host& source, ImapSettings& settings, QString* error) const
{
    settings.host = source.Host;
    settings.port = source.Port;
    settings.login = source.Login;
    settings.password = source.Password;
    settings.folder = StoredImapFolder(m_state.SettingsList, source.Id);
    const bool usable = Pop3SecurityFromSettings(m_state.SettingsList, source.Id, settings.security, error);
    settings.security.caCertificates += m_extraCaCertificates;
    return usable;
}

namespace {

ReceiveOutcome receiveOutcome(const MailSessionResult& result)
{
    ReceiveOutcome outcome;
    if (result.cancelled())
        outcome = ReceiveOutcome::cancelled();
    else if (!result.done())
        outcome = ReceiveOutcome::failed(result.failure, result.refusal);
    // Set after the outcome is chosen, because the assignments above replace the whole object.
    // Skipped messages are thus reported for cancelled and failed sessions too.
    outcome.skipped = result.skipped;
    return outcome;
}

const QString NotFromThisFolder =
    QStringLiteral("it was not read from this IMAP folder by a check; check messages again");

// The IMAP keys of messages; keyed says, per message, whether it had one.
QList<ImapMessageKey> imapKeys(const QList<Pop3Message>& messages, QList<bool>& keyed)
{
    // keys holds only the messages whose uidl parses, while keyed has one entry per message. The
    // two lists can differ in length, and mergeOutcome needs keyed to line the session's answers
    // up with the messages again.
    QList<ImapMessageKey> keys;
    keyed.clear();
    for (const Pop3Message& message : messages) {
        ImapMessageKey key;
        keyed.append(ImapMessageKey::parse(message.uidl, key));
        if (keyed.last())
            keys.append(key);
    }
    return keys;
}

// Per message asked for, whether the session acted on it, and why each other one stayed, in
// order: the keyless ones with their own reason, the rest as the session said.
void mergeOutcome(const QList<bool>& keyed, const MailSessionResult& result, QList<bool>& done, QStringList& stayed)
{
    done.clear();
    stayed.clear();
    // asked counts the messages that were sent to the session, reason only those of them that
    // stayed. Example: keyed is {true, false, true}, result.deleted is {false, true} and
    // result.stayed is {"busy"}. The first message stays with "busy", the second stays with
    // NotFromThisFolder, and the third reads deleted[1], so done becomes {false, false, true} and
    // stayed has two entries.
    qsizetype asked = 0;
    qsizetype reason = 0;
    for (bool hasKey : keyed) {
        if (!hasKey) {
            done.append(false);
            stayed.append(NotFromThisFolder);
            continue;
        }
        // value() gives false past the end of the list, so a message the session said nothing
        // about counts as not acted on.
        const bool acted = result.done() && result.deleted.value(asked);
        ++asked;
        done.append(acted);
        if (acted)
            continue;
        // A session that did not finish has one failure for all, so that text is repeated for each
        // keyed message.
        if (!result.done())
            stayed.append(result.failure);
        else
            stayed.append(result.stayed.value(reason++, QStringLiteral("the server did not say why")));
    }
}

} // namespace

ReceiveOutcome AgentMailAccess::receiveImap(TMailUnitList& list, const RPOP3Host& source)
{
    ImapSettings settings;
    QString failure;
    if (!imapSettings(source, settings, &failure))
        return ReceiveOutcome::failed(failure);
    // Only entries from this index on are stamped, so mail already in the list keeps its own
    // source. With 3 messages there and 2 new ones, the loop touches indexes 3 and 4. It runs
    // before the result is looked at, so messages added by a session that then failed are stamped
    // as well.
    const qsizetype before = list.size();
    const MailSessionResult result = ReceiveIMAPMail(list, settings, m_progress);
    for (qsizetype i = before; i < list.size(); ++i) {
        list[i].Reserved1 = source.Id;
        if (list[i].Source.isEmpty()) // named by its host, as POP3 mail is
            list[i].Source = source.Host;
    }
    return receiveOutcome(result);
}

ReceiveOutcome AgentMailAccess::receivePop3(TMailUnitList& list, const RPOP3Host& source)
{
    // Tested before the protocol is looked up, so it covers IMAP sources too, and no session
    // starts without a readable password.
    if (!source.PasswordProblem.isEmpty())
        return ReceiveOutcome::failed(QStringLiteral("the password cannot be read: ") + source.PasswordProblem);
    QString problem;
    const std::optional<SourceProtocol> protocol = StoredSourceProtocol(m_state.SettingsList, source.Id, &problem);
    if (!protocol)
        return ReceiveOutcome::failed(problem);
    if (*protocol == SourceProtocol::Imap)
        return receiveImap(list, source);
    Pop3Settings settings;
    QString failure;
    if (!sessionSettings(source, settings, &failure))
        return ReceiveOutcome::failed(failure);
    const qsizetype before = list.size();
    const MailSessionResult result = ReceivePOP3Mail(list, settings, m_progress);
    // Deletion goes back to this account alone, even where another shares its host.
    for (qsizetype i = before; i < list.size(); ++i)
        list[i].Reserved1 = source.Id;
    return receiveOutcome(result);
}

namespace {

// A local store's read: the messages it skipped travel with a read; a store that could not be
// read at all names why (a lock, of which kind) as its failure, when it knows.
template <typename Receive>
ReceiveOutcome receiveLocal(Receive receive, const QString& failure)
{
    QStringList skipped;
    // The one list serves both results: after a failed read its entries are joined as the reason,
    // and the general failure text is used only when it is empty.
    if (!receive(&skipped))
        return ReceiveOutcome::failed(skipped.isEmpty() ? failure : skipped.join(QStringLiteral("; ")));
    ReceiveOutcome outcome = ReceiveOutcome::read();
    outcome.skipped = skipped;
    return outcome;
}

} // namespace

ReceiveOutcome AgentMailAccess::receiveMapi(TMailUnitList& list)
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    return receiveLocal([&](QStringList* skipped) { return ReceiveMapiMail(list, paths, skipped, m_marksSeen); },
                        QStringLiteral("the Maildir %1 could not be opened").arg(paths.maildir));
}

ReceiveOutcome AgentMailAccess::receiveOutlook(TMailUnitList& list)
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    return receiveLocal([&](QStringList* skipped) { return ReceiveOutlookMail(list, paths, skipped); },
                        QStringLiteral("the mail spool %1 could not be read").arg(paths.mailSpool));
}

DeleteOutcome AgentMailAccess::deleteImap(const QList<Pop3Message>& messages, const RPOP3Host& source)
{
    ImapSettings settings;
    QString failure;
    if (!imapSettings(source, settings, &failure))
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, failure));
    QList<bool> keyed;
    const QList<ImapMessageKey> keys = imapKeys(messages, keyed);
    // Stands when no message has a key: no session is opened, the Failed test below does not
    // throw, and each message stays with this reason.
    MailSessionResult result = MailSessionResult::refused(NotFromThisFolder);
    if (!keys.isEmpty())
        result = DeleteIMAPMail(keys, settings);
    if (result.status == MailSessionResult::Status::Failed)
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, result.failure));
    DeleteOutcome outcome;
    mergeOutcome(keyed, result, outcome.deleted, outcome.stayed);
    return outcome;
}

MoveOutcome AgentMailAccess::moveToJunk(const QList<Pop3Message>& messages, const RPOP3Host& source)
{
    MoveOutcome outcome;
    // Gives every message the same reason, keeping both lists as long as messages.
    auto allStay = [&](const QString& why) {
        outcome.moved = QList<bool>(messages.size(), false);
        outcome.stayed = QStringList(messages.size(), why);
        return outcome;
    };
    if (!IsImapSource(m_state.SettingsList, source.Id))
        return allStay(QStringLiteral("it is not on an IMAP server, which alone has a Junk folder to move it to"));
    ImapSettings settings;
    QString failure;
    if (!imapSettings(source, settings, &failure))
        return allStay(failure);
    QList<bool> keyed;
    const QList<ImapMessageKey> keys = imapKeys(messages, keyed);
    MailSessionResult result = MailSessionResult::refused(NotFromThisFolder);
    if (!keys.isEmpty())
        result = MoveIMAPMail(keys, StoredImapJunkFolder(m_state.SettingsList, source.Id), settings);
    // Unlike deleteImap, a failed session does not throw here; mergeOutcome puts its failure text
    // on each keyed message.
    mergeOutcome(keyed, result, outcome.moved, outcome.stayed);
    outcome.folder = result.folder;
    return outcome;
}

DeleteOutcome AgentMailAccess::deletePop3(const QList<Pop3Message>& messages, const RPOP3Host& source)
{
    QString problem;
    const std::optional<SourceProtocol> protocol = StoredSourceProtocol(m_state.SettingsList, source.Id, &problem);
    if (!protocol)
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, problem));
    if (*protocol == SourceProtocol::Imap)
        return deleteImap(messages, source);
    Pop3Settings settings;
    QString failure;
    if (!sessionSettings(source, settings, &failure))
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, failure));
    const MailSessionResult result = DeletePOP3Mail(messages, settings);
    if (result.status == MailSessionResult::Status::Failed)
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, result.failure));
    DeleteOutcome outcome{result.deleted, result.stayed};
    // A refusal is an answer rather than an error, so it is spread over all messages instead of
    // thrown.
    if (!result.done()) { // refused: nothing went
        outcome.deleted = QList<bool>(messages.size(), false);
        outcome.stayed = QStringList(messages.size(), result.failure);
    }
    return outcome;
}

bool AgentMailAccess::deleteMapi(const QStringList& ids)
{
    return DeleteMapiMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}

bool AgentMailAccess::deleteOutlook(const QStringList& ids)
{
    return DeleteOutlookMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}
