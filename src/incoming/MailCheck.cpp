/*
 * Reads the active mail sources, sorts what arrived into tagged, permitted and likely spam, and
 * shows the three lists with their counters. run and runQuietly share readAndShow; run reports
 * failures in dialogs and offers certificates, while runQuietly hands the failures to its caller.
 * The steps go from reading to sorting, moving spam, filling the views and counting rows, each
 * working on what the one before left. A source that reports a failure does not stop the ones
 * after it.
 */
#include "incoming/MailCheck.h"
#include "incoming/CertificateExceptions.h"
#include "incoming/IncomingTexts.h"
#include "incoming/LoadingWindow.h"
#include "incoming/SelectionRemover.h"
#include "mailaccess/ConnectionSettings.h"
#include "incoming/ViewerValues.h"
#include "screens/ScreenModes.h"
#include "records/Settings.h"
#include "records/Store.h"

namespace {

// Two sources on one host are told apart by their names; the host stands for an unnamed one.
QString sourceName(const RPOP3Host& source)
{
    if (!source.Name.isEmpty())
        return source.Name;
    // An unnamed agent is shown by the name of its mail program rather than by a host.
    if (!source.isAgent())
        return source.Host;
    return source.Id == AgentIdOutlook ? QStringLiteral("MS Outlook") : QStringLiteral("Outlook Express");
}

// The list is replaced only when its file exists.
void reloadIfPresent(const QString& path, QStringList& list)
{
    // Loaded aside, so a failed load leaves the list in memory as it was.
    QStringList loaded;
    if (LoadStore(path, loaded))
        list = loaded;
}

} // namespace

bool HasActiveSource(const QStringList& sourceList)
{
    RPOP3Host source;
    for (qsizetype row = 0; row < sourceList.size(); ++row) {
        // The result is not tested here: an active row with a faulty field still counts, so that
        // the check runs and reports it. Row numbers start at 1.
        ReadPOP3Host(sourceList[row], source, int(row + 1));
        if (source.isActive())
            return true;
    }
    return false;
}

SourceReading ReadActiveSources(const QStringList& sourceList, MailAccess& access, UserDialogs* dialogs)
{
    SourceReading reading;
    RPOP3Host source;
    for (qsizetype row = 0; row < sourceList.size(); ++row) {
        // A damaged row is named and the rows after it are still read; a row whose Port does
        // not read fails alone, and only when it is to be read.
        QString problem;
        // Without an id the row cannot be tied to a source, so it is reported under the file's
        // name. With an id it is reported only if active, so a faulty source that is switched off
        // stays silent.
        if (!ReadPOP3Host(sourceList[row], source, int(row + 1), &problem)
            && (source.Id.isEmpty() || source.isActive()))
            reading.failures.append(
                {source.Id.isEmpty() ? SourcesFileName : sourceName(source), problem, QString(), CertificateRefusal()});
        // A row with a problem may still be active, so the problem is tested too; otherwise it
        // would be read with incomplete settings.
        if (!problem.isEmpty() || !source.isActive())
            continue;
        ReceiveOutcome outcome;
        // Mind the names: receiveMapi serves Outlook Express and receiveOutlook serves MS Outlook.
        // Each loading window closes at the end of its block.
        if (source.Id == AgentIdExpress) {
            LoadingWindow loading(dialogs, IncomingTexts::CheckingLoading);
            outcome = access.receiveMapi(reading.messages);
        } else if (source.Id == AgentIdOutlook) {
            LoadingWindow loading(dialogs, IncomingTexts::CheckingLoading);
            outcome = access.receiveOutlook(reading.messages);
        } else {
            outcome = access.receivePop3(reading.messages, source);
        }
        // Added whatever the status, so a source that was read can still appear among the
        // failures.
        for (const QString& skipped : outcome.skipped)
            reading.failures.append({sourceName(source), skipped, QString(), CertificateRefusal()});
        // A cancelled source adds nothing here. This entry alone carries the source's id and
        // refusal, which a later offer needs to store the certificate.
        if (outcome.status == ReceiveOutcome::Failed)
            reading.failures.append({sourceName(source), outcome.reason, source.Id, outcome.certificate});
    }
    return reading;
}

MailSorter PrepareSorting(RunState& state)
{
    // Both reloads come before the sorter is built, so that it is given the current lists.
    reloadIfPresent(state.SecureListPath, state.SecureList);
    reloadIfPresent(state.TagHistoryPath, state.TagHistoryList);
    return MailSorter(GetSetting(state.SettingsList, SettingKeys::Password), state.TagHistoryList, state.SecureList);
}

QString FailureReport(const QList<SourceFailure>& failures)
{
    QStringList lines{IncomingTexts::FailedSourcesIntro};
    for (const SourceFailure& failure : failures)
        lines.append(failure.source + QStringLiteral(": ") + failure.reason);
    return lines.join(QLatin1Char('\n'));
}

MailCheck::MailCheck(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen, IncomingViews& views,
                     CertificateDialogs* certificates)
    : m_state(state), m_dialogs(dialogs), m_access(access), m_screen(screen), m_views(views),
      m_certificates(certificates)
{
}

void MailCheck::run()
{
    // The screen changes first, so a refusal for lack of sources leaves the user on the receive
    // screen with the earlier lists untouched.
    m_screen.enterMode(Mode::Receive);
    if (!HasActiveSource(m_state.SourceList)) {
        m_dialogs.refuse(IncomingTexts::NoSources);
        return;
    }

    // The command hold ends when this returns, so the report and the certificate offers come after
    // it.
    const QList<SourceFailure> failures = readAndShow(&m_dialogs);
    if (!failures.isEmpty())
        m_dialogs.refuse(FailureReport(failures));
    if (m_certificates)
        CertificateExceptions(m_state, m_dialogs, *m_certificates).offer(failures);
}

QList<SourceFailure> MailCheck::runQuietly()
{
    if (!HasActiveSource(m_state.SourceList))
        return {};
    // Null means no loading windows. An empty result can mean that all went well or, from the
    // return above, that no source was active.
    return readAndShow(nullptr);
}

QList<SourceFailure> MailCheck::readAndShow(UserDialogs* loading)
{
    // Sorting a large mailbox takes a while too: the commands stay held until the views are full.
    CommandHold hold(m_screen);
    SourceReading reading = ReadActiveSources(m_state.SourceList, m_access, loading);

    // Cleared only after the reading, so the earlier results stay in place while the sources are
    // being read.
    m_state.TaggedList.clear();
    m_state.PermittedList.clear();
    m_state.SpamList.clear();
    SortMessages(reading.messages, PrepareSorting(m_state), m_state.TaggedList, m_state.PermittedList,
                 m_state.SpamList);
    reading.messages.clear();
    // Done before the views are filled, so moved messages never get a row; its failures join those
    // of the reading.
    moveSpamOfImapSources(loading, reading.failures);

    for (ViewKind kind : {ViewKind::Clean, ViewKind::Listed, ViewKind::Spam})
        m_views.list(kind).fill(m_state.*viewerValues(kind).messages);
    setCounters();
    return reading.failures;
}

void MailCheck::moveSpamOfImapSources(UserDialogs* loading, QList<SourceFailure>& failures)
{
    QList<RPOP3Host> moving;
    for (const RPOP3Host& source : ServerSources(m_state.SourceList))
        if (source.isActive() && IsImapSource(m_state.SettingsList, source.Id)
            && StoredImapMoveSpam(m_state.SettingsList, source.Id))
            moving.append(source);
    if (moving.isEmpty())
        return;
    QList<int> rows;
    // Collects positions in SpamList: with spam from A, B and A, where only A moves its spam, rows
    // becomes 0 and 2.
    for (int row = 0; row < m_state.SpamList.size(); ++row) {
        const TMailUnit& unit = m_state.SpamList.at(row).unit;
        // Only this check's own messages, which name their source.
        for (const RPOP3Host& source : moving)
            if (unit.Reserved1 == source.Id)
                rows.append(row);
    }
    if (rows.isEmpty())
        return;
    const JunkMove move = MoveToJunk(m_state.SpamList, rows, m_state, m_access, loading);
    // stayedRows and stayedReasons run in parallel. The rows are positions in the list as it was
    // before the move, so the list must not shrink until this loop is done.
    for (qsizetype i = 0; i < move.stayedRows.size(); ++i) {
        const TMailUnit& unit = m_state.SpamList.at(move.stayedRows[i]).unit;
        const RPOP3Host* source = MessageSource(unit, moving);
        failures.append({source ? sourceName(*source) : unit.Source,
                         IncomingTexts::notMovedAfterCheck(unit.Subject, move.stayedReasons[i]), QString(),
                         CertificateRefusal()});
    }
    // If rows 0 and 2 were to move and 2 stayed, only row 0 leaves the list.
    m_state.SpamList = WithoutRows(m_state.SpamList, move.moved);
}

void MailCheck::setCounters()
{
    // Counts the rows of the views, not the lists in the run state, so it is right only after the
    // views have been filled.
    for (ViewKind kind : {ViewKind::Clean, ViewKind::Listed, ViewKind::Spam}) {
        const ViewerValues& values = viewerValues(kind);
        m_screen.setActionCaption(values.counterAction,
                                  values.counterText + QString::number(m_views.list(kind).rowCount()));
    }
}
