// The "Mailing agents" screen's commands with scripted dialogs, a recording screen and a fake
// list: the refusals, the start-up check, Add, Edit, Remove, Set as outgoing, Complete, Cancel.
#include "support/RecordingScreen.h"
#include "SettingsFakes.h"
#include "support/ScriptedDialogs.h"
#include "mailaccess/ConnectionSettings.h"
#include "platform/PasswordVault.h"
#include "records/QuilletError.h"
#include "records/RPOP3Host.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "mailaccess/SendRoute.h"
#include "platform/PasswordVault.h"
#include "support/AgentStores.h"
#include "settings/MailSourcesController.h"
#include "settings/ReconcileSources.h"
#include "settings/SettingsTexts.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using namespace SettingsTexts;

namespace {

// Plays the list widget for the controller. The controller pushes rows, labels and paths in
// through the setters, where they land in public fields a test can compare. The other way round, a
// test acts as the user by writing `selected` or a row's `checked` before it calls a command.
class FakeSourcesView : public MailSourcesView
{
public:
    void fill(const QList<SourceRow>& newRows) override
    {
        rows = newRows;
        // A refill drops the highlighted row, so a test that has run a command which redraws the
        // list must set `selected` and call click() again before the next command on a row. The
        // index the controller works with is state.SourceIndex, which this line does not touch.
        selected = -1;
    }
    int rowCount() const override { return int(rows.size()); }
    // The row must lie between 0 and rowCount() - 1; QList::at does not accept an index outside
    // the list.
    bool isChecked(int row) const override { return rows.at(row).checked; }
    int selectedRow() const override { return selected; }
    void setOutgoingText(const QString& text) override { outgoing = text; }
    void setPrimaryText(const QString& text) override { primary = text; }
    // Counts the calls instead of setting a flag, so a test asks for more than zero and does not
    // depend on how often the focus is given.
    void giveFocus() override { ++focused; }
    void setCaFile(const QString& path) override { caFile = path; }
    // The parameter hides the member `rows` here, so the local-mail rows go to `localMail` and the
    // source list stays as it was.
    void setLocalMail(const LocalMailRows& rows) override { localMail = rows; }

    QStringList captions() const
    {
        QStringList out;
        for (const SourceRow& r : rows)
            out += r.caption;
        return out;
    }

    QList<SourceRow> rows;
    int selected = -1;
    QString outgoing, primary, caFile;
    LocalMailRows localMail;
    int focused = 0;
};

// Builds a stored server line with fixed port, login and password. POP3HostToStr writes the
// password in its protected form, so a line from here does not hold "pw" as readable text; tests
// that need a readable password in the line write the fields one by one instead.
QString serverLine(const QString& id, const QString& name, const QString& active = "yes",
                   const QString& host = "pop.example")
{
    RPOP3Host s;
    s.Id = id;
    s.Name = name;
    s.Host = host;
    s.Port = 110;
    s.Login = "me";
    s.Password = "pw";
    s.Active = active;
    return POP3HostToStr(s);
}

// Host, port, login and password keep the defaults of RPOP3Host, since it is the id, such as
// "msoutlook", that marks a row as an agent. The default "0" is the tick value the start-up check
// gives a newly added agent; it shows as unticked, like "no".
QString agentLine(const QString& id, const QString& name, const QString& active = "0")
{
    RPOP3Host s;
    s.Id = id;
    s.Name = name;
    s.Active = active;
    return POP3HostToStr(s);
}

// Lets a test compare single fields instead of the raw line, where the password stands in
// protected form.
RPOP3Host read(const QString& line)
{
    RPOP3Host s;
    StrToPOP3Host(line, s);
    return s;
}

// id/name/active of each line.
QStringList ids(const QStringList& lines)
{
    // The result shows order, names and ticks in one comparison, for example "a/A/yes". Host,
    // port, login and password are left out, so a test that cares about those has to read the line
    // itself.
    QStringList out;
    for (const QString& line : lines) {
        const RPOP3Host s = read(line);
        out += s.Id + "/" + s.Name + "/" + s.Active;
    }
    return out;
}

// What a user would enter in the server dialog. The six values fill the leading fields of the
// struct; encryption, pin removal and the IMAP fields keep their defaults, and a test that needs
// them sets them on the returned value.
Pop3ServerFields typed(const QString& name, const QString& host = "mail.example", const QString& port = "995",
                       bool active = true)
{
    return {name, host, port, "login", "secret", active};
}

// Holds the whole surroundings of the controller: the state, the scripted dialogs, the recording
// screen and the list. The order of the fields matters: `screen` is built from `state`, which must
// exist first, and `controller` comes last, so it is destroyed before the objects it was handed.
struct MailSourcesTest : ::testing::Test
{
    MailSourcesTest()
    {
        // Puts generalset.vdb and pop3.vdb into the temporary folder. The path settings made after
        // it live in SettingsList, so a test that assigns or clears that list loses them too and
        // must not expect texts built from at("Maildir"), at("spool") or at("sendmail").
        state.setFolder(dir.path());
        // The local stores and the mail program of this computer, none of them there yet.
        SetSetting(state.SettingsList, SettingKeys::MaildirPath, at("Maildir"));
        SetSetting(state.SettingsList, SettingKeys::MailSpoolPath, at("spool"));
        SetSetting(state.SettingsList, SettingKeys::SendmailPath, at("sendmail"));
    }
    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // What the agent rows stand for, with the stores not found and sendmail sending.
    QString spoolMeaning() const
    {
        return "mail spool " + at("spool") + " (not found); sends through the mail program " + at("sendmail");
    }
    QString maildirMeaning(const QString& state = "not found", const QString& sends = QString()) const
    {
        return "Maildir " + at("Maildir") + " (" + state + "); sends through "
               + (sends.isEmpty() ? "the mail program " + at("sendmail") : sends);
    }

    MailSourcesController& make()
    {
        // emplace destroys a controller made earlier and builds a new one, so a loop gets a fresh
        // controller for each case while the state, the dialogs and the view carry on with what
        // they hold. Tests clear the recorded dialogs themselves where they count them.
        controller.emplace(state, dialogs, settingsDialogs, screen, view,
                           MailAgentLookup{[this] { return installed; }, [this] { return primary; }});
        return *controller;
    }
    // Opens the screen on these lines with row `row` clicked.
    MailSourcesController& open(const QStringList& sources, int row = -1)
    {
        // The order counts. The list must be in the state before enter() fills the view from it,
        // and the row is selected afterwards because filling resets the selection to -1. click()
        // then carries the selection into state.SourceIndex, which the commands use; with the
        // default -1 nothing is chosen.
        state.SourceList = sources;
        MailSourcesController& c = make();
        c.enter();
        view.selected = row;
        c.click();
        return c;
    }
    QByteArray file(const QString& name) const
    {
        // Opened without the text flag, so the "\r\n" line ends stay visible to the comparison. A
        // missing file gives the same empty result as an empty one; where the difference matters
        // the tests ask QFile::exists.
        QFile f(QDir(dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A new folder for every test, deleted with the fixture, so no file written by one test is
    // found by another.
    QTemporaryDir dir;
    RunState state;
    ScriptedDialogs dialogs;
    ScriptedSettingsDialogs settingsDialogs;
    RecordingScreen screen{state};
    FakeSourcesView view;
    // A set of bits, one for each agent, joined with |. Zero means that no agent is installed.
    MailAgentSet installed = 0;
    MailAgentKind primary = AgentUnknown;
    // Empty until a test builds it, so the state can be prepared first and a test can pass its own
    // screen or look-ups.
    std::optional<MailSourcesController> controller;
};

TEST_F(MailSourcesTest, OpeningShowsTheScreenTheListAndTheLabels)
{
    SetSetting(state.SettingsList, SettingKeys::Outgoing, AgentIdExpress);
    primary = AgentOutlook;
    // With four rows the valid indexes are 0 to 3, so 5 checks that opening the screen copes with
    // an index left over from a longer list.
    state.SourceIndex = 5; // left as it was, past the end
    SetSourceProtocol(state.SettingsList, "b", SourceProtocol::Imap);
    SetImapFolder(state.SettingsList, "b", "Lists");
    open({agentLine("msoutlook", "MS Outlook"), agentLine("msexpress", "Outlook Express", "yes"),
          serverLine("a", "Work"), serverLine("b", "", "no", "pop.b.example")});
    EXPECT_EQ(state.CurrentMode, "mail_servers");
    const auto row = *modeScreen("mail_servers");
    EXPECT_EQ(screen.panels, *row.panels);
    EXPECT_EQ(screen.shownPage, *row.page);
    EXPECT_EQ(screen.modeTitle, "MAIL AGENTS AND POP3 SERVERS");
    EXPECT_TRUE(screen.topBar && screen.bottomBar);
    EXPECT_EQ(screen.menus, QStringList{"menuPOP3"});
    // The picture follows the role: 177 for the outgoing agent, 147 for the other agent, 178 for
    // the servers. The last row has an empty name, so its host serves as the caption, and its
    // Protocol and ImapFolder settings turn the meaning into an IMAP text with the folder.
    EXPECT_EQ(view.rows,
              (QList<SourceRow>{{"MS Outlook", false, 147, spoolMeaning()},
                                {"Outlook Express", true, 177, maildirMeaning()},
                                {"Work", true, 178, "POP3 server pop.example:110"},
                                {"pop.b.example", false, 178, "IMAP server pop.b.example:110, folder Lists"}}));
    EXPECT_EQ(view.outgoing, "The mail agent for outgoing messages : Outlook Express");
    EXPECT_EQ(view.primary, "The primary mail agent on this computer : MS Outlook");
    EXPECT_GT(view.focused, 0);
}

// The outgoing label takes the name of the agent row whose id is stored, and "n/a" when the id is
// empty or belongs to a server. The primary label comes from the look-up alone, which is why the
// second case can show two different agents.
TEST_F(MailSourcesTest, LabelsForEachAgent)
{
    const struct
    {
        const char* outgoingId;
        MailAgentKind primary;
        const char* outgoing;
        const char* primaryText;
    } cases[] = {
        {"", AgentUnknown, "n/a", "Unknown mail agent"},
        {"undefined", AgentExpress, "Unknown mail agent", "Outlook Express"},
        {"msoutlook", AgentOutlook, "MS Outlook", "MS Outlook"},
        {"a", AgentUnknown, "n/a", "Unknown mail agent"}, // a POP3 row gets 177 but no name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outgoingId);
        // Starts the case without keys from the one before; the path settings of the constructor
        // go as well, which is harmless to the labels compared here.
        state.SettingsList.clear();
        SetSetting(state.SettingsList, SettingKeys::Outgoing, c.outgoingId);
        primary = c.primary;
        open(
            {agentLine("undefined", "Unknown mail agent"), agentLine("msoutlook", "MS Outlook"), serverLine("a", "A")});
        EXPECT_EQ(view.outgoing, "The mail agent for outgoing messages : " + QString(c.outgoing));
        EXPECT_EQ(view.primary, "The primary mail agent on this computer : " + QString(c.primaryText));
    }
    // Checks the view as the last case left it: server "a" is stored as outgoing, so its row has
    // the outgoing picture although the label says "n/a".
    EXPECT_EQ(view.rows[2].picture, 177);
}

TEST_F(MailSourcesTest, EachRefusalOfTheCommands)
{
    const QStringList sources = {agentLine("msoutlook", "MS Outlook"), serverLine("a", "A")};
    using Command = void (MailSourcesController::*)();
    // Runs each command through a member pointer with an index it must refuse. The list has two
    // rows, 0 an agent and 1 a server, so -1 means nothing chosen and 2 is the first index past
    // the end. Edit and Remove refuse agents, while Set as outgoing refuses servers.
    const struct
    {
        const char* name;
        Command command;
        int row;
        QString text;
    } cases[] = {
        {"edit, nothing chosen", &MailSourcesController::edit, -1, NoServerToEdit},
        {"edit, past the end", &MailSourcesController::edit, 2, NoServerToEdit},
        {"edit an agent", &MailSourcesController::edit, 0, AgentNotEditable},
        {"remove, nothing chosen", &MailSourcesController::remove, -1, NoServerToDelete},
        {"remove, past the end", &MailSourcesController::remove, 7, NoServerToDelete},
        {"remove an agent", &MailSourcesController::remove, 0, AgentNotDeletable},
        {"outgoing, nothing chosen", &MailSourcesController::setOutgoing, -1, NoOutgoingChosen},
        {"outgoing, past the end", &MailSourcesController::setOutgoing, 2, NoOutgoingChosen},
        {"outgoing a server", &MailSourcesController::setOutgoing, 1, ServerNotOutgoing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        MailSourcesController& controller = open(sources);
        // Written straight into the state, not through the view and click(), so the command itself
        // has to deal with an index such as 2 or 7 that no row has.
        state.SourceIndex = c.row;
        // The stored line of row 1 still says "yes". A command that copied the boxes before
        // refusing would turn it into "no", and the comparison of SourceList with `sources` would
        // fail.
        view.rows[1].checked = false; // a refusal copies no tick
        (controller.*c.command)();
        // An assertion that stops the test, because the next line reads the first entry. Exactly
        // one message may appear: a command that went on after its refusal could show a second
        // one.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0], (Shown{"mistake", "OPERATION RESTRICTED", c.text}));
        EXPECT_EQ(state.SourceList, sources);
        EXPECT_TRUE(settingsDialogs.pop3Titles.isEmpty());
    }
}

TEST_F(MailSourcesTest, TheDialogsFieldsAreCheckedInOrder)
{
    // In the first row four other fields are empty too, yet the name is what gets reported. A
    // blank field counts as missing even if it holds spaces. For the port, 0 and 65536 lie just
    // outside the accepted range and 65535 on its edge, 99999999999 is too large for a 32-bit
    // number, and " 995 " passes because spaces around it are ignored.
    const struct
    {
        Pop3ServerFields fields;
        QString refusal;
        FieldRefusal::Field field;
    } cases[] = {
        {{" ", "", "", "", "", true}, NoServerName, FieldRefusal::Name},
        {{"n", "  ", "110", "l", "p", true}, NoServerHost, FieldRefusal::Host},
        {{"n", "h", " ", "l", "p", true}, NoServerPort, FieldRefusal::Port},
        {{"n", "h", "110", "", "p", true}, NoServerLogin, FieldRefusal::Login},
        {{"n", "h", "110", "l", "", true}, NoServerPassword, FieldRefusal::Password},
        {{"n", "h", "pop", "l", "p", true}, badServerPort("pop"), FieldRefusal::Port},
        {{"n", "h", "0", "l", "p", true}, badServerPort("0"), FieldRefusal::Port},
        {{"n", "h", "65536", "l", "p", true}, badServerPort("65536"), FieldRefusal::Port},
        {{"n", "h", "99999999999", "l", "p", true}, badServerPort("99999999999"), FieldRefusal::Port},
        {{"n", "h", " 995 ", "l", "p", false}, {}, FieldRefusal::None},
        {{"n", "h", "65535", "l", "p", false}, {}, FieldRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.port.toStdString());
        const FieldRefusal r = Pop3FieldsRefusal(c.fields);
        EXPECT_EQ(r.text, c.refusal);
        EXPECT_EQ(r.field, c.field);
    }
    // The table builds its expected port texts with the same function as the code under test, so
    // the wording itself is pinned once here.
    EXPECT_EQ(badServerPort("pop"), "The server port \"pop\" is not a whole number from 1 to 65535.");
}

TEST_F(MailSourcesTest, StartUpCheckAgainstTheInstalledAgents)
{
    // The expected lists show the rules of the check. Installed agents come first, MS Outlook
    // before Outlook Express, then the servers in their old order. A stored agent row keeps its
    // name and tick, a missing one is added with "0", and rows of agents that are not installed
    // go. Of two rows for one agent the first stays: "First/yes" survives and "Second/no" does
    // not.
    const struct
    {
        const char* name;
        QStringList stored;
        MailAgentSet installed;
        QStringList expected;
    } cases[] = {
        {"first start with both agents",
         {},
         MailAgentBit(AgentOutlook) | MailAgentBit(AgentExpress),
         {"msoutlook/MS Outlook/0", "msexpress/Outlook Express/0"}},
        {"Outlook Express installed since",
         {agentLine("msoutlook", "Mine", "yes"), serverLine("a", "A"), serverLine("b", "B", "no")},
         MailAgentBit(AgentOutlook) | MailAgentBit(AgentExpress),
         {"msoutlook/Mine/yes", "msexpress/Outlook Express/0", "a/A/yes", "b/B/no"}},
        {"an msexpress row whose agent is gone",
         {serverLine("a", "A"), agentLine("msexpress", "Gone", "yes")},
         MailAgentBit(AgentOutlook),
         {"msoutlook/MS Outlook/0", "a/A/yes"}},
        {"two rows of one agent, undefined rows dropped",
         {serverLine("p1", "One"), agentLine("msexpress", "First", "yes"), agentLine("undefined", "U", "yes"),
          agentLine("msexpress", "Second", "no"), serverLine("p2", "Two", "no")},
         MailAgentBit(AgentExpress),
         {"msexpress/First/yes", "p1/One/yes", "p2/Two/no"}},
        {"no agents", {agentLine("msoutlook", "O"), serverLine("a", "A")}, 0, {"a/A/yes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.SourceList = c.stored;
        installed = c.installed;
        // Called without enter(), since the check works on state.SourceList alone and needs no
        // open screen.
        make().checkSourceList();
        EXPECT_EQ(ids(state.SourceList), c.expected);
        EXPECT_FALSE(QFile::exists(state.SourceListPath)); // writes nothing
    }
    // On the screen: unticked agent rows with the agent picture, no outgoing agent.
    state.SourceList.clear();
    installed = MailAgentBit(AgentOutlook) | MailAgentBit(AgentExpress);
    make().checkSourceList();
    controller->enter();
    EXPECT_EQ(view.rows, (QList<SourceRow>{{"MS Outlook", false, 147, spoolMeaning()},
                                           {"Outlook Express", false, 147, maildirMeaning()}}));
    EXPECT_EQ(view.outgoing, "The mail agent for outgoing messages : n/a");
}

TEST_F(MailSourcesTest, AddAppendsANewServerAndSelectsIt)
{
    MailSourcesController& c = open({agentLine("msoutlook", "MS Outlook", "yes"), serverLine("a", "A")});
    view.rows[0].checked = false; // copied into the list by Add
    // Spaces around the typed values are cut off before storing, but those inside stay: " pa ss "
    // becomes "pa ss". The port " 995 " is stored as the number 995.
    settingsDialogs.pop3Answers = {
        Pop3ServerFields{"  Home  ", " pop.home.example ", " 995 ", " me@home ", " pa ss ", false}};
    c.add();
    ASSERT_EQ(settingsDialogs.pop3Titles, QStringList{"ADD NEW POP3 SERVER"});
    const Pop3ServerFields shown = settingsDialogs.pop3Shown[0];
    EXPECT_EQ(QStringList({shown.name, shown.host, shown.port, shown.login, shown.password}),
              QStringList({"", "", "110", "", ""}));
    EXPECT_TRUE(shown.active);

    ASSERT_EQ(state.SourceList.size(), 3);
    const RPOP3Host added = read(state.SourceList[2]);
    // The id is generated, so its value cannot be known here. What counts is its length and that
    // it does not read as an agent's id, which would make the new server impossible to edit or
    // remove.
    EXPECT_EQ(added.Id.size(), 10);
    EXPECT_FALSE(added.isAgent());
    EXPECT_EQ(QStringList({added.Name, added.Host, added.Login, added.Password, added.Active}),
              QStringList({"Home", "pop.home.example", "me@home", "pa ss", "no"}));
    EXPECT_EQ(added.Port, 995);
    EXPECT_EQ(read(state.SourceList[0]).Active, "no");
    // The new line is the chosen one: two lines were there, so its index is 2. The selection
    // commands are enabled for it without a click.
    EXPECT_EQ(state.SourceIndex, 2);
    EXPECT_EQ(view.captions(), (QStringList{"MS Outlook", "A", "Home"}));
    EXPECT_EQ(screen.commandEnabled.value("actMailing_Edit"), true);
    EXPECT_FALSE(QFile::exists(state.SourceListPath)); // only Complete writes

    // Cancel in the dialog: nothing added, the ticks stay copied.
    view.rows[1].checked = false;
    // An empty optional is the dialog closed with Cancel. The boxes are copied into the list
    // before the dialog opens, so the cancelled Add still turns the tick of server "a" into "no".
    settingsDialogs.pop3Answers = {std::nullopt};
    c.add();
    EXPECT_EQ(state.SourceList.size(), 3);
    EXPECT_EQ(read(state.SourceList[1]).Active, "no");
    EXPECT_EQ(state.SourceIndex, 2);
}

TEST_F(MailSourcesTest, EditShowsTheChosenServerAndKeepsItsId)
{
    MailSourcesController& c = open({serverLine("idA", "A", "yes", "pop.a"), serverLine("idB", "B", "no", "pop.b")}, 0);
    settingsDialogs.pop3Answers = {typed("A renamed", "pop.a2", "1110", false)};
    c.edit();
    ASSERT_EQ(settingsDialogs.pop3Titles, QStringList{"EDIT POP3 SERVER"});
    const Pop3ServerFields shown = settingsDialogs.pop3Shown[0];
    EXPECT_EQ(QStringList({shown.name, shown.host, shown.port, shown.login, shown.password}),
              QStringList({"A", "pop.a", "110", "me", "pw"}));
    EXPECT_TRUE(shown.active);
    const RPOP3Host edited = read(state.SourceList[0]);
    // The id has to survive an edit, even one that changes the name and host, because settings
    // such as the encryption of a source and the outgoing agent are stored under it.
    EXPECT_EQ(edited.Id, "idA");
    EXPECT_EQ(edited.Name, "A renamed");
    EXPECT_EQ(edited.Port, 1110);
    EXPECT_EQ(edited.Active, "no");
    EXPECT_EQ(read(state.SourceList[1]).Id, "idB");
    EXPECT_EQ(state.SourceIndex, 0);
    EXPECT_EQ(view.captions(), (QStringList{"A renamed", "B"}));

    // Unticked second row shows unticked in the dialog; Cancel keeps the line.
    view.selected = 1;
    c.click();
    // The whole raw line is kept for the comparison, so a cancelled edit that merely wrote the
    // same values again in another form would show up.
    const QString before = state.SourceList[1];
    settingsDialogs.pop3Answers = {std::nullopt};
    c.edit();
    EXPECT_FALSE(settingsDialogs.pop3Shown[1].active);
    EXPECT_EQ(state.SourceList[1], before);
}

// A row whose Port does not read opens with that Port as it stands and everything else read,
// so the user can mend it; the other rows are untouched.
TEST_F(MailSourcesTest, EditOfARowWithABadPortShowsItAndTakesTheMendedOne)
{
    const QString sep(FieldSeparator);
    QString bad = serverLine("idA", "A", "yes", "pop.a");
    // Taking the separators on both sides into the search means that just a field reading exactly
    // "110" is swapped, not those digits inside another field.
    bad.replace(sep + "110" + sep, sep + "x1" + sep);
    const QString other = serverLine("idB", "B", "no", "pop.b");
    MailSourcesController& c = open({bad, other}, 0);
    settingsDialogs.pop3Answers = {typed("A", "pop.a", "1110")};
    c.edit();
    ASSERT_EQ(settingsDialogs.pop3Shown.size(), 1);
    const Pop3ServerFields shown = settingsDialogs.pop3Shown[0];
    // The port travels to the dialog as text, so "x1" can be shown as it was stored. Turning it
    // into a number first would lose what the user has to correct.
    EXPECT_EQ(QStringList({shown.name, shown.host, shown.port, shown.login, shown.password}),
              QStringList({"A", "pop.a", "x1", "me", "pw"}));
    const RPOP3Host edited = read(state.SourceList[0]);
    EXPECT_EQ(edited.Id, "idA");
    EXPECT_EQ(edited.Port, 1110);
    EXPECT_EQ(state.SourceList[1], other);
}

TEST_F(MailSourcesTest, APasswordThatCannotBeReadShowsEmptyAndMustBeEnteredAgain)
{
    // A protected password from another key: it reads as empty.
    QString line = serverLine("idA", "A");
    const SplitFields split = SplitRecordLine(line);
    RecordLineWriter w;
    // Copies the line field by field and swaps the password. The fields count from 0: id, name,
    // host, port, login, password, active, which makes the password number 5.
    for (int i = 0; i < split.fields.size(); ++i)
        w.field(i == 5 ? QStringLiteral("qpw1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA") : split.fields[i]);
    line = w.line();
    MailSourcesController& c = open({line}, 0);

    // Copying the ticks leaves the stored password as it was.
    view.rows[0].checked = false;
    // The password reads as empty here, so a line rebuilt from the read record would store that
    // empty value over the protected one. Copying a tick must therefore change the Active field
    // and leave the password text alone.
    c.saveChecked();
    EXPECT_TRUE(state.SourceList[0].contains("qpw1:AAAAAAAA"));
    EXPECT_EQ(read(state.SourceList[0]).Active, "no");

    // Answers the dialog with the password still empty. The field check refuses it, so the edit
    // ends without storing and the line keeps its old password text.
    Pop3ServerFields noPassword = typed("A");
    noPassword.password.clear();
    settingsDialogs.pop3Answers = {noPassword};
    c.edit();
    EXPECT_EQ(settingsDialogs.pop3Shown[0].password, "");
    EXPECT_EQ(settingsDialogs.pop3Refusals, QStringList{NoServerPassword});
    EXPECT_TRUE(state.SourceList[0].contains("qpw1:AAAAAAAA"));
}

TEST_F(MailSourcesTest, RemoveAsksAndDropsTheLine)
{
    MailSourcesController& c =
        open({agentLine("msexpress", "Outlook Express", "yes"), serverLine("a", "A"), serverLine("b", "B")}, 1);
    view.rows[0].checked = false;
    // Cancel is answered by its name. The question must leave the three lines in place, but the
    // tick copied before it remains changed, as with a cancelled Add.
    dialogs.answers = {"cancel"};
    c.remove();
    EXPECT_EQ(dialogs.shown.last(), (Shown{"question", "CONFIRMATION REQUIRED", ConfirmRemoveServer}));
    EXPECT_EQ(state.SourceList.size(), 3);
    EXPECT_EQ(read(state.SourceList[0]).Active, "no"); // ticks copied before the question

    // The single scripted answer was used up by the first call; with no answer left the question
    // counts as confirmed, so this time the line goes.
    c.remove();
    EXPECT_EQ(ids(state.SourceList), (QStringList{"msexpress/Outlook Express/no", "b/B/yes"}));
    EXPECT_EQ(state.SourceIndex, -1);
    EXPECT_EQ(view.captions(), (QStringList{"Outlook Express", "B"}));
    // The fallback `true` makes a command the controller has not set at all fail the check, so the
    // commands must really have been switched off. Where a test expects them enabled, the fallback
    // is `false` for the same reason.
    for (const QString& command : MailSourcesController::selectionCommands())
        EXPECT_EQ(screen.commandEnabled.value(command, true), false) << command.toStdString();
}

TEST_F(MailSourcesTest, SetAsOutgoingKeepsTheTicksAndChangesOnlyTheSettingsInMemory)
{
    MailSourcesController& c = open({agentLine("msoutlook", "MS Outlook", "yes"), serverLine("a", "A", "yes")}, 0);
    // The box differs from the stored "yes". Set as outgoing redraws the list to move the 177
    // picture, so without copying the boxes first the redraw would bring the tick back.
    view.rows[1].checked = false;
    c.setOutgoing();
    EXPECT_EQ(GetSetting(state.SettingsList, SettingKeys::Outgoing), "msoutlook");
    EXPECT_EQ(view.rows, (QList<SourceRow>{{"MS Outlook", true, 177, spoolMeaning()},
                                           {"A", false, 178, "POP3 server pop.example:110"}}));
    EXPECT_EQ(view.outgoing, "The mail agent for outgoing messages : MS Outlook");
    EXPECT_FALSE(QFile::exists(state.SettingsPath));
}

TEST_F(MailSourcesTest, ClickEnablesTheSelectionCommands)
{
    MailSourcesController& c = open({serverLine("a", "A")});
    for (const QString& command : MailSourcesController::selectionCommands())
        EXPECT_EQ(screen.commandEnabled.value(command, true), false);
    view.selected = 0;
    c.click();
    EXPECT_EQ(state.SourceIndex, 0);
    for (const QString& command : MailSourcesController::selectionCommands())
        EXPECT_EQ(screen.commandEnabled.value(command, false), true);
    // Losing the selection has to reach the state as well: the index returns to -1 and the
    // commands are disabled again, so no command can run on the row chosen before.
    view.selected = -1;
    c.click();
    EXPECT_EQ(state.SourceIndex, -1);
    EXPECT_EQ(screen.commandEnabled.value("actMailing_Outgoing", true), false);
}

TEST_F(MailSourcesTest, CompleteWritesBothFilesAndReturnsHome)
{
    // Replaces the settings together with the path keys of the constructor, so the file written by
    // Complete can be compared in full: the old lines in their order, then the new Outgoing key,
    // each ended by "\r\n".
    state.SettingsList = {"Password=tulip", "IniWidth=700"};
    MailSourcesController& c = open({agentLine("msoutlook", "MS Outlook"), serverLine("a", "A", "no")}, 0);
    view.rows[1].checked = true;
    c.setOutgoing();
    c.complete();
    EXPECT_EQ(state.CurrentMode, "main");
    EXPECT_EQ(screen.menus, QStringList{"menuCP"});
    EXPECT_EQ(file("generalset.vdb"), "Password=tulip\r\nIniWidth=700\r\nOutgoing=msoutlook\r\n");
    QStringList stored;
    LoadStore(state.SourceListPath, stored);
    // Complete copies the boxes before it saves. The agent started as "0" and is written as "no",
    // and the server ticked on the screen is written as "yes".
    EXPECT_EQ(ids(stored), (QStringList{"msoutlook/MS Outlook/no", "a/A/yes"}));
    EXPECT_EQ(read(stored[1]).Password, "pw");
    EXPECT_FALSE(file("pop3.vdb").contains("\x03pw\x03")); // never in the clear
}

TEST_F(MailSourcesTest, CompleteProtectsEveryPasswordStoredInTheClear)
{
    // Rows written by hand or by an older tool: the password field without the protection marker.
    const auto plainLine = [](const QString& id, const QString& password, const QString& active) {
        return RecordLineWriter()
            .field(id)
            .field("Name " + id)
            .field("pop.example")
            .field("110")
            .field("me")
            .field(password)
            .field(active)
            .line();
    };
    // Four kinds of password: readable, empty, already protected, and "qpw", which resembles the
    // beginning of the marker but is not one and so must be protected like any other text.
    const QStringList sources{plainLine("a", "open sesame", "yes"), plainLine("b", "", "no"), serverLine("c", "C"),
                              plainLine("d", "qpw", "yes")};
    MailSourcesController& c = open(sources);
    view.rows[1].checked = true; // only the ticks change; no row is edited
    c.complete();

    QStringList stored;
    LoadStore(state.SourceListPath, stored);
    ASSERT_EQ(stored.size(), 4);
    const QStringList passwords{"open sesame", "", "pw", "qpw"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QString field = SplitRecordLine(stored[row]).fields.value(5);
        // An empty password stays an empty field; a protected empty text would make a source
        // without a password look as if it had one.
        EXPECT_EQ(PasswordVault::isProtected(field), !passwords[row].isEmpty()) << field.toStdString();
        EXPECT_EQ(read(stored[row]).Password, passwords[row]);
    }
    // Compares the stored text, not the password read from it: protecting row "c" a second time or
    // writing it anew would change the text even if it still read as "pw".
    EXPECT_EQ(SplitRecordLine(stored[2]).fields.value(5), SplitRecordLine(sources[2]).fields.value(5))
        << "a protected password is kept as it was";
    EXPECT_EQ(ids(stored), (QStringList{"a/Name a/yes", "b/Name b/yes", "c/C/yes", "d/Name d/yes"}));
    EXPECT_FALSE(file("pop3.vdb").contains("open sesame"));
}

TEST_F(MailSourcesTest, CompleteThatCannotWriteSavesNothingAndStaysOpen)
{
    SaveStore(state.SourceListPath, {serverLine("old", "Old")});
    const QByteArray before = file("pop3.vdb");
    // A folder with the name of the settings file makes writing that file fail without depending
    // on file permissions, which might not stop a user with full rights.
    ASSERT_TRUE(QDir(dir.path()).mkdir("generalset.vdb")); // the settings cannot be written
    MailSourcesController& c = open({serverLine("new", "New")});
    EXPECT_THROW(c.complete(), QuilletError);
    // The two files belong together. If the source list had been replaced before the settings
    // failed, the disk would hold new sources with old settings.
    EXPECT_EQ(file("pop3.vdb"), before);
    EXPECT_EQ(state.CurrentMode, "mail_servers");
    // QDir::Files leaves out the generalset.vdb folder, so the source list is the one name
    // expected; a visible half-written file left behind would appear beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pop3.vdb"});
}

TEST_F(MailSourcesTest, CancelReadsBothFilesBackAndAStaleIndexCountsAsNone)
{
    SaveStore(state.SettingsPath, {"Outgoing=msoutlook"});
    SaveStore(state.SourceListPath, {agentLine("msoutlook", "MS Outlook", "yes")});
    // Brings the memory in line with the file first, so the list after Cancel can be compared with
    // exactly what was saved.
    LoadStore(state.SettingsPath, state.SettingsList);
    MailSourcesController& c = open({agentLine("msoutlook", "MS Outlook", "yes")});
    settingsDialogs.pop3Answers = {typed("New")};
    c.add();
    view.selected = 0;
    c.click();
    c.setOutgoing();
    // Chooses the added server at index 1. Cancel then reads back a single line, whose index is 0,
    // and so leaves the stored index past the end for the checks that follow.
    view.selected = 1;
    c.click();
    c.cancel();
    EXPECT_EQ(state.CurrentMode, "main");
    EXPECT_EQ(state.SettingsList, QStringList{"Outgoing=msoutlook"});
    EXPECT_EQ(ids(state.SourceList), QStringList{"msoutlook/MS Outlook/yes"});
    EXPECT_EQ(state.SourceIndex, 1); // not reset: it points past the end now

    // Entering again with index 1 and one row must disable the commands, and Edit called directly
    // must refuse as if nothing were chosen, not read past the list.
    c.enter();
    EXPECT_EQ(screen.commandEnabled.value("actMailing_Edit", true), false);
    c.edit();
    EXPECT_EQ(dialogs.texts().last(), NoServerToEdit);

    // Without the files, Cancel keeps what is in memory.
    QFile::remove(state.SettingsPath);
    QFile::remove(state.SourceListPath);
    c.add();
    c.cancel();
    EXPECT_EQ(state.SourceList.size(), 1); // the dialog was cancelled: nothing added
    // With no file to read back, Cancel cannot undo the Add: the one line in memory plus the new
    // server make two.
    settingsDialogs.pop3Answers = {typed("Kept")};
    c.enter();
    c.add();
    c.cancel();
    EXPECT_EQ(state.SourceList.size(), 2);
}

} // namespace

// The mailto look-up waits for its program with the event loop turning: the main window's
// commands are held while it runs and released after it.
TEST_F(MailSourcesTest, ThePrimaryAgentIsLookedUpWithTheCommandsHeld)
{
    QStringList log;
    RecordingScreen logged{state, &log};
    // Built here and not with make(), because the test needs another screen and its own look-up.
    // Both write to the same log, so the order of the entries proves that the look-up ran between
    // holding and releasing the commands.
    controller.emplace(state, dialogs, settingsDialogs, logged, view,
                       MailAgentLookup{[this] { return installed; },
                                       [&log] {
                                           log.append(QStringLiteral("mailto look-up"));
                                           return AgentExpress;
                                       }});
    controller->enter();
    EXPECT_EQ(log, (QStringList{"hold commands", "mailto look-up", "release commands"}));
    EXPECT_EQ(view.primary, "The primary mail agent on this computer : Outlook Express");
}

namespace {

QSslCertificate testCertificate(const char* name)
{
    // fromPath gives a list, and value(0) turns an empty one into a null certificate instead of
    // failing. The caller has to check isNull(), or a missing file would make a test compare null
    // with null.
    return QSslCertificate::fromPath(QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/")
                                     + QLatin1String(name))
        .value(0);
}

} // namespace

// The encryption and the trusted certificate of a source: shown from generalset.vdb, stored on
// OK under the source's id, withdrawn on request, and dropped with the source.
TEST_F(MailSourcesTest, SecurityKeysAreShownSavedAndRemovedWithTheSource)
{
    const QSslCertificate pin = testCertificate("home-server.pem");
    ASSERT_FALSE(pin.isNull());
    QStringList base = {"Password=tulip"};
    SetPinnedCertificate(base, "idA", pin);
    // Taking the line as SetPinnedCertificate wrote it spares the test the certificate text; the
    // expected lists below use it as it is.
    const QString pinLine = base.last();
    // An empty `shownEncryption` means that no choice is stored for the source. A key already
    // there changes in its place, while a new one is added at the end. The last case asks to
    // remove a pin that idA does not have, which must leave the pin of idB alone.
    const struct
    {
        const char* name;
        QStringList stored;
        std::optional<MailEncryption> shownEncryption;
        bool shownPin;
        std::optional<MailEncryption> chosen;
        bool removePin;
        QStringList expected;
    } cases[] = {
        {"nothing stored, the dialog's default saved",
         {"Password=tulip"},
         std::nullopt,
         false,
         MailEncryption::StartTls,
         false,
         {"Password=tulip", "Pop3Security.idA=starttls"}},
        {"a stored choice changed",
         {"Password=tulip", "Pop3Security.idA=none"},
         MailEncryption::None,
         false,
         MailEncryption::Tls,
         false,
         {"Password=tulip", "Pop3Security.idA=tls"}},
        {"the pin kept",
         base,
         std::nullopt,
         true,
         MailEncryption::StartTls,
         false,
         {"Password=tulip", pinLine, "Pop3Security.idA=starttls"}},
        {"the pin removed",
         base + QStringList{"Pop3Security.idA=none"},
         MailEncryption::None,
         true,
         MailEncryption::None,
         true,
         {"Password=tulip", "Pop3Security.idA=none"}},
        {"another source's keys untouched",
         {"Pop3Security.idB=none", "Pop3PinnedCert.idB=" + pinLine.section('=', 1)},
         std::nullopt,
         false,
         MailEncryption::Tls,
         true,
         {"Pop3Security.idB=none", "Pop3PinnedCert.idB=" + pinLine.section('=', 1), "Pop3Security.idA=tls"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        state.SettingsList = row.stored;
        // The dialogs gather entries over the loop; clearing them keeps index 0 the dialog of the
        // current case.
        settingsDialogs.pop3Shown.clear();
        MailSourcesController& c = open({serverLine("idA", "A"), serverLine("idB", "B")}, 0);
        Pop3ServerFields answer = typed("A");
        answer.encryption = row.chosen;
        answer.removePin = row.removePin;
        settingsDialogs.pop3Answers = {answer};
        c.edit();
        ASSERT_EQ(settingsDialogs.pop3Shown.size(), 1);
        EXPECT_EQ(settingsDialogs.pop3Shown[0].encryption, row.shownEncryption);
        // Without a pin the dialog must be given a null certificate, which is what the default
        // QSslCertificate is.
        EXPECT_EQ(settingsDialogs.pop3Shown[0].pinned, row.shownPin ? pin : QSslCertificate());
        EXPECT_EQ(state.SettingsList, row.expected);
    }

    // Cancel in the dialog changes no key; Add stores the new source's choice under its new id.
    state.SettingsList = base;
    MailSourcesController& c = open({serverLine("idA", "A")}, 0);
    settingsDialogs.pop3Answers = {std::nullopt};
    c.edit();
    EXPECT_EQ(state.SettingsList, base);
    Pop3ServerFields added = typed("New");
    added.encryption = MailEncryption::Tls;
    settingsDialogs.pop3Answers = {added};
    c.add();
    // The id of an added source is generated, so it is read back from the last line to find the
    // keys stored under it.
    const QString newId = read(state.SourceList.last()).Id;
    EXPECT_EQ(StoredPop3Encryption(state.SettingsList, newId), MailEncryption::Tls);

    // Remove drops the removed source's keys only; Complete writes what is left.
    SetPop3Encryption(state.SettingsList, "idA", MailEncryption::None);
    // Add left the new source chosen, so row 0 has to be selected and clicked before Remove;
    // otherwise the wrong source and its keys would go.
    view.selected = 0;
    c.click();
    c.remove();
    EXPECT_EQ(state.SettingsList, (QStringList{"Password=tulip", "Pop3Security." + newId + "=tls"}));
    c.complete();
    EXPECT_EQ(file("generalset.vdb"), "Password=tulip\r\nPop3Security." + newId.toLatin1() + "=tls\r\n");
}

// The certificate authority file: chosen through the file chooser, refused with the reason
// unless it holds a PEM certificate, shown on the screen, cleared, and written by Complete.
TEST_F(MailSourcesTest, CertificateAuthorityFileIsCheckedBeforeItIsKept)
{
    const QString good = QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/other-server.pem");
    const QString text = QDir(dir.path()).filePath("notes.txt");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // Has the PEM begin and end lines but no usable content, so a check that merely looked for
    // those lines would accept it. The file has to yield a certificate.
    notes.write("-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
    notes.close();
    const QString missing = QDir(dir.path()).filePath("missing.pem");

    state.SettingsList = {"Password=tulip", "CaFile=" + good};
    MailSourcesController& c = open({serverLine("idA", "A")});
    EXPECT_EQ(view.caFile, good);
    // An empty `picked` is the chooser closed without a choice. For the missing file the expected
    // text stops before the reason, which comes from the system and may differ. /dev/zero has no
    // end, so it has to be refused by its kind before anything tries to read it whole.
    const struct
    {
        const char* name;
        QString picked;
        QString refusal; // empty: kept
    } cases[] = {
        {"cancelled", "", ""},
        {"no certificate in it", text, badCaFile(text, "it holds no PEM certificate")},
        {"cannot be read", missing, "The file " + missing + " cannot be used as a certificate authority file: "},
        {"an endless device", "/dev/zero", badCaFile("/dev/zero", "it is not a regular file")},
        {"a PEM certificate", good, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        dialogs.shown.clear();
        c.clearCaFile();
        EXPECT_EQ(view.caFile, "");
        // Set past the controller, so no check is made on this path. It serves as the earlier
        // value that the chooser must be given and that must survive a cancelled or refused
        // choice.
        SetSetting(state.SettingsList, SettingKeys::CaFile, "/was/before.pem");
        settingsDialogs.caFileAnswers = {row.picked};
        c.chooseCaFile();
        EXPECT_EQ(settingsDialogs.caFileShown.last(), "/was/before.pem");
        if (row.refusal.isEmpty()) {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown[0].kind, "mistake");
            EXPECT_TRUE(dialogs.shown[0].text.startsWith(row.refusal)) << dialogs.shown[0].text.toStdString();
            EXPECT_TRUE(dialogs.shown[0].text.contains("PEM format"));
        }
        // The old path stays when the chooser was cancelled or the file refused; just the valid
        // certificate file replaces it.
        const QString kept = row.picked.isEmpty() || !row.refusal.isEmpty() ? "/was/before.pem" : row.picked;
        EXPECT_EQ(GetSetting(state.SettingsList, SettingKeys::CaFile), kept);
    }
    EXPECT_EQ(view.caFile, good);
    c.clearCaFile();
    c.complete();
    // Clearing takes the key out of the settings, so the written file has no "CaFile=" line with
    // an empty value.
    EXPECT_EQ(file("generalset.vdb"), "Password=tulip\r\n");
}

// The local-mail section says where each store is and how mail leaves, in plain words.
TEST_F(MailSourcesTest, LocalMailSectionShowsEachPlaceWithItsState)
{
    // The cases build on one another, since the files and settings of one remain for the next: the
    // last case still finds the unreadable Maildir and spool made by the third. Changing the order
    // would change the expected rows. The flag after the Maildir's state is true just when nothing
    // exists there; a file in its place is "not readable", not missing.
    const struct
    {
        const char* name;
        std::function<void()> make;
        LocalMailRows shown;
    } cases[] = {
        {"nothing there",
         [] {},
         {at("Maildir"), "not found", true, at("spool"), "not found", "the mail program " + at("sendmail"),
          "not found"}},
        {"all there",
         [&] {
             ASSERT_TRUE(makeMaildir(at("Maildir")));
             ASSERT_TRUE(writeFileBytes(at("spool"), ""));
             ASSERT_TRUE(writeFileBytes(at("sendmail"), "#!/bin/sh\n"));
             ASSERT_TRUE(QFile::setPermissions(at("sendmail"), QFile::ReadOwner | QFile::ExeOwner));
         },
         {at("Maildir"), "found", false, at("spool"), "found", "the mail program " + at("sendmail"), "found"}},
        {"a file where the Maildir should be, a folder for the spool",
         [&] {
             QDir(at("Maildir")).removeRecursively();
             QFile::remove(at("spool"));
             ASSERT_TRUE(writeFileBytes(at("Maildir"), ""));
             ASSERT_TRUE(QDir().mkpath(at("spool")));
         },
         {at("Maildir"), "not readable", false, at("spool"), "not readable", "the mail program " + at("sendmail"),
          "found"}},
        {"an SMTP server without its sender",
         [&] {
             // The server has an address but no sender, so the route text ends after "sender " and
             // the state gives the reason it cannot be used yet.
             SetSendsThroughSmtp(state.SettingsList, true);
             StoreSmtpServer(state.SettingsList,
                             {"smtp.example.org", 587, MailEncryption::StartTls, "eva", "pw", "", ""});
         },
         {at("Maildir"), "not readable", false, at("spool"), "not readable",
          "the SMTP server smtp.example.org:587 (STARTTLS), sender ",
          "not complete: No sender address has been entered for the SMTP server."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files and settings must be in place before the screen opens, because the states are
        // looked up then.
        c.make();
        open({});
        EXPECT_EQ(view.localMail, c.shown);
    }
}

// Choosing a Maildir that is not there offers to create it; either way the agent rows follow
// what is now found, keeping the ticks, and only the settings in memory change.
TEST_F(MailSourcesTest, ChoosingOrCreatingTheMaildirBringsTheAgentRowsInLine)
{
    // The look-up works out the agents from the current settings on every call, in place of the
    // fixed `installed`, so a changed path can bring an agent row or take it away.
    controller.emplace(
        state, dialogs, settingsDialogs, screen, view,
        MailAgentLookup{[this] { return DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)); },
                        [this] { return primary; }});
    state.SourceList = {serverLine("a", "A")};
    controller->enter();
    EXPECT_EQ(view.captions(), QStringList{"A"});
    view.rows[0].checked = false;

    const QString chosen = at("mail/new-maildir");
    // One path for each of the two calls, but a single "cancel": the first question is declined
    // and the second, with no answer left, is confirmed.
    settingsDialogs.pathAnswers = {chosen, chosen};
    dialogs.answers = {"cancel"}; // not created the first time
    controller->chooseMaildir();
    EXPECT_EQ(settingsDialogs.pathShown, QStringList{"folder Maildir: " + at("Maildir")});
    EXPECT_EQ(dialogs.texts(), QStringList{createMaildirQuestion(chosen)});
    // The chosen path is kept even though creating the folder was declined, which leaves the
    // section showing "not found" and the missing flag set.
    EXPECT_EQ(GetSetting(state.SettingsList, SettingKeys::MaildirPath), chosen);
    EXPECT_EQ(view.localMail.maildirState, "not found");
    EXPECT_TRUE(view.localMail.maildirMissing);
    EXPECT_EQ(view.captions(), QStringList{"A"});
    EXPECT_EQ(ids(state.SourceList), QStringList{"a/A/no"}) << "the tick was copied first";

    controller->chooseMaildir(); // created this time
    EXPECT_TRUE(MaildirPresent(chosen));
    EXPECT_EQ(view.localMail.maildirState, "found");
    EXPECT_FALSE(view.localMail.maildirMissing);
    // The agent row goes in front, moving the server from row 0 to row 1. The index is therefore
    // reset to -1 further down, as an old one would now point to another row.
    EXPECT_EQ(ids(state.SourceList), (QStringList{"msexpress/Outlook Express/0", "a/A/no"}));
    EXPECT_EQ(view.rows[0].meaning, "Maildir " + chosen + " (found); sends through the mail program " + at("sendmail"));
    EXPECT_EQ(state.SourceIndex, -1);

    // The Create button on the Maildir of the settings.
    SetSetting(state.SettingsList, SettingKeys::MaildirPath, at("other"));
    controller->createMaildir();
    EXPECT_TRUE(MaildirPresent(at("other")));

    settingsDialogs.pathAnswers = {at("spool")};
    ASSERT_TRUE(writeFileBytes(at("spool"), ""));
    controller->chooseMailSpool();
    EXPECT_EQ(settingsDialogs.pathShown.last(), "file Mail spool: " + at("spool"));
    // MS Outlook is new and has "0". Outlook Express had "0" as well, but its empty box was copied
    // before the rows were worked out again, which wrote "no".
    EXPECT_EQ(ids(state.SourceList), (QStringList{"msoutlook/MS Outlook/0", "msexpress/Outlook Express/no", "a/A/no"}))
        << "the boxes on the screen were copied first";
    EXPECT_FALSE(QFile::exists(state.SettingsPath)) << "Complete writes the settings, not the section";
}

// The sending route: a new user without any local store sets up an SMTP server and can then
// choose Outlook Express as the outgoing agent; the password is stored protected, and a file
// written by Complete reads back the same. Back to sendmail, the sending-only row goes again.
TEST_F(MailSourcesTest, ChoosingTheSendingRouteAndTheAgentThatUsesIt)
{
    controller.emplace(
        state, dialogs, settingsDialogs, screen, view,
        MailAgentLookup{[this] { return DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)); },
                        [this] { return primary; }});
    state.SourceList = {serverLine("a", "A")};
    controller->enter();
    const SmtpServer server{"smtp.example.org", 587, MailEncryption::StartTls, "eva", "pa ss*word",
                            "eva@example.org",  ""};
    SmtpServer noSender = server;
    noSender.from.clear();
    // Two answers for two calls. The first has no sender, is refused in the dialog and leaves the
    // settings unchanged; the second is the same server with the sender filled in.
    settingsDialogs.sendingAnswers = {SendingFields{true, at("sendmail"), noSender},
                                      SendingFields{true, at("sendmail"), server}};
    controller->chooseSending(); // refused in the dialog, then given up
    EXPECT_EQ(settingsDialogs.sendingRefusals, QStringList{"No sender address has been entered for the SMTP server."});
    EXPECT_FALSE(SendsThroughSmtp(state.SettingsList));
    EXPECT_EQ(settingsDialogs.sendingShown.value(0), (SendingFields{false, at("sendmail"), SmtpServer()}));

    controller->chooseSending();
    EXPECT_TRUE(SendsThroughSmtp(state.SettingsList));
    EXPECT_EQ(StoredSmtpServer(state.SettingsList), server);
    const QString stored = GetSetting(state.SettingsList, SettingKeys::SmtpPassword);
    EXPECT_TRUE(PasswordVault::isProtected(stored));
    EXPECT_FALSE(stored.contains("pa ss"));
    EXPECT_EQ(view.localMail.sending, "the SMTP server smtp.example.org:587 (STARTTLS), sender eva@example.org");
    EXPECT_EQ(view.localMail.sendingState, "set up");
    // Outlook Express appears although its Maildir is still "not found": an SMTP server that is
    // set up is enough for the row, as it can send without a local store.
    EXPECT_EQ(ids(state.SourceList), (QStringList{"msexpress/Outlook Express/0", "a/A/yes"}));
    EXPECT_EQ(view.rows[0].meaning,
              maildirMeaning("not found", "the SMTP server smtp.example.org:587 (STARTTLS), sender eva@example.org"));

    view.selected = 0;
    controller->click();
    controller->setOutgoing();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(GetSetting(state.SettingsList, SettingKeys::Outgoing), AgentIdExpress);
    controller->complete();
    // Reads the written file into a separate list, so the comparison rests on what is on disk,
    // including the password turned back into its readable form.
    QStringList reread;
    LoadStore(state.SettingsPath, reread);
    EXPECT_EQ(StoredSmtpServer(reread), server);
    EXPECT_EQ(GetSetting(reread, SettingKeys::MaildirPath), at("Maildir")) << "the stored keys stay as they are";

    controller->enter();
    // Sends the same server details along with the route switched back, so the test can tell the
    // two apart: the route key goes while the server's keys stay. With neither a Maildir nor the
    // SMTP route, the Outlook Express row is dropped.
    settingsDialogs.sendingAnswers = {SendingFields{false, at("sendmail"), server}};
    controller->chooseSending();
    EXPECT_FALSE(SendsThroughSmtp(state.SettingsList));
    EXPECT_EQ(GetSetting(state.SettingsList, SettingKeys::SendRoute), QString()) << "no key: sendmail, as before";
    EXPECT_EQ(StoredSmtpServer(state.SettingsList), server) << "kept for a later change back";
    EXPECT_EQ(ids(state.SourceList), QStringList{"a/A/yes"});
}

// An IMAP source: its kind and folders shown, saved beside the source's other keys, cleared when
// it becomes POP3 again and removed with it; folder names that could break a command refused.
TEST_F(MailSourcesTest, ImapKeysAreShownSavedAndRemovedWithTheSource)
{
    // The keys of idB are there from the start to show that edits of idA leave them as they are
    // until idB itself is removed.
    state.SettingsList = {"Password=tulip", "Protocol.idB=imap", "ImapMoveSpam.idB=1"};
    MailSourcesController& c = open({serverLine("idA", "A"), serverLine("idB", "B")}, 0);
    Pop3ServerFields imap = typed("A", "imap.example", "993");
    imap.imap = true;
    imap.folder = " Lists/Work ";
    imap.junkFolder = "Spam";
    imap.moveSpam = true;
    settingsDialogs.pop3Answers = {imap};
    c.edit();
    ASSERT_EQ(settingsDialogs.pop3Shown.size(), 1);
    EXPECT_FALSE(settingsDialogs.pop3Shown[0].imap); // no key: POP3, as older stores have it
    EXPECT_EQ(settingsDialogs.pop3Shown[0].folder, "INBOX");
    // The folder is stored without the spaces around it, and the new keys follow those of idB. The
    // id at the end of each key is what keeps the two sources apart.
    EXPECT_EQ(state.SettingsList,
              (QStringList{"Password=tulip", "Protocol.idB=imap", "ImapMoveSpam.idB=1", "Protocol.idA=imap",
                           "ImapFolder.idA=Lists/Work", "ImapJunkFolder.idA=Spam", "ImapMoveSpam.idA=1"}));

    // Shown as saved; back to POP3 leaves no IMAP key of its own behind.
    Pop3ServerFields pop3 = typed("A");
    settingsDialogs.pop3Answers = {pop3};
    c.edit();
    ASSERT_EQ(settingsDialogs.pop3Shown.size(), 2);
    const Pop3ServerFields& shown = settingsDialogs.pop3Shown[1];
    EXPECT_TRUE(shown.imap);
    EXPECT_EQ(shown.folder, "Lists/Work");
    EXPECT_EQ(shown.junkFolder, "Spam");
    EXPECT_TRUE(shown.moveSpam);
    // An edit back to POP3 must clear the folder, junk folder and move keys as well as the
    // protocol; otherwise they would come back if the source were made IMAP again.
    EXPECT_EQ(state.SettingsList, (QStringList{"Password=tulip", "Protocol.idB=imap", "ImapMoveSpam.idB=1"}));

    view.selected = 1;
    c.click();
    c.remove();
    EXPECT_EQ(state.SettingsList, QStringList{"Password=tulip"});

    Pop3ServerFields bad = imap;
    // IMAP ends a command at a line break, so the first name would be read as the end of one
    // command and the start of another, "A1 DELETE INBOX". The second row puts the break into the
    // junk folder, and the refusal must name that field instead.
    for (const auto& [folder, junk, field] : {std::tuple{"INBOX\r\nA1 DELETE INBOX", "", FieldRefusal::Folder},
                                              std::tuple{"INBOX", "Junk\n", FieldRefusal::JunkFolder}}) {
        bad.folder = folder;
        bad.junkFolder = junk;
        const FieldRefusal refusal = Pop3FieldsRefusal(bad);
        EXPECT_EQ(refusal.field, field);
        // Joining the two names lets one expression serve both rows: the second becomes
        // "INBOXJunk\n", which still contains the line break that is refused.
        EXPECT_EQ(refusal.text, ImapFolderNameProblem(QString::fromUtf8(folder) + QString::fromUtf8(junk)));
        // The same names on a POP3 source pass, which shows that the check depends on the kind of
        // source. The flag is set back afterwards for the next row.
        bad.imap = false; // a POP3 source has no folder to check
        EXPECT_EQ(Pop3FieldsRefusal(bad).field, FieldRefusal::None);
        bad.imap = true;
    }
}
