// Runs the client's POP3 check, and optionally a deletion, against any server, printing what
// it saw: for trying other servers by hand (scripts/interop).
#include "TryTool.h"
#include "mailaccess/Pop3Mail.h"

#include <QCoreApplication>

// Exit codes: 0 when the check and any deletion were done, 1 when one of them was not, 2 for
// unusable options or a position beyond the check.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Checks one POP3 mailbox as Quillet does, then deletes the messages named by their positions in "
        "that check. The password is read from --password-file or QUILLET_POP3_PASSWORD.");
    parser.addHelpOption();
    const ConnectionOptions connection;
    connection.addTo(parser);
    const QCommandLineOption remove("delete", "Positions (from 1) in the check to delete, e.g. 1,3.", "list");
    const QCommandLineOption wait("wait", "Waits for a line on standard input between the check and the deletion, so "
                                          "the mailbox can be changed in between.");
    parser.addOptions({remove, wait});
    parser.process(app);

    Pop3Settings settings;
    if (!connection.read(parser, "QUILLET_POP3_PASSWORD", settings))
        return 2;
    const std::optional<QList<int>> wanted = positions(parser.value(remove));
    if (!wanted) {
        std::fprintf(stderr, "positions are whole numbers from 1\n");
        return 2;
    }
    // From here on the name hides the function positions() of TryTool.h.
    const QList<int>& positions = *wanted;

    TMailUnitList list;
    const MailSessionResult check = ReceivePOP3Mail(list, settings);
    printResult("check", check);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TMailUnit& unit = list.at(i);
        out() << i + 1 << "\tMessage-ID " << shown(unit.MessageId) << "\tUIDL " << shown(unit.Reserved2) << "\tSubject "
              << shown(unit.Subject) << "\n";
    }
    if (!check.done())
        return 1;
    // Without --delete the run is a check alone, and its success is the program's.
    if (positions.isEmpty())
        return 0;

    // Filled completely before the deletion starts, so one position out of range ends the run with
    // nothing deleted. Each message is handed on by the Message-ID and UIDL seen in the check, not
    // by its position.
    QList<Pop3Message> messages;
    for (int position : positions) {
        if (position > list.size()) {
            out() << "no message " << position << " in the check\n";
            return 2;
        }
        const TMailUnit& unit = list.at(position - 1);
        messages.append({unit.MessageId, unit.Reserved2});
    }
    // The wait comes after the messages are collected, so a mailbox changed meanwhile is met with
    // what the check saw.
    if (parser.isSet(wait)) {
        out() << "waiting: press Enter to delete\n";
        // The stream is buffered: without the flush the prompt could stay unseen while readLine()
        // blocks. At the end of the input readLine() returns at once and the deletion goes on.
        out().flush();
        QTextStream(stdin).readLine();
    }
    const MailSessionResult deletion = DeletePOP3Mail(messages, settings);
    printResult("delete", deletion);
    // messages was filled in the order of positions, so index i means the same message in both.
    for (qsizetype i = 0; i < positions.size(); ++i)
        out() << positions.at(i) << "\t" << (deletion.deleted.value(i) ? "deleted" : "stayed") << "\n";
    for (const QString& why : deletion.stayed)
        out() << "  stayed: " << why << "\n";
    out().flush();
    return deletion.done() ? 0 : 1;
}
