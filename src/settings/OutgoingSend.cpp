/*
 * Sends a batch of messages through the chosen mail agent and tells the user how it went.
 * SendAndReport is the outer path: it runs SendThroughAgent while the wait window is up, shows the
 * text NotSentText makes of the report, and may then store a certificate the user agrees to trust.
 * SendThroughAgent first composes the units into an outbox, then delivers that outbox in one call
 * and merges the failures of both stages into one SendReport. Throughout, a unit's SenderAddress
 * is the address its message goes to.
 */
#include "settings/OutgoingSend.h"

#include "mailaccess/CertificateView.h"
#include "mailaccess/MailAgents.h"
#include "mailaccess/MailDelivery.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "records/QuilletError.h"
#include "records/RPOP3Host.h"
#include "records/Store.h"
#include "settings/SettingsDialogs.h"

#include <QFile>

namespace {

// At most this many recipients are named in a line, so that the message box stays readable.
constexpr int MaxNamedRecipients = 5;

// Any id other than AgentIdOutlook is taken for Outlook Express, here and in isInstalled, so the
// id must be checked first, as SendThroughAgent does.
QString agentName(const QString& agentId)
{
    return agentId == AgentIdOutlook ? QStringLiteral("MS Outlook") : QStringLiteral("Outlook Express");
}

bool isInstalled(const QString& agentId, const AgentPaths& paths)
{
    const MailAgentKind kind = agentId == AgentIdOutlook ? AgentOutlook : AgentExpress;
    return DetectMailAgents(paths) & MailAgentBit(kind);
}

// The report for a batch refused before composing: every unit counts as not sent, and the one
// reason is shown as given, without passing through failureLine.
SendReport nothingSent(const TMailUnitList& units, const QString& reason)
{
    SendReport report;
    report.total = report.notSent = int(units.size());
    report.reasons = {reason};
    for (const TMailUnit& unit : units)
        report.notSentTo.append(unit.SenderAddress);
    return report;
}

using Failures = QList<QPair<QString, QStringList>>;

// Groups recipients by identical reason, in the order the reasons first appear, so that eight
// messages failing alike make one line of the report and not eight.
void addFailure(Failures& failures, const QString& reason, const QString& recipient)
{
    for (auto& [known, recipients] : failures) {
        if (known == reason) {
            recipients.append(recipient);
            return;
        }
    }
    failures.append({reason, {recipient}});
}

// Seven recipients give five names "and 2 more". The blanks are filled in on a copy, so the
// caller's list keeps its empty addresses.
QString named(const QStringList& recipients)
{
    QStringList shown = recipients.mid(0, MaxNamedRecipients);
    for (QString& recipient : shown)
        if (recipient.isEmpty())
            recipient = QStringLiteral("(no address)");
    QString text = shown.join(QStringLiteral(", "));
    if (recipients.size() > MaxNamedRecipients)
        text += QStringLiteral(" and %1 more").arg(recipients.size() - MaxNamedRecipients);
    return text;
}

// "The message to a@x, b@y and 3 more was not sent: <detail>."
QString failureLine(const QString& detail, const QStringList& recipients)
{
    // An empty detail gives just "The message to a@x was not sent."; a detail that already ends
    // with a full stop gets no second one.
    QString line = QStringLiteral("The message to %1 was not sent").arg(named(recipients));
    if (!detail.isEmpty())
        line += QStringLiteral(": ") + detail;
    return line.endsWith(u'.') ? line : line + u'.';
}

// Expects a text that is not empty; an empty one would come back as a lone full stop.
QString sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

SendReport SendThroughAgent(const TMailUnitList& units, const QString& agentId, const QStringList& settings,
                            MailDelivery& delivery, int timeoutMs)
{
    if (agentId != AgentIdExpress && agentId != AgentIdOutlook)
        return nothingSent(units, QStringLiteral("The mail agent for outgoing messages, \"%1\", is neither "
                                                 "Outlook Express nor MS Outlook. Choose one under Mailing agents.")
                                      .arg(agentId));
    AgentPaths paths = AgentPaths::fromSettings(settings);
    if (!isInstalled(agentId, paths))
        return nothingSent(
            units,
            QStringLiteral("The mail agent for outgoing messages, %1, is not installed.").arg(agentName(agentId)));
    // The route is settled before anything is composed, so unusable sending settings refuse the
    // whole batch at once.
    SendRoute route;
    QString problem;
    if (!SendRouteFromSettings(settings, route, &problem))
        return nothingSent(units, problem);

    Outbox outbox;
    if (route.kind == SendRoute::Smtp)
        outbox.fromAddress = route.smtp.from;
    // The composing calls below add their mails to this local outbox, so the pointer must be set
    // before them and is good only during this call.
    paths.outbox = &outbox;
    // Each unit composed on its own: the mail it made (none when it failed), or why not.
    Failures failures;
    // Runs parallel to outbox.mails: entry m is the index of the unit that made mail m. If unit 1
    // of three makes no mail, it holds 0, 2.
    QList<int> unitOfMail;
    for (int u = 0; u < units.size(); ++u) {
        const TMailUnit& unit = units[u];
        const qsizetype before = outbox.mails.size();
        try {
            const bool made = agentId == AgentIdExpress ? SendMapiMail({unit}, paths) : SendOutlookMail({unit}, paths);
            // A unit that did leave a mail in the outbox is not counted here, since delivery
            // decides its fate below.
            if (!made && outbox.mails.size() == before)
                addFailure(failures, QStringLiteral("%1 did not accept it").arg(agentName(agentId)),
                           unit.SenderAddress);
        } catch (const QuilletError& error) {
            addFailure(failures, error.message(), unit.SenderAddress);
        }
        // Runs after a caught error as well, so that unitOfMail stays as long as outbox.mails; the
        // delivery loop indexes it without a check.
        for (qsizetype m = before; m < outbox.mails.size(); ++m)
            unitOfMail.append(u);
    }

    SendReport report;
    report.total = int(units.size());
    const DeliveryResult delivered = delivery.deliver(outbox, route, timeoutMs);
    report.certificate = delivered.certificate;
    if (route.kind == SendRoute::Smtp)
        report.server = QStringLiteral("%1:%2").arg(route.smtp.host).arg(route.smtp.port);
    report.cancelled = delivered.outcome == DeliveryResult::Cancelled;
    if (delivered.outcome == DeliveryResult::Failed && !delivered.error.isEmpty())
        report.reasons.append(sentence(delivered.error));
    for (qsizetype m = 0; m < outbox.mails.size(); ++m) {
        const QString& to = units[unitOfMail[m]].SenderAddress;
        // value() yields false past the end of the list, so a mail without a result counts as not
        // sent.
        if (delivered.sent.value(m)) {
            report.sentTo.append(to);
            continue;
        }
        const QString reason = delivered.reasons.value(m);
        // The route's own failure is said once, above.
        addFailure(failures, reason == delivered.error ? QString() : reason, to);
    }
    for (const auto& [reason, recipients] : failures) {
        report.notSent += int(recipients.size());
        report.notSentTo += recipients;
        // Recipients left out by a cancellation are counted and named above but get no line of
        // their own, because NotSentText already lists them. The test depends on the exact opening
        // words of the delivery's reason.
        if (!(report.cancelled && reason.startsWith(QStringLiteral("sending was cancelled"))))
            report.reasons.append(failureLine(reason, recipients));
    }
    return report;
}

QString SendTexts::trustCertificate(const QString& server, const CertificateRefusal& refusal)
{
    const CertificateView view = DescribeCertificate(refusal.certificate);
    const QString why =
        refusal.kind == CertificateRefusal::Changed
            ? QStringLiteral("The certificate of the SMTP server %1 is not the one you trusted before.").arg(server)
            : QStringLiteral("This computer does not trust the certificate of the SMTP server %1.").arg(server);
    // One arg() call fills all five places in a single pass, so a "%1" inside a certificate's own
    // text is not taken for a placeholder.
    return why
           + QStringLiteral("\nIssued to: %1\nIssued by: %2\nSHA-256 fingerprint: %3\nValid from %4 until %5\n"
                            "Compare the fingerprint with the one your provider gives. Do you want to trust exactly "
                            "this certificate for sending?")
                 .arg(view.subject, view.issuer, view.fingerprint, view.validFrom, view.validUntil);
}

QString SendTexts::certificateTrusted(const QString& server)
{
    return QStringLiteral("The certificate is now trusted for sending through %1. Send the messages again.")
        .arg(server);
}

void SendAndReport(Screen& screen, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, const TMailUnitList& units,
                   const QString& agentId, RunState& state, const QString& sentText, int timeoutMs)
{
    SendReport report;
    {
        // The block ends before any message box opens. Its objects go in reverse order: the wait
        // window's cancel callback refers to delivery, so closed must be declared after delivery.
        CommandHold hold(screen);
        MailDelivery delivery;
        const QString what = units.size() == 1 ? QStringLiteral("Sending 1 message ...")
                                               : QStringLiteral("Sending %1 messages ...").arg(units.size());
        settingsDialogs.showSendWait(what, [&delivery] { delivery.cancel(); });
        WaitClosed closed([&settingsDialogs] { settingsDialogs.closeSendWait(); });
        report = SendThroughAgent(units, agentId, state.SettingsList, delivery, timeoutMs);
    }
    if (report.allSent())
        return dialogs.inform(sentText);
    dialogs.refuse(NotSentText(report));
    // Only these two refusals can be settled by trusting the certificate; after any other failure
    // the message box is the end.
    const CertificateRefusal::Kind kind = report.certificate.kind;
    if ((kind != CertificateRefusal::Untrusted && kind != CertificateRefusal::Changed)
        || !dialogs.confirm(SendTexts::trustCertificate(report.server, report.certificate)))
        return;
    // The load has to come before the certificate is set, or it would overwrite it. Without a
    // settings file, the list in memory is what gets saved.
    if (QFile::exists(state.SettingsPath))
        LoadStore(state.SettingsPath, state.SettingsList);
    SetSmtpPinnedCertificate(state.SettingsList, report.certificate.certificate);
    SaveStore(state.SettingsPath, state.SettingsList);
    dialogs.inform(SendTexts::certificateTrusted(report.server));
}

// A cancelled batch names who was and was not reached, as in "2 of 5 messages were sent (to a@x,
// b@y)."; otherwise only the counts stand here and the reason lines name the recipients.
QString NotSentText(const SendReport& report)
{
    QString text;
    if (report.cancelled) {
        text = QStringLiteral("Sending was cancelled. %1 of %2 messages were sent")
                   .arg(report.sentTo.size())
                   .arg(report.total);
        text += report.sentTo.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (to %1).").arg(named(report.sentTo));
        if (report.notSent > 0)
            text += QStringLiteral("\nNot sent: %1.").arg(named(report.notSentTo));
    } else {
        text = QStringLiteral("%1 of %2 messages could not be sent.").arg(report.notSent).arg(report.total);
    }
    for (const QString& reason : report.reasons)
        text += u'\n' + reason;
    return text;
}

// Strips control characters as well as spaces, but not a no-break space. For "  a " start stops at
// 2 and end at 3; in an all-blank text start meets end, and the result is empty.
QString TrimBlanks(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] <= u' ')
        ++start;
    while (end > start && text[end - 1] <= u' ')
        --end;
    return text.sliced(start, end - start);
}
