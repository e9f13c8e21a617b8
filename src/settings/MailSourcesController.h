#pragma once
#include "mailaccess/MailAgents.h"
#include "records/RPOP3Host.h"
#include "records/RunState.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"
#include "settings/MailSourcesView.h"
#include "settings/SettingsDialogs.h"
#include <functional>

// Which mail agents this computer has; tests script it.
struct MailAgentLookup
{
    std::function<MailAgentSet()> installed; // DetectMailAgents
    std::function<MailAgentKind()> primary;  // GetDefaultMailAgent

    // The real look-ups, the agents found where state's settings say.
    static MailAgentLookup system(const RunState& state);
};

// The first refusal of the POP3 server dialog's fields, in the order the dialog checks them.
FieldRefusal Pop3FieldsRefusal(const Pop3ServerFields& fields);
// Why the sending dialog's OK is refused; empty when the fields can be used.
QString SendingFieldsProblem(const SendingFields& fields);

// The "Mailing agents" screen: the mail sources and the outgoing agent, edited in SourceList and
// SettingsList only, until Complete writes both files or Cancel reads them back. Each method is
// one command of the screen.
class MailSourcesController
{
public:
    MailSourcesController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, Screen& screen,
                          MailSourcesView& view, MailAgentLookup agents);

    void enter();           // actMain_Mailing
    void createList();      // actMailing_CreateList
    void checkSourceList(); // actCheckPOP3List, once at start-up: writes nothing
    void add();             // actMailing_Add
    void edit();            // actMailing_Edit, and a double click on a row
    void remove();          // actMailing_Delete
    void setOutgoing();     // actMailing_Outgoing
    void saveChecked();     // actMailing_SaveChecked
    void complete();        // actMailing_Complete
    void cancel();          // actMailing_Cancel
    void click();           // a click on the list
    void chooseCaFile();    // the file chooser of the certificate authority file
    void clearCaFile();     // no certificate authority file
    // The local-mail section: each changes the settings in memory, then brings the agent rows
    // into line with what is now found, as the start-up check does.
    void chooseMaildir();   // a folder for the Maildir; one that is not there may be created
    void createMaildir();   // the Maildir of the settings, with cur, new and tmp
    void chooseMailSpool(); // a file for the mail spool
    void chooseSending();   // the sending dialog: the sendmail program or an SMTP server

    // The commands that act on the selected row, enabled only while there is one.
    static const QStringList& selectionCommands();

private:
    // SourceIndex names a line; past the end (after Cancel read a shorter list) counts as none.
    bool hasSelection() const;
    bool selectedIsAgent() const;
    bool askServer(const QString& title, RPOP3Host& source, const QString& portText = QString());
    void enableSelectionCommands();
    void showLocalMail();
    void agentsChanged();
    QString rowMeaning(const RPOP3Host& source) const;

    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
    Screen& m_screen;
    MailSourcesView& m_view;
    MailAgentLookup m_agents;
};
