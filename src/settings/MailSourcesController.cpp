/*
 * Runs the screen on which mail sources, local mail paths and the sending route are set up. Edits
 * go into SourceList and SettingsList of the shared RunState; complete() saves both and cancel()
 * reads them back from their files. Row n on the screen stands for line n of SourceList, and
 * SourceIndex carries the selection from click() to the commands. The ticks live in the view until
 * saveChecked() copies them into the lines, so an editing command calls it before createList()
 * fills the view again.
 */
#include "settings/MailSourcesController.h"

#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/SendRoute.h"
#include "platform/PasswordVault.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "screens/ScreenModes.h"
#include "settings/ReconcileSources.h"
#include "settings/SettingsTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace SettingsTexts;

namespace {

const QString Yes = QStringLiteral("yes");
const QString No = QStringLiteral("no");

QString agentName(const QString& id)
{
    if (id == AgentIdOutlook)
        return AgentNameOutlook;
    if (id == AgentIdExpress)
        return AgentNameExpress;
    return AgentNameUnknown;
}

QString primaryAgentName(MailAgentKind kind)
{
    switch (kind) {
    case AgentExpress:
        return AgentNameExpress;
    case AgentOutlook:
        return AgentNameOutlook;
    default:
        return AgentNameUnknown;
    }
}

// line with its active flag set and its password protected, every other field kept as stored
// (a protected password that cannot be opened here is not lost; one stored in the clear, by hand
// or by an older program, is protected now). A line that is no record stays as it is.
QString withActiveFlag(const QString& line, const QString& flag)
{
    // Counted from 0, field 5 is the password and field 6 the active flag. The loop runs over
    // every field found, so a line with more than seven keeps its tail.
    const SplitFields split = SplitRecordLine(line);
    if (!split.complete || split.fields.size() < 7)
        return line;
    RecordLineWriter writer(line.size() + 4);
    for (qsizetype i = 0; i < split.fields.size(); ++i) {
        const QString& field = split.fields[i];
        if (i == 5 && !PasswordVault::isProtected(field))
            writer.field(PasswordVault::protect(field));
        else
            writer.field(i == 6 ? flag : field);
    }
    return writer.line();
}

Pop3ServerFields fieldsOf(const RPOP3Host& source, const QStringList& settings)
{
    // The values are matched by position, so their order must follow the members of
    // Pop3ServerFields. Encryption, pinned certificate and the IMAP values are not part of the
    // source's line; they are looked up in the settings by its Id.
    return {source.Name,
            source.Host,
            QString::number(source.Port),
            source.Login,
            source.Password,
            source.Active == Yes,
            StoredPop3Encryption(settings, source.Id),
            PinnedCertificate(settings, source.Id),
            false,
            IsImapSource(settings, source.Id),
            StoredImapFolder(settings, source.Id),
            StoredImapJunkFolder(settings, source.Id),
            StoredImapMoveSpam(settings, source.Id)};
}

QString maildirState(const QString& path)
{
    // Something that exists at the path but doesn't pass as a maildir counts as unreadable; only a
    // path with nothing there is "not found".
    if (MaildirPresent(path))
        return StateFound;
    return QFileInfo::exists(path) ? StateUnreadable : StateNotFound;
}

QString spoolState(const QString& path)
{
    if (MailSpoolPresent(path))
        return StateFound;
    return QFileInfo::exists(path) ? StateUnreadable : StateNotFound;
}

QString sendmailState(const QString& program)
{
    const QFileInfo info(program);
    if (!info.exists())
        return StateNotFound;
    // A folder, or a file that may not be executed, exists but is reported as unreadable.
    return info.isFile() && info.isExecutable() ? StateFound : StateUnreadable;
}

// The route the settings name, in words, and its state.
QPair<QString, QString> sendingWords(const QStringList& settings)
{
    if (!SendsThroughSmtp(settings)) {
        const QString program = AgentPaths::fromSettings(settings).sendmail;
        return {sendmailRoute(program), sendmailState(program)};
    }
    // For SMTP the state comes from the stored fields: no problem means set up, otherwise the
    // problem's own words become part of the state.
    const SmtpServer server = StoredSmtpServer(settings);
    const QString problem = SmtpServerProblem(server);
    return {smtpRoute(server.host, server.port, SmtpEncryptionCaption(server.encryption), server.from),
            problem.isEmpty() ? StateSetUp : notComplete(problem)};
}

bool makeMaildir(const QString& path, QString* reason)
{
    for (const char* sub : {"cur", "new", "tmp"}) {
        const QString folder = QDir(path).filePath(QLatin1String(sub));
        // mkpath() also makes missing parents and succeeds for a folder that is already there, so
        // a maildir lacking only "tmp" is completed. If a later folder fails, the ones made before
        // it stay. reason must not be null; it is written only on failure.
        if (!QDir().mkpath(folder)) {
            *reason = QStringLiteral("the folder %1 cannot be made").arg(folder);
            return false;
        }
    }
    // Mail is the user's own.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace

QString SendingFieldsProblem(const SendingFields& fields)
{
    // Only the chosen route is checked, so the fields of the other one may stay incomplete. An
    // empty result means the fields are accepted.
    if (fields.smtp)
        return SmtpServerProblem(fields.server);
    return fields.sendmail.trimmed().isEmpty() ? NoSendmail : QString();
}

MailAgentLookup MailAgentLookup::system(const RunState& state)
{
    // state is captured by reference and must outlive the look-up. The paths are read from the
    // settings at each call, so a maildir or spool chosen a moment ago already counts.
    return {[&state] { return DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)); },
            [] { return GetDefaultMailAgent(); }};
}

FieldRefusal Pop3FieldsRefusal(const Pop3ServerFields& fields)
{
    // The order of this table decides which empty field is reported first. Its members are
    // references, so it may not outlive fields.
    const struct
    {
        const QString& value;
        const QString& text;
        FieldRefusal::Field field;
    } required[] = {
        {fields.name, NoServerName, FieldRefusal::Name},
        {fields.host, NoServerHost, FieldRefusal::Host},
        {fields.port, NoServerPort, FieldRefusal::Port},
        {fields.login, NoServerLogin, FieldRefusal::Login},
        {fields.password, NoServerPassword, FieldRefusal::Password},
    };
    for (const auto& r : required)
        if (r.value.trimmed().isEmpty())
            return {r.text, r.field};
    // Blank ports were refused above, so this catches text that is no decimal number or is out of
    // range: "0" and "65536" fail, while "0995" reads as 995.
    bool ok = false;
    const int port = fields.port.trimmed().toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return {badServerPort(fields.port.trimmed()), FieldRefusal::Port};
    // A default FieldRefusal, with its empty text, means that nothing is refused. Folder names
    // matter only over IMAP, so a POP3 source isn't held up by what its folder fields contain.
    if (!fields.imap)
        return {};
    for (const auto& [folder, field] :
         {std::pair{fields.folder, FieldRefusal::Folder}, std::pair{fields.junkFolder, FieldRefusal::JunkFolder}})
        if (const QString problem = ImapFolderNameProblem(folder); !problem.isEmpty())
            return {problem, field};
    return {};
}

MailSourcesController::MailSourcesController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs,
                                             Screen& screen, MailSourcesView& view, MailAgentLookup agents)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs), m_screen(screen), m_view(view),
      m_agents(std::move(agents))
{
}

const QStringList& MailSourcesController::selectionCommands()
{
    // These commands work on the selected row and are enabled and disabled together by
    // enableSelectionCommands().
    static const QStringList names = {QStringLiteral("actMailing_Edit"), QStringLiteral("actMailing_Delete"),
                                      QStringLiteral("actMailing_Outgoing")};
    return names;
}

void MailSourcesController::enter()
{
    m_screen.enterMode(Mode::MailServers);
    createList();
}

// Fills the view anew from SourceList and SettingsList. Ticks not yet taken over by saveChecked()
// are overwritten by the stored flags.
void MailSourcesController::createList()
{
    QList<SourceRow> rows;
    QString outgoing = OutgoingNone;
    const QString outgoingId = GetSetting(m_state.SettingsList, SettingKeys::Outgoing);
    RPOP3Host source;
    for (const QString& line : m_state.SourceList) {
        ReadPOP3Host(line, source); // a damaged row is listed too, so that it can be removed
        SourceRow row{source.Name.isEmpty() ? source.Host : source.Name, source.Active == Yes,
                      source.isAgent() ? Picture::Agent : Picture::Pop3Server, rowMeaning(source)};
        // The test for an empty id keeps an unset outgoing agent from matching a row whose own Id
        // is empty. If no agent's row matches, the label keeps the text for "none".
        if (!outgoingId.isEmpty() && source.Id == outgoingId) {
            row.picture = Picture::OutgoingAgent;
            if (source.isAgent())
                outgoing = agentName(source.Id);
        }
        rows.append(row);
    }
    m_view.fill(rows);
    m_view.setOutgoingText(OutgoingLabel + outgoing);
    // The block ends the hold as soon as the look-up returns, and also when it throws. The rows
    // are filled before it, so the list is already up to date while the program waits.
    MailAgentKind primary = AgentUnknown;
    {
        CommandHold hold(m_screen); // the mailto look-up waits for its program with the loop turning
        primary = m_agents.primary();
    }
    m_view.setPrimaryText(PrimaryLabel + primaryAgentName(primary));
    m_view.setCaFile(GetSetting(m_state.SettingsList, SettingKeys::CaFile));
    showLocalMail();
    // Follows SourceIndex, not the view's own selection, so a caller that moves or clears the
    // index must do so before createList().
    enableSelectionCommands();
    m_view.giveFocus();
}

void MailSourcesController::checkSourceList()
{
    // Changes the list in memory without redrawing it; agentsChanged() does the same for an open
    // screen, where ticks have to be kept and rows redrawn.
    ReconcileSources(m_state.SourceList, m_agents.installed());
}

void MailSourcesController::add()
{
    saveChecked();
    RPOP3Host source;
    ClearPOP3Host(source);
    // The Id is made before the dialog opens because askServer() files the encryption, certificate
    // and IMAP settings under it.
    source.Id = MakeSourceId();
    source.Active = Yes;
    if (!askServer(TitleAddServer, source))
        return;
    m_state.SourceList.append(POP3HostToStr(source));
    // Selects the new row: with 3 lines after the append, the index is 2.
    m_state.SourceIndex = int(m_state.SourceList.size()) - 1;
    createList();
}

void MailSourcesController::edit()
{
    // This check has to come before selectedIsAgent(), which reads the line at SourceIndex and
    // needs a valid index. remove() and setOutgoing() keep the same order.
    if (!hasSelection())
        return m_dialogs.refuse(NoServerToEdit);
    if (selectedIsAgent())
        return m_dialogs.refuse(AgentNotEditable);
    saveChecked();
    RPOP3Host source;
    // Fetched after saveChecked(), which may have rewritten this very line.
    const QString line = m_state.SourceList.at(m_state.SourceIndex);
    // A Port that does not read is shown as it stands, for the dialog to name and the user to mend.
    const QString portText = ReadPOP3Host(line, source) ? QString() : SplitRecordLine(line).fields.value(3);
    if (!askServer(TitleEditServer, source, portText))
        return;
    m_state.SourceList[m_state.SourceIndex] = POP3HostToStr(source);
    createList();
}

void MailSourcesController::remove()
{
    if (!hasSelection())
        return m_dialogs.refuse(NoServerToDelete);
    if (selectedIsAgent())
        return m_dialogs.refuse(AgentNotDeletable);
    saveChecked();
    if (!m_dialogs.confirm(ConfirmRemoveServer))
        return;
    // The Id has to be read while the line is still there; it is the key to the settings that go
    // with the source.
    RPOP3Host source;
    ReadPOP3Host(m_state.SourceList.at(m_state.SourceIndex), source);
    RemoveSourceSettings(m_state.SettingsList, source.Id);
    m_state.SourceList.removeAt(m_state.SourceIndex);
    // Otherwise the next row would slide into the old index, and a second Delete would hit a
    // server the user never selected.
    m_state.SourceIndex = -1;
    createList();
}

void MailSourcesController::setOutgoing()
{
    if (!hasSelection())
        return m_dialogs.refuse(NoOutgoingChosen);
    if (!selectedIsAgent())
        return m_dialogs.refuse(ServerNotOutgoing);
    saveChecked();
    RPOP3Host source;
    ReadPOP3Host(m_state.SourceList.at(m_state.SourceIndex), source); // an agent's row: only its Id counts
    // This Id is what ContactMessageController later reads as the agent to send through.
    SetSetting(m_state.SettingsList, SettingKeys::Outgoing, source.Id);
    createList();
}

void MailSourcesController::saveChecked()
{
    // The view may hold fewer rows than the list has lines: with 3 lines and 2 rows the third line
    // keeps its stored flag.
    const int rows = m_view.rowCount();
    for (int n = 0; n < m_state.SourceList.size() && n < rows; ++n)
        m_state.SourceList[n] = withActiveFlag(m_state.SourceList[n], m_view.isChecked(n) ? Yes : No);
}

void MailSourcesController::complete()
{
    // Takes over the ticks first, or the files would be written with the old active flags.
    saveChecked();
    // Both files or neither: on failure the error ends the command and the screen stays open.
    SaveStores({{m_state.SettingsPath, m_state.SettingsList}, {m_state.SourceListPath, m_state.SourceList}});
    m_screen.enterMode(Mode::Main);
}

void MailSourcesController::cancel()
{
    // An unreadable file makes LoadStore() throw before enterMode() is reached, so the screen
    // stays in its present mode.
    if (QFile::exists(m_state.SettingsPath))
        LoadStore(m_state.SettingsPath, m_state.SettingsList);
    if (QFile::exists(m_state.SourceListPath))
        LoadStore(m_state.SourceListPath, m_state.SourceList);
    m_screen.enterMode(Mode::Main);
}

void MailSourcesController::chooseCaFile()
{
    const QString path = m_settingsDialogs.chooseCaFile(GetSetting(m_state.SettingsList, SettingKeys::CaFile));
    if (path.isEmpty())
        return;
    QString problem;
    // The file must yield at least one certificate before its path is stored; a refused one leaves
    // the earlier choice in place.
    if (CaFileCertificates(path, &problem).isEmpty())
        return m_dialogs.refuse(badCaFile(path, problem));
    SetSetting(m_state.SettingsList, SettingKeys::CaFile, path);
    // Only this one text changes, so the list isn't filled again and the ticks in the view stay as
    // they are.
    m_view.setCaFile(path);
}

void MailSourcesController::clearCaFile()
{
    SetSetting(m_state.SettingsList, SettingKeys::CaFile, QString());
    m_view.setCaFile(QString());
}

QString MailSourcesController::rowMeaning(const RPOP3Host& source) const
{
    // A server row says which server and, over IMAP, which folder: in the list, an IMAP source
    // cannot otherwise be told from a POP3 one.
    if (!source.isAgent()) {
        const QString server = QStringLiteral("%1:%2").arg(source.Host).arg(source.Port);
        if (IsImapSource(m_state.SettingsList, source.Id))
            return ImapServerMeaning.arg(server, StoredImapFolder(m_state.SettingsList, source.Id));
        return Pop3ServerMeaning.arg(server);
    }
    const QString& id = source.Id;
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    // Both agents send by the same route, so the words are made once. Only the route is used here;
    // its state is shown by showLocalMail().
    const QString sends = sendsMeaning(sendingWords(m_state.SettingsList).first);
    if (id == AgentIdExpress)
        return storeMeaning(MaildirWord, paths.maildir, maildirState(paths.maildir)) + QStringLiteral("; ") + sends;
    if (id == AgentIdOutlook)
        return storeMeaning(SpoolWord, paths.mailSpool, spoolState(paths.mailSpool)) + QStringLiteral("; ") + sends;
    // An agent with any other id gets an empty meaning.
    return {};
}

void MailSourcesController::showLocalMail()
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    const auto [sending, sendingState] = sendingWords(m_state.SettingsList);
    // The third value is true only when nothing at all exists at the maildir path; a file or an
    // incomplete folder there makes it false.
    m_view.setLocalMail({paths.maildir, maildirState(paths.maildir), !QFileInfo::exists(paths.maildir), paths.mailSpool,
                         spoolState(paths.mailSpool), sending, sendingState});
}

void MailSourcesController::agentsChanged()
{
    // The ticks are matched to lines by row number, so they must be saved while view and list
    // still agree, before ReconcileSources() can change the list.
    saveChecked();
    ReconcileSources(m_state.SourceList, m_agents.installed());
    m_state.SourceIndex = -1; // the rows may have moved
    createList();
}

void MailSourcesController::chooseMaildir()
{
    const QString current = AgentPaths::fromSettings(m_state.SettingsList).maildir;
    const QString path = m_settingsDialogs.chooseLocalPath(MaildirChooserTitle, current, true);
    if (path.isEmpty())
        return;
    // Stored before the question is asked because createMaildir() takes the path from the
    // settings. If the user declines, the path stays chosen and is shown as not found.
    SetSetting(m_state.SettingsList, SettingKeys::MaildirPath, path);
    if (!QFileInfo::exists(path) && m_dialogs.confirm(createMaildirQuestion(path)))
        return createMaildir();
    agentsChanged();
}

void MailSourcesController::createMaildir()
{
    const QString path = AgentPaths::fromSettings(m_state.SettingsList).maildir;
    QString reason;
    // A maildir that is already present is left alone. After a failure the screen is still
    // refreshed, so it shows the state that was really reached.
    if (!MaildirPresent(path) && !makeMaildir(path, &reason))
        m_dialogs.refuse(maildirNotCreated(path, reason));
    agentsChanged();
}

void MailSourcesController::chooseMailSpool()
{
    const QString current = AgentPaths::fromSettings(m_state.SettingsList).mailSpool;
    const QString path = m_settingsDialogs.chooseLocalPath(SpoolChooserTitle, current, false);
    if (path.isEmpty())
        return;
    // Unlike the maildir, a missing spool is not offered to be created; the refreshed row just
    // shows its state.
    SetSetting(m_state.SettingsList, SettingKeys::MailSpoolPath, path);
    agentsChanged();
}

void MailSourcesController::chooseSending()
{
    QStringList& settings = m_state.SettingsList;
    // Read before the dialog opens, so that the server can be compared with the edited one
    // afterwards.
    const SmtpServer stored = StoredSmtpServer(settings);
    SendingFields fields{SendsThroughSmtp(settings), AgentPaths::fromSettings(settings).sendmail, stored};
    if (!m_settingsDialogs.editSending(fields, SendingFieldsProblem))
        return;
    SetSendsThroughSmtp(settings, fields.smtp);
    const QString program = fields.sendmail.trimmed();
    // Accepting the dialog with the path unchanged writes no path setting.
    if (program != AgentPaths::fromSettings(settings).sendmail)
        SetSetting(settings, SettingKeys::SendmailPath, program);
    // With sendmail chosen, the server fields are stored only if a server was known before, so
    // switching routes doesn't lose it. A new port counts as another server: going from 465 to 587
    // on the same host drops the pinned certificate.
    if (fields.smtp || !stored.host.isEmpty()) {
        // A certificate trusted for one server is not trusted for another.
        if (fields.server.host.trimmed() != stored.host || fields.server.port != stored.port)
            SetSmtpPinnedCertificate(settings, QSslCertificate());
        StoreSmtpServer(settings, fields.server);
    }
    agentsChanged();
}

void MailSourcesController::click()
{
    // Stored as the view reports it; hasSelection() checks the range each time the index is
    // needed.
    m_state.SourceIndex = m_view.selectedRow();
    enableSelectionCommands();
}

bool MailSourcesController::hasSelection() const
{
    // Covers both the -1 of "nothing selected" and an index left beyond the end of a list that has
    // become shorter.
    return m_state.SourceIndex >= 0 && m_state.SourceIndex < m_state.SourceList.size();
}

bool MailSourcesController::selectedIsAgent() const
{
    // Call only when hasSelection() is true, as at() needs a valid index.
    RPOP3Host source;
    ReadPOP3Host(m_state.SourceList.at(m_state.SourceIndex), source);
    return source.isAgent();
}

void MailSourcesController::enableSelectionCommands()
{
    m_screen.setCommandsEnabled(selectionCommands(), hasSelection());
}

// Shows the dialog for source and takes the answers over. source.Id must be set already, since the
// settings are filed under it. When the user cancels, it returns false with source and settings
// unchanged; on success the caller still has to put the line into SourceList.
bool MailSourcesController::askServer(const QString& title, RPOP3Host& source, const QString& portText)
{
    Pop3ServerFields fields = fieldsOf(source, m_state.SettingsList);
    // A null text means that the stored number is used. Testing isNull() and not isEmpty() lets a
    // text that is empty but not null show up as an empty box.
    if (!portText.isNull())
        fields.port = portText;
    if (!m_settingsDialogs.editPop3Server(title, fields, Pop3FieldsRefusal))
        return false;
    // The dialog accepted the fields, so the port reads; a scripted dialog may still skip that.
    const FieldRefusal refusal = Pop3FieldsRefusal(fields);
    // Thrown before source or the settings are touched, so a port that doesn't read changes
    // nothing.
    if (refusal.field == FieldRefusal::Port && !fields.port.trimmed().isEmpty())
        throw QuilletError(refusal.text);
    source.Name = OneLineText(fields.name.trimmed());
    source.Host = OneLineText(fields.host.trimmed());
    source.Port = fields.port.trimmed().toInt();
    source.Login = OneLineText(fields.login.trimmed());
    source.Password = OneLineText(fields.password.trimmed());
    source.Active = fields.active ? Yes : No;
    // Without a value from the dialog, the stored encryption stays as it is.
    if (fields.encryption)
        SetPop3Encryption(m_state.SettingsList, source.Id, *fields.encryption);
    // The empty certificate takes the pin away; without removePin the stored one is kept.
    if (fields.removePin)
        SetPinnedCertificate(m_state.SettingsList, source.Id, QSslCertificate());
    QStringList& settings = m_state.SettingsList;
    SetSourceProtocol(settings, source.Id, fields.imap ? SourceProtocol::Imap : SourceProtocol::Pop3);
    // A POP3 source keeps no IMAP keys behind.
    SetImapFolder(settings, source.Id, fields.imap ? fields.folder : QString());
    SetImapJunkFolder(settings, source.Id, fields.imap ? fields.junkFolder : QString());
    // Stays off for a POP3 source even if the dialog returned it ticked.
    SetImapMoveSpam(settings, source.Id, fields.imap && fields.moveSpam);
    return true;
}
