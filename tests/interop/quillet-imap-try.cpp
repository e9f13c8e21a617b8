// Runs the client's IMAP check, and optionally a deletion and a move to the junk folder, against
// any server, printing what it saw: for trying other servers by hand (scripts/interop).
#include "TryTool.h"
#include "mailaccess/ImapMail.h"

#include <QCoreApplication>

namespace {

// The keys of the messages at those positions of the check; false when one is missing.
bool keysAt(const QList<int>& wanted, const TMailUnitList& list, QList<ImapMessageKey>& keys)
{
    // Keys are appended in the order of wanted, repeats included, so entry i of keys belongs to
    // entry i of wanted.
    for (int position : wanted) {
        ImapMessageKey key;
        // The size test has to come first, since list.at() may not be called past the end.
        // positions() has already refused anything below 1, so position 3 reads index 2. A message
        // whose Reserved2 does not parse as a key is reported like a missing one.
        if (position > list.size() || !ImapMessageKey::parse(list.at(position - 1).Reserved2, key)) {
            out() << "no message " << position << " in the check\n";
            return false;
        }
        keys.append(key);
    }
    return true;
}

// Pairs result.deleted with wanted by index, which holds because keysAt built the keys in that
// order. An index the result does not cover reads as false and is printed as "stayed".
void printPerMessage(const QList<int>& wanted, const MailSessionResult& result, const char* done)
{
    for (qsizetype i = 0; i < wanted.size(); ++i)
        out() << wanted.at(i) << "\t" << (result.deleted.value(i) ? done : "stayed") << "\n";
    for (const QString& why : result.stayed)
        out() << "  stayed: " << why << "\n";
}

} // namespace

// Exit codes: 0 when every session run was done, 1 when one was not, 2 for unusable options or a
// position without a usable message.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Checks one IMAP folder as Quillet does, then deletes and moves to the junk folder the messages named by "
        "their positions in that check. The password is read from --password-file or QUILLET_IMAP_PASSWORD.");
    parser.addHelpOption();
    const ConnectionOptions connection;
    connection.addTo(parser);
    const QCommandLineOption folder("folder", "The folder to check.", "name", "INBOX");
    const QCommandLineOption remove("delete", "Positions (from 1) in the check to delete, e.g. 1,3.", "list");
    const QCommandLineOption junk("junk", "Positions (from 1) in the check to move to the junk folder.", "list");
    const QCommandLineOption junkFolder("junk-folder", "The junk folder (default: the server's \\Junk, else Junk).",
                                        "name");
    parser.addOptions({folder, remove, junk, junkFolder});
    parser.process(app);

    ImapSettings settings;
    if (!connection.read(parser, "QUILLET_IMAP_PASSWORD", settings))
        return 2;
    settings.folder = parser.value(folder);
    // An option left out gives an empty text, which positions() reads as an empty list and not as
    // nullopt, so nothing is deleted or moved.
    const std::optional<QList<int>> toDelete = positions(parser.value(remove));
    const std::optional<QList<int>> toJunk = positions(parser.value(junk));
    if (!toDelete || !toJunk) {
        std::fprintf(stderr, "positions are whole numbers from 1\n");
        return 2;
    }

    TMailUnitList list;
    const MailSessionResult check = ReceiveIMAPMail(list, settings);
    printResult("check", check);
    // Printed before the status is tested, so whatever a failed check did put in the list is still
    // seen.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TMailUnit& unit = list.at(i);
        out() << i + 1 << "\t" << shown(unit.Reserved2) << "\tMessage-ID " << shown(unit.MessageId) << "\tSubject "
              << shown(unit.Subject) << "\n";
    }
    if (!check.done())
        return 1;

    // Both lists are resolved before either session starts: a wrong --junk position ends the run
    // before --delete has removed anything.
    QList<ImapMessageKey> deleteKeys, junkKeys;
    if (!keysAt(*toDelete, list, deleteKeys) || !keysAt(*toJunk, list, junkKeys))
        return 2;
    // A deletion that fails does not hold back the move; ok only carries the failure to the exit
    // code.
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
        out() << "  folder: " << shown(move.folder) << "\n";
        printPerMessage(*toJunk, move, "moved");
        ok = ok && move.done();
    }
    out().flush();
    return ok ? 0 : 1;
}
