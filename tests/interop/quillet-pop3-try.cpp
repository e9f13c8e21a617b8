// Runs the client's POP3 check, and optionally a deletion, against any server, printing what
// it saw: for trying other servers by hand (scripts/interop). The password comes from a file or
// the environment, never from the command line, where other users of the machine can read it.
#include "mailaccess/Pop3Mail.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QTextStream>
#include <cstdio>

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
        "Checks one POP3 mailbox as Quillet does, then deletes the messages named by their positions in "
        "that check. The password is read from --password-file or QUILLET_POP3_PASSWORD.");
    parser.addHelpOption();
    const QCommandLineOption host("host", "Server name or address.", "host", "127.0.0.1");
    const QCommandLineOption port("port", "Server port.", "port");
    const QCommandLineOption user("user", "Login.", "login");
    const QCommandLineOption passwordFile("password-file", "File whose first line is the password.", "file");
    const QCommandLineOption encryption("encryption", "tls, starttls or none (default: the port's).", "word");
    const QCommandLineOption caFile("ca-file", "Certificates to trust beside the system's.", "file");
    const QCommandLineOption remove("delete", "Positions (from 1) in the check to delete, e.g. 1,3.", "list");
    const QCommandLineOption wait("wait", "Waits for a line on standard input between the check and the deletion, so "
                                          "the mailbox can be changed in between.");
    parser.addOptions({host, port, user, passwordFile, encryption, caFile, remove, wait});
    parser.process(app);

    Pop3Settings settings;
    settings.host = parser.value(host);
    settings.port = parser.value(port).toInt();
    settings.login = parser.value(user);
    if (parser.isSet(passwordFile)) {
        QFile file(parser.value(passwordFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the password file\n");
            return 2;
        }
        settings.password = QString::fromUtf8(file.readLine(4096)).trimmed();
    } else {
        settings.password = qEnvironmentVariable("QUILLET_POP3_PASSWORD");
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
    QList<int> positions;
    if (parser.isSet(remove)) {
        for (const QString& word : parser.value(remove).split(',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int position = word.trimmed().toInt(&ok);
            if (!ok || position < 1) {
                std::fprintf(stderr, "positions are whole numbers from 1\n");
                return 2;
            }
            positions.append(position);
        }
    }

    TMailUnitList list;
    const MailSessionResult check = ReceivePOP3Mail(list, settings);
    printResult("check", check);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TMailUnit& unit = list.at(i);
        out << i + 1 << "\tMessage-ID " << shown(unit.MessageId) << "\tUIDL " << shown(unit.Reserved2) << "\tSubject "
            << shown(unit.Subject) << "\n";
    }
    if (!check.done())
        return 1;
    if (positions.isEmpty())
        return 0;

    QList<Pop3Message> messages;
    for (int position : positions) {
        if (position > list.size()) {
            out << "no message " << position << " in the check\n";
            return 2;
        }
        const TMailUnit& unit = list.at(position - 1);
        messages.append({unit.MessageId, unit.Reserved2});
    }
    if (parser.isSet(wait)) {
        out << "waiting: press Enter to delete\n";
        out.flush();
        QTextStream(stdin).readLine();
    }
    const MailSessionResult deletion = DeletePOP3Mail(messages, settings);
    printResult("delete", deletion);
    for (qsizetype i = 0; i < positions.size(); ++i)
        out << positions.at(i) << "\t" << (deletion.deleted.value(i) ? "deleted" : "stayed") << "\n";
    for (const QString& why : deletion.stayed)
        out << "  stayed: " << why << "\n";
    out.flush();
    return deletion.done() ? 0 : 1;
}
