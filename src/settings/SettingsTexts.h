/*
 * Holds the wording of the settings screens in one namespace: fixed texts as inline constants, and
 * sentences that carry values as small functions that return the finished text. Some constants
 * still contain markers such as %1, which the code that shows them has to fill. Several functions
 * return fragments meant to be set inside others, so their capitals and punctuation matter.
 */
#pragma once
#include <QString>

// The texts the settings screens show, each kept in one place.
namespace SettingsTexts {

// The "Mailing agents" screen and the POP3 server dialog.
inline const QString AgentNameOutlook = QStringLiteral("MS Outlook");
inline const QString AgentNameExpress = QStringLiteral("Outlook Express");
inline const QString AgentNameUnknown = QStringLiteral("Unknown mail agent");
// The space at the end lets the agent's name, or the text for none, follow directly.
inline const QString OutgoingLabel = QStringLiteral("The mail agent for outgoing messages : ");
inline const QString OutgoingNone = QStringLiteral("n/a");
inline const QString PrimaryLabel = QStringLiteral("The primary mail agent on this computer : ");
inline const QString SourcesColumn = QStringLiteral("Mail agents and POP3 servers");
// The list's second column: what each row stands for; a server row names its server.
inline const QString MeaningColumn = QStringLiteral("What it is");
// A pattern, not a finished text: %1 has to be filled with arg(), or the marker itself would be
// shown.
inline const QString Pop3ServerMeaning = QStringLiteral("POP3 server %1");
// Two markers, server first and folder second. Filling both in one arg() call keeps a percent sign
// in the first value from being taken for the second marker.
inline const QString ImapServerMeaning = QStringLiteral("IMAP server %1, folder %2");
inline const QString TitleAddServer = QStringLiteral("ADD NEW POP3 SERVER");
inline const QString TitleEditServer = QStringLiteral("EDIT POP3 SERVER");

inline const QString NoServerToEdit = QStringLiteral("You have not chosen a POP3 server to edit.");
inline const QString AgentNotEditable = QStringLiteral("You cannot edit mail agents. Only POP3 servers can be edited.");
inline const QString NoServerToDelete = QStringLiteral("You have not chosen a POP3 server to delete.");
inline const QString AgentNotDeletable =
    QStringLiteral("You cannot delete mail agents. Only POP3 servers can be deleted.");
inline const QString ConfirmRemoveServer =
    QStringLiteral("Are you sure you want to remove this POP3 server from the list?");
inline const QString NoOutgoingChosen =
    QStringLiteral("You have not chosen a POP3 server or mail agent to use for outgoing messages.");
inline const QString ServerNotOutgoing =
    QStringLiteral("You cannot use POP3 servers for outgoing messages, only mail agents.");

inline const QString NoServerName = QStringLiteral("You have not entered the name of the POP3 server.");
inline const QString NoServerHost = QStringLiteral("You have not entered the server host.");
inline const QString NoServerPort = QStringLiteral("You have not entered the server port.");
inline const QString NoServerLogin = QStringLiteral("You have not entered the login to access the server.");
inline const QString NoServerPassword = QStringLiteral("You have not entered the password to access the server.");
// Takes the port as text rather than as a number, because the refused entry may not be a number at
// all: "abc" and "70000" are both quoted back as typed.
inline QString badServerPort(const QString& port)
{
    return QStringLiteral("The server port \"%1\" is not a whole number from 1 to 65535.").arg(port);
}

// The certificate authority file on the Mailing agents screen.
inline const QString CaFileLabel = QStringLiteral("Certificate authority file :");
inline const QString CaFileNone = QStringLiteral("none: only the authorities this computer trusts");
inline const QString ChooseCaFile = QStringLiteral("Choose file...");
inline const QString ClearCaFile = QStringLiteral("No file");
// Path and reason go in through one arg() call, so a path that happens to contain "%2" is shown
// unchanged instead of having the reason put into it. The reason is followed by a full stop here
// and should not bring its own.
inline QString badCaFile(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 cannot be used as a certificate authority file: %2.\n\n"
                          "Choose a file that holds at least one certificate in PEM format (text "
                          "that begins with -----BEGIN CERTIFICATE-----).")
        .arg(path, reason);
}

// The local-mail section of the Mailing agents screen.
inline const QString LocalMailTitle = QStringLiteral("Local mail on this computer");
inline const QString MaildirLabel = QStringLiteral("Maildir :");
inline const QString SpoolLabel = QStringLiteral("Mail spool :");
inline const QString SendingLabel = QStringLiteral("Sending :");
inline const QString MaildirHint = QStringLiteral("The Maildir that Outlook Express reads");
inline const QString SpoolHint = QStringLiteral("The mail spool that MS Outlook reads");
inline const QString SendingHint = QStringLiteral("How both mail agents send: the mail program or an SMTP server");
// The state words are lower case and without punctuation, so that they fit between the brackets of
// storeMeaning().
inline const QString StateFound = QStringLiteral("found");
inline const QString StateNotFound = QStringLiteral("not found");
inline const QString StateUnreadable = QStringLiteral("not readable");
inline const QString StateSetUp = QStringLiteral("set up");
inline const QString ChooseLocal = QStringLiteral("Choose...");
inline const QString CreateMaildir = QStringLiteral("Create");
inline const QString MaildirChooserTitle = QStringLiteral("Maildir");
inline const QString SpoolChooserTitle = QStringLiteral("Mail spool");
inline const QString NoSendmail = QStringLiteral("You have not entered the mail program.");
inline QString createMaildirQuestion(const QString& path)
{
    return QStringLiteral("There is no Maildir at %1. Do you want to create it (with its folders cur, new and tmp)?")
        .arg(path);
}
inline QString maildirNotCreated(const QString& path, const QString& reason)
{
    return QStringLiteral("The Maildir %1 could not be created: %2.").arg(path, reason);
}
// Starts in lower case because it is a phrase to follow other words: sendsMeaning() turns it into
// "sends through the mail program P" for a program P.
inline QString sendmailRoute(const QString& program)
{
    return QStringLiteral("the mail program %1").arg(program);
}
inline QString smtpRoute(const QString& host, int port, const QString& encryption, const QString& from)
{
    // Each arg() call fills the lowest markers still open, so the order of the calls decides what
    // lands where: host in %1, port in %2, then encryption and sender together in %3 and %4. Host
    // "mailhost", port 25, encryption "none" and sender "ann" give "the SMTP server mailhost:25
    // (none), sender ann".
    return QStringLiteral("the SMTP server %1:%2 (%3), sender %4").arg(host).arg(port).arg(encryption, from);
}
inline QString notComplete(const QString& problem)
{
    // The problem is joined on rather than passed through arg(), so percent signs in it need no
    // care.
    return QStringLiteral("not complete: ") + problem;
}
// What an agent row stands for, beside its name.
inline QString storeMeaning(const QString& store, const QString& path, const QString& state)
{
    // With the store "Maildir", the path "/home/ann/Maildir" and the state "found" this gives
    // "Maildir /home/ann/Maildir (found)".
    return QStringLiteral("%1 %2 (%3)").arg(store, path, state);
}
inline const QString MaildirWord = QStringLiteral("Maildir");
inline const QString SpoolWord = QStringLiteral("mail spool");
inline QString sendsMeaning(const QString& route)
{
    return QStringLiteral("sends through ") + route;
}

} // namespace SettingsTexts
