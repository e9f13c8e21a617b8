#pragma once
#include "incoming/CertificateDialogs.h"
#include "incoming/IncomingViews.h"
#include "screens/Screen.h"
#include "incoming/MailAccess.h"
#include "incoming/MailSorter.h"
#include "records/RunState.h"
#include "screens/UserDialogs.h"
#include <QList>
#include <QString>
#include <QStringList>

// A source that could not be read, named as the user knows it.
struct SourceFailure
{
    QString source;
    QString reason;
    QString sourceId;
    CertificateRefusal certificate = CertificateRefusal(); // when its certificate was refused
};

struct SourceReading
{
    TMailUnitList messages; // sources in list order, each in the order it delivered them
    QList<SourceFailure> failures;
};

// True when some line of sourceList is an active source.
bool HasActiveSource(const QStringList& sourceList);

// Reads every active source of sourceList in order, by its kind. The agents are read inside
// the loading window when dialogs is given. An error thrown by a source ends the reading.
SourceReading ReadActiveSources(const QStringList& sourceList, MailAccess& access, UserDialogs* dialogs);

// The sorting rule as it stands now: the secure list and the tag history read again from their
// files when they exist, and the tag of the settings.
MailSorter PrepareSorting(RunState& state);

// "name: reason" lines under one heading, for the one message after a check.
QString FailureReport(const QList<SourceFailure>& failures);

// "Check messages": reads the sources, sorts the mail into the three category lists and shows
// them, then sets the counters.
class MailCheck
{
public:
    // certificates: where the user may trust a refused certificate after the report; none: no offer.
    MailCheck(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen, IncomingViews& views,
              CertificateDialogs* certificates = nullptr);

    void run();
    // A check in the background: read, sorted and shown as run() does, but without the loading
    // window, a change of mode or any message. Returns the sources that could not be read.
    QList<SourceFailure> runQuietly();
    // The three counters from the row counts of the category list views.
    void setCounters();

private:
    // Reads the sources (the agents inside the loading window when loading is given), sorts
    // the mail into the category lists and shows them with their counters.
    QList<SourceFailure> readAndShow(UserDialogs* loading);
    // Moves the Likely spam of the IMAP sources that ask for it to their Junk folders; the
    // messages that stay are reported as failures of their source.
    void moveSpamOfImapSources(UserDialogs* loading, QList<SourceFailure>& failures);

    RunState& m_state;
    UserDialogs& m_dialogs;
    MailAccess& m_access;
    Screen& m_screen;
    IncomingViews& m_views;
    CertificateDialogs* m_certificates;
};
