/*
 * Supplies the wording of the incoming-mail commands: constants for fixed texts, and functions
 * where a name, count or reason has to be filled in. Reports on messages that stayed are built in
 * two stages: a stayed... function makes the line for one message, and a notAll... function counts
 * such lines and joins them under one heading. Constants and functions are inline, so several
 * source files can include them without duplicate definitions.
 */
#pragma once
#include <QString>

// The texts the incoming-mail commands show, each kept in one place.
namespace IncomingTexts {

inline const QString NoSources =
    QStringLiteral("You have not defined any mail agents or POP3 servers to receive messages.");
// A check shows this for the two mail programs only; for a server source it opens no loading
// window of its own.
inline const QString CheckingLoading = QStringLiteral("Checking new messages...");
inline const QString DeletingLoading = QStringLiteral("Deleting selected messages...");
inline const QString TransferLoading = QStringLiteral("Transferring messages...");

inline const QString NotChosen = QStringLiteral("You have not chosen a message to view its contents.");
inline const QString NoCurrentBack = QStringLiteral("There is no current message to move back from.");
inline const QString FirstMessage =
    QStringLiteral("This is the first message in the list. You cannot go any further back.");
inline const QString NoCurrentForward = QStringLiteral("There is no current message to move forward from.");
inline const QString LastMessage = QStringLiteral("This is the last message in the list. You cannot go further.");

inline const QString NothingToDelete = QStringLiteral("There are no messages to delete.");
inline const QString NoneSelectedToDelete = QStringLiteral("There are no selected messages to delete.");
inline const QString Deleted = QStringLiteral("The selected messages have been deleted.");
// When a message could not be deleted at its source: its row stays, and the user is told why.
inline QString stayedAt(const QString& subject, const QString& host, const QString& why)
{
    // All three values go in with one arg call, so a "%2" inside a subject stays as written.
    // Chained calls would take it for the next marker.
    return QStringLiteral("\"%1\" on %2: %3").arg(subject, host, why);
}
inline QString stayedNoSource(const QString& subject, const QString& host)
{
    return QStringLiteral("\"%1\" on %2: no single mail source on that server is known for it; check messages again")
        .arg(subject, host);
}
inline QString notAllDeleted(int chosen, const QStringList& stayed)
{
    // The first number is the length of stayed, so the list needs one entry for each message that
    // stayed: 2 entries with chosen 5 give "2 of the 5". Each arg call replaces the lowest marker
    // left, so the joined lines go in last; earlier, a "%2" in a subject could swallow the count.
    return QStringLiteral("%1 of the %2 selected messages could not be deleted and stay in the list:\n%3")
        .arg(stayed.size())
        .arg(chosen)
        .arg(stayed.join(QLatin1Char('\n')));
}
inline QString notAllHeld(int chosen, const QStringList& stayed)
{
    return QStringLiteral("%1 of the %2 selected messages could not be deleted at their source, so they were "
                          "not put on hold and stay in the list:\n%3")
        .arg(stayed.size())
        .arg(chosen)
        .arg(stayed.join(QLatin1Char('\n')));
}
// "Move to Junk folder" of the Likely spam: nothing is deleted, the server keeps every message.
inline const QString MovingLoading = QStringLiteral("Moving messages to the Junk folder...");
inline const QString NothingToMove = QStringLiteral("There are no messages to move.");
inline const QString NoneSelectedToMove = QStringLiteral("There are no selected messages to move.");
inline QString movedToJunk(const QString& folder)
{
    // The folder is named because servers do not all call their Junk folder the same.
    return QStringLiteral("The selected messages have been moved to the folder \"%1\" on their server.").arg(folder);
}
inline QString notAllMoved(int chosen, const QStringList& stayed)
{
    // Filled in the same order as notAllDeleted, with the free text last for the same reason.
    return QStringLiteral(
               "%1 of the %2 selected messages could not be moved to the Junk folder and stay in the list:\n%3")
        .arg(stayed.size())
        .arg(chosen)
        .arg(stayed.join(QLatin1Char('\n')));
}
inline QString stayedNotImap(const QString& subject, const QString& host)
{
    return QStringLiteral("\"%1\" on %2: it does not come from an IMAP server, which alone has a Junk folder to move "
                          "it to")
        .arg(subject, host);
}
// After a check, for a source that moves its Likely spam by itself.
inline QString notMovedAfterCheck(const QString& subject, const QString& why)
{
    // Leaves out the source, because FailureReport puts its name in front of this text.
    return QStringLiteral("\"%1\" was not moved to the Junk folder: %2").arg(subject, why);
}

inline const QString NothingToHold = QStringLiteral("There are no messages to put on hold.");
inline const QString NoneSelectedToHold = QStringLiteral("There are no selected messages to put on hold.");
inline const QString PutOnHold = QStringLiteral("The selected messages have been put on hold.");
// Shown on entering the hold screen with an empty store; deleting from an empty list gives
// NothingToDelete instead.
inline const QString NoMessagesOnHold = QStringLiteral("There are no messages on hold.");

inline QString confirmDelete(int n)
{
    // For mail on hold n is at least 1, since an empty selection is refused before this question.
    return QStringLiteral("You are about to delete the selected %1 items. Do you want to proceed?").arg(n);
}
inline QString confirmHold(int n)
{
    return QStringLiteral("You are about to put on hold the selected %1 items. Do you want to proceed?").arg(n);
}

// The counter texts end in a blank because the number is appended directly, as in "Tagged messages
// : 4".
inline const QString CounterClean = QStringLiteral("Tagged messages : ");
inline const QString CounterListed = QStringLiteral("Permitted messages : ");
inline const QString CounterSpam = QStringLiteral("Likely spam : ");

// Shown once after a check in which some sources could not be read.
inline const QString FailedSourcesIntro = QStringLiteral("Some mail sources could not be read:");

// The offer, after that report, to trust a server's certificate for its source.
inline QString certificateUntrusted(const QString& source)
{
    return QStringLiteral("The certificate of %1 is not trusted, so its mail was not read. "
                          "Do you want to look at the certificate?")
        .arg(source);
}
inline QString certificateChanged(const QString& source)
{
    // Used in place of certificateUntrusted when the refusal is of kind Changed, so the user
    // learns that an earlier trust no longer fits.
    return QStringLiteral("The certificate of %1 has changed since you trusted it, so its mail was not read. "
                          "Do you want to look at the new certificate?")
        .arg(source);
}
inline QString certificateTrusted(const QString& source)
{
    // Asks for a new check because trusting only stores the certificate; the source is not read
    // again by itself.
    return QStringLiteral("The certificate is now trusted for %1. Check messages again to read its mail.").arg(source);
}

} // namespace IncomingTexts
