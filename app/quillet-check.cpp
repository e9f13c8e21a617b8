// quillet-check: one mail check over the stores of a program folder, without a window.
// It reads every active source and sorts the mail as the window does, and prints the result.
// It never deletes at a source and never writes a store.
#include "incoming/AgentMailAccess.h"
#include "incoming/IncomingTexts.h"
#include "incoming/MailCheck.h"
#include "incoming/MessageJson.h"
#include "settings/ReconcileSources.h"
#include "mailaccess/AgentPaths.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/Pop3Mail.h"
#include "platform/AppPaths.h"
#include "records/QuilletError.h"
#include "records/Store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QTextStream>
#include <cstdio>

namespace {

// Loads the settings and source list of one folder, reads the active sources through
// ReportingAccess, gives each message a category, and prints a table or JSON. main turns the
// options into a folder, extra certificates and a single RunDeadline, and run does the work in the
// order load, reconcile, read, sort, print. That one deadline is shared by reference:
// StderrProgress uses it to break off a POP3 retrieval under way, and ReportingAccess to refuse a
// source not yet begun. Progress and failures go to standard error, which keeps them out of the
// result on standard output.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The time limit of the whole run (--timeout); without one it never runs out.
class RunDeadline
{
public:
    // The clock starts here, at construction. Zero or less means no limit. The factor is widened
    // to qint64 first because 3,000,000 s is 3,000,000,000 ms, more than an int holds.
    explicit RunDeadline(int seconds = 0)
        : m_seconds(seconds),
          m_timer(seconds > 0 ? QDeadlineTimer(qint64(seconds) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever))
    {
    }
    bool expired() const { return m_timer.hasExpired(); }
    // For messages only. It is 0 when there is no limit, but then expired() stays false and the
    // texts that quote it are not built.
    int seconds() const { return m_seconds; }

private:
    int m_seconds;
    QDeadlineTimer m_timer;
};

// Percentages of a POP3 retrieval on standard error, in steps of ten. The run's time limit
// acts as the window's Cancel.
class StderrProgress : public Pop3Progress
{
public:
    explicit StderrProgress(const RunDeadline& deadline) : m_deadline(deadline) {}
    // Starting at -10 lets 0% through, since 0 >= -10 + 10.
    void showProgress() override { m_shown = -10; }
    void SetProgress(int percent, const QString&, const QString&) override
    {
        // The next step counts from the last figure printed, not from round tens: after 0, the
        // calls 4, 9, 13 print only 13, and the next line needs 23. The second condition prints a
        // closing 100 even after 95, and only once.
        if (percent >= m_shown + 10 || (percent == 100 && m_shown != 100)) {
            m_shown = percent;
            err() << "  " << percent << "%" << Qt::endl;
        }
    }
    bool CancelRequested() const override { return m_deadline.expired(); }
    void hideProgress() override {}

private:
    // Held by reference, so the deadline must outlive this object; main keeps it until run has
    // returned.
    const RunDeadline& m_deadline;
    int m_shown = -10;
};

// Says on standard error which source is being read; once the time limit has run out, the
// sources left are not read and say so.
class ReportingAccess : public AgentMailAccess
{
public:
    ReportingAccess(const RunState& state, StderrProgress* progress, const QList<QSslCertificate>& extraCa,
                    const RunDeadline& deadline)
        : AgentMailAccess(state, progress, extraCa), m_deadline(deadline)
    {
        // Run by a timer as often as not: the Maildir's new mail stays new for the user's mail
        // program, as with the window's checks in the background.
        setMarksSeen(false);
    }
    ReceiveOutcome receivePop3(TMailUnitList& list, const RPOP3Host& source) override
    {
        if (m_deadline.expired())
            return notRead();
        err() << "Reading " << source.Host << " ..." << Qt::endl;
        ReceiveOutcome outcome = AgentMailAccess::receivePop3(list, source);
        // StderrProgress asks for a cancel only when the deadline has expired, so a cancelled
        // retrieval is turned into a failure that names the time limit.
        if (outcome.status == ReceiveOutcome::Cancelled) {
            outcome.status = ReceiveOutcome::Failed;
            outcome.reason =
                QStringLiteral("the time limit of %1 s ran out while reading it").arg(m_deadline.seconds());
        }
        return outcome;
    }
    ReceiveOutcome receiveMapi(TMailUnitList& list) override
    {
        if (m_deadline.expired())
            return notRead();
        err() << "Reading Outlook Express (Maildir) ..." << Qt::endl;
        return AgentMailAccess::receiveMapi(list);
    }
    ReceiveOutcome receiveOutlook(TMailUnitList& list) override
    {
        if (m_deadline.expired())
            return notRead();
        err() << "Reading MS Outlook (mail spool) ..." << Qt::endl;
        return AgentMailAccess::receiveOutlook(list);
    }

private:
    // A failure and not an empty success, because the exit status of run depends on the failures
    // recorded.
    ReceiveOutcome notRead() const
    {
        return ReceiveOutcome::failed(
            QStringLiteral("not read: the time limit of %1 s had run out").arg(m_deadline.seconds()));
    }

    const RunDeadline& m_deadline;
};

QString fromText(const TMailUnit& unit)
{
    if (unit.FromAddress.isEmpty())
        return unit.FromName;
    if (unit.FromName.isEmpty())
        return unit.FromAddress;
    return unit.FromName + QStringLiteral(" <") + unit.FromAddress + QLatin1Char('>');
}

// Keeps a line break in a header from splitting a table row. Each character is replaced by itself,
// so CR LF becomes two spaces. The text is a copy, and the message keeps its own.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void printTable(QTextStream& out, const TMailUnitList& messages)
{
    int counts[3] = {0, 0, 0};
    // Negative widths pad on the right, so Subject begins after 8 + 2 + 40 + 2 = 52 characters.
    out << QStringLiteral("%1  %2  %3")
               .arg(QStringLiteral("Category"), -8)
               .arg(QStringLiteral("From"), -40)
               .arg(QStringLiteral("Subject"))
        << '\n';
    for (const TMailUnit& unit : messages) {
        out << QStringLiteral("%1  %2  %3")
                   .arg(unit.Category, -8)
                   .arg(oneLine(fromText(unit)).left(40), -40)
                   .arg(oneLine(unit.Subject))
            << '\n';
        // Slot 0 counts clean, slot 1 listed, and slot 2 whatever has another category, so the
        // three add up to the number of messages.
        ++counts[unit.Category == CategoryClean ? 0 : unit.Category == CategoryListed ? 1 : 2];
    }
    out << '\n'
        << IncomingTexts::CounterClean << counts[0] << '\n'
        << IncomingTexts::CounterListed << counts[1] << '\n'
        << IncomingTexts::CounterSpam << counts[2] << '\n';
}

int run(const QString& folder, bool json, const QList<QSslCertificate>& extraCa, const RunDeadline& deadline)
{
    RunState state;
    state.setFolder(folder);
    LoadStore(state.SettingsPath, state.SettingsList);
    LoadStore(state.SourceListPath, state.SourceList);
    // Needs the settings loaded above, since the agents' paths are taken from them.
    ReconcileSources(state.SourceList, DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)));
    if (!HasActiveSource(state.SourceList)) {
        err() << IncomingTexts::NoSources << Qt::endl;
        return 2;
    }

    // Declared before access, which is given its address, and so destroyed after it.
    StderrProgress progress(deadline);
    ReportingAccess access(state, &progress, extraCa, deadline);
    SourceReading reading = ReadActiveSources(state.SourceList, access, nullptr);
    // A failed source does not end the run: what the others delivered is still sorted and printed,
    // and only the exit status tells.
    for (const SourceFailure& failure : reading.failures)
        err() << "quillet-check: " << failure.source << ": " << failure.reason << Qt::endl;

    const MailSorter sorter = PrepareSorting(state);
    for (TMailUnit& unit : reading.messages)
        unit.Category = sorter.category(unit);

    if (json) {
        // Written in slices: a large body is not held again as JSON, text and UTF-8.
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        // Without messages this writes nothing at all, not even an empty array.
        for (const TMailUnit& unit : reading.messages)
            WriteMessageJson(out, unit);
    } else {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        printTable(out, reading.messages);
        out.flush();
    }
    return reading.failures.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillet-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks the mail of every active source and sorts it, without deleting or saving anything."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folderOption(
        QStringLiteral("folder"),
        QStringLiteral("The folder of the stores (default: the program folder, the one the window uses)."),
        QStringLiteral("DIR"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("One JSON object per message, in read order."));
    const QCommandLineOption caOption(
        QStringLiteral("ca-file"),
        QStringLiteral("Also trust the certificates in FILE (PEM) when verifying a POP3 server, such as a private "
                       "CA; they add to those of the CaFile setting."),
        QStringLiteral("FILE"));
    const QCommandLineOption timeoutOption(
        QStringLiteral("timeout"),
        QStringLiteral("End the whole run after SECONDS (for cron): a server still being read is left within a "
                       "second, sources not yet read are reported as not read, and the exit status is 1."),
        QStringLiteral("SECONDS"));
    parser.addOption(folderOption);
    parser.addOption(timeoutOption);
    parser.addOption(jsonOption);
    parser.addOption(caOption);
    // Ends the program itself for --help, --version or an unknown option, so the code below sees
    // only known options.
    parser.process(app);

    QList<QSslCertificate> extraCa;
    if (parser.isSet(caOption)) {
        QString problem;
        extraCa = CaFileCertificates(parser.value(caOption), &problem);
        // No usable certificate stops the run before any server is contacted, instead of going on
        // without the CA that was asked for.
        if (extraCa.isEmpty()) {
            err() << "quillet-check: --ca-file " << parser.value(caOption) << " cannot be used: " << problem
                  << Qt::endl;
            return 1;
        }
    }

    int seconds = 0;
    if (parser.isSet(timeoutOption)) {
        bool ok = false;
        seconds = parser.value(timeoutOption).toInt(&ok);
        // toInt refuses 1.5, 10s and numbers too large for an int. Zero is refused here because
        // RunDeadline would take it as no limit.
        if (!ok || seconds <= 0) {
            err() << "quillet-check: --timeout takes a whole number of seconds above 0, not \""
                  << parser.value(timeoutOption) << "\"" << Qt::endl;
            return 2;
        }
    }
    // Made before run, so loading the stores and looking for mail agents count against the limit
    // too.
    const RunDeadline deadline(seconds);

    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : AppPaths::programFolder();
    try {
        return run(folder, parser.isSet(jsonOption), extraCa, deadline);
    } catch (const QuilletError& e) {
        err() << "quillet-check: " << e.message() << Qt::endl;
        return 1;
    }
}
