// Runs the client's IMAP check, and optionally a deletion and a move to the junk folder, against
// any server, printing what it saw: for trying other servers by hand (scripts/interop). The
// password comes from a file or the environment, never from the command line, where other users
// of the machine can read it.
#include "mailaccess/ImapMail.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

QTextStream out(stdout);

const char* statusWord(MailSessionResult::Status status)
{
    switch (status) {
    case MailSessionResult::Status::Done:
        return "done";
    case MailSessionResult::Status::Cancelled:
        return "cancelled";
    case MailSessionResult::Status::Failed:
        return "failed";
    case MailSessionResult::Status::Refused:
        return "refused";
    }
    return "?";
}

void printResult(const char* what, const MailSessionResult& result)
{
    out << what << ": " << statusWord(result.status);
    if (!result.failure.isEmpty())
        out << ": " << result.failure;
    out << "\n";
    for (const QString& line : result.skipped)
        out << "  skipped: " << line << "\n";
    for (const QString& error : result.refusal.errors)
        out << "  certificate: " << error << "\n";
}

// Positions from 1, "1,3"; nullopt for anything else.
std::optional<QList<int>> positions(const QString& text)
{
    QList<int> result;
    for (const QString& word : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int position = word.trimmed().toInt(&ok);
        if (!ok || position < 1)
            return std::nullopt;
        result.append(position);
    }
    return result;
}

// The keys of the messages at those positions of the check; false when one is missing.
bool keysAt(const QList<int>& wanted, const TMailUnitList& list, QList<ImapMessageKey>& keys)
{
    for (int position : wanted) {
        ImapMessageKey key;
        if (position > list.size() || !ImapMessageKey::parse(list.at(position - 1).Reserved2, key)) {
            out << "no message " << position << " in the check\n";
            return false;
        }
        keys.append(key);
    }
    return true;
}

void printPerMessage(const QList<int>& wanted, const MailSessionResult& result, const char* done)
{
    for (qsizetype i = 0; i < wanted.size(); ++i)
        out << wanted.at(i) << "\t" << (result.deleted.value(i) ? done : "stayed") << "\n";
    for (const QString& why : result.stayed)
        out << "  stayed: " << why << "\n";
}

QString shown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Checks one IMAP folder as Quillet does, then deletes and moves to the junk folder the messages named by "
        "their positions in that check. The password is read from --password-file or QUILLET_IMAP_PASSWORD.");
    parser.addHelpOption();
    const QCommandLineOption host("host", "Server name or address.", "host", "127.0.0.1");
    const QCommandLineOption port("port", "Server port.", "port");
    const QCommandLineOption user("user", "Login.", "login");
    const QCommandLineOption passwordFile("password-file", "File whose first line is the password.", "file");
    const QCommandLineOption encryption("encryption", "tls, starttls or none (default: the port's).", "word");
    const QCommandLineOption caFile("ca-file", "Certificates to trust beside the system's.", "file");
    const QCommandLineOption folder("folder", "The folder to check.", "name", "INBOX");
    const QCommandLineOption remove("delete", "Positions (from 1) in the check to delete, e.g. 1,3.", "list");
    const QCommandLineOption junk("junk", "Positions (from 1) in the check to move to the junk folder.", "list");
    const QCommandLineOption junkFolder("junk-folder", "The junk folder (default: the server's \\Junk, else Junk).",
                                        "name");
    parser.addOptions({host, port, user, passwordFile, encryption, caFile, folder, remove, junk, junkFolder});
    parser.process(app);

    ImapSettings settings;
    settings.host = parser.value(host);
    settings.port = parser.value(port).toInt();
    settings.login = parser.value(user);
    settings.folder = parser.value(folder);
    if (parser.isSet(passwordFile)) {
        QFile file(parser.value(passwordFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the password file\n");
            return 2;
        }
        settings.password = QString::fromUtf8(file.readLine(4096)).trimmed();
    } else {
        settings.password = qEnvironmentVariable("QUILLET_IMAP_PASSWORD");
    }
    if (parser.isSet(encryption)) {
        settings.security.encryption = MailEncryptionFromWord(parser.value(encryption));
        if (!settings.security.encryption) {
            std::fprintf(stderr, "unknown encryption word (tls, starttls, none)\n");
            return 2;
        }
        settings.security.loopbackMayBePlain = settings.security.encryption != MailEncryption::StartTls;
    }
    if (parser.isSet(caFile)) {
        settings.security.caCertificates = QSslCertificate::fromPath(parser.value(caFile));
        if (settings.security.caCertificates.isEmpty()) {
            std::fprintf(stderr, "no certificate in the CA file\n");
            return 2;
        }
    }
    const std::optional<QList<int>> toDelete = positions(parser.value(remove));
    const std::optional<QList<int>> toJunk = positions(parser.value(junk));
    if (!toDelete || !toJunk) {
        std::fprintf(stderr, "positions are whole numbers from 1\n");
        return 2;
    }

    TMailUnitList list;
    const MailSessionResult check = ReceiveIMAPMail(list, settings);
    printResult("check", check);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TMailUnit& unit = list.at(i);
        out << i + 1 << "\t" << shown(unit.Reserved2) << "\tMessage-ID " << shown(unit.MessageId) << "\tSubject "
            << shown(unit.Subject) << "\n";
    }
    if (!check.done())
        return 1;

    QList<ImapMessageKey> deleteKeys, junkKeys;
    if (!keysAt(*toDelete, list, deleteKeys) || !keysAt(*toJunk, list, junkKeys))
        return 2;
    bool ok = true;
    if (!deleteKeys.isEmpty()) {
        const MailSessionResult deletion = DeleteIMAPMail(deleteKeys, settings);
        printResult("delete", deletion);
        printPerMessage(*toDelete, deletion, "deleted");
        ok = ok && deletion.done();
    }
    if (!junkKeys.isEmpty()) {
        const MailSessionResult move = MoveIMAPMail(junkKeys, parser.value(junkFolder), settings);
        printResult("move to junk", move);
        out << "  folder: " << shown(move.folder) << "\n";
        printPerMessage(*toJunk, move, "moved");
        ok = ok && move.done();
    }
    out.flush();
    return ok ? 0 : 1;
}
