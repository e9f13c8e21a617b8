/*
 * Composes mails into an outbox, reads the sending route from the settings and sends the outbox
 * along it. The sendmail route starts one process per mail and waits for it in a local event loop;
 * the SMTP route gives all mails to one session. Because events keep running meanwhile, cancel()
 * can be called while deliver() is still on the stack. Results are kept per mail, by its index in
 * the outbox.
 */
#include "MailDelivery.h"

#include "ConnectionSettings.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// After a kill, the mail program is gone within this; it is only waited for, never trusted.
constexpr int KillWaitMs = 1000;

const QString CancelledReason = QStringLiteral("sending was cancelled");

// Runs the event loop until the process ends, a cancel is asked, or ms pass.
void waitForProgram(QProcess& program, MailDelivery& delivery, int ms)
{
    // A program that has already ended, or could not start, sends no further signal, and the loop
    // would then run for the full time-out.
    if (program.state() == QProcess::NotRunning)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess does not emit finished when the program fails to start, so this signal is what ends
    // the wait in that case.
    QObject::connect(&program, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&delivery, &MailDelivery::cancelRequested, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

// The mail program and whatever it started: a helper it waits for must not outlive it.
void stopProgram(QProcess& program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    // A negative pid signals the whole process group, which the program leads after the setpgid in
    // throughSendmail. The test for a pid above 0 matters: kill with 0 would hit this program's
    // own group.
    if (const qint64 pid = program.processId(); pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    // Reaches the program itself even when the group signal found no such group.
    program.kill();
    QEventLoop loop;
    QTimer::singleShot(KillWaitMs, &loop, &QEventLoop::quit);
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    if (program.state() != QProcess::NotRunning)
        loop.exec();
}

// Both lists get one entry per mail, so an index into the outbox is valid in either of them from
// the start.
DeliveryResult emptyResult(qsizetype count)
{
    DeliveryResult result;
    result.sent.fill(false, count);
    for (qsizetype i = 0; i < count; ++i)
        result.reasons.append(QString());
    return result;
}

// Fills in the reason for mails from the given index on, leaving alone those already sent or
// already given a reason of their own.
void markRest(DeliveryResult& result, qsizetype from, const QString& reason)
{
    for (qsizetype i = from; i < result.sent.size(); ++i)
        if (!result.sent[i] && result.reasons[i].isEmpty())
            result.reasons[i] = reason;
}

} // namespace

// The mail is taken by value, so filling in the sender does not change the caller's copy.
SendOutcome HandOver(const AgentPaths& paths, OutgoingMail mail)
{
    if (!paths.outbox)
        return SendWithSendmail(paths.sendmail, mail);
    // The outbox's sender has to be in place before ComposeMail runs, since the composed content
    // is stored as it comes out.
    if (mail.fromAddress.isEmpty())
        mail.fromAddress = paths.outbox->fromAddress;
    QByteArray content;
    SendOutcome outcome;
    // A mail that cannot be composed is not added to the outbox; the caller learns of it from the
    // outcome.
    if (ComposeMail(mail, content, outcome))
        paths.outbox->mails.append({mail.toAddress.trimmed(), content});
    return outcome;
}

QString SendRoute::name() const
{
    if (kind == Smtp)
        return QStringLiteral("the SMTP server %1:%2").arg(smtp.host).arg(smtp.port);
    return QStringLiteral("the mail program %1").arg(sendmail);
}

// The route is reset first, so nothing of an earlier one remains. When an SMTP route is refused,
// its kind, host and port are already set, so name() can still tell which server was meant, but
// login and password are not filled in.
bool SendRouteFromSettings(const QStringList& settings, SendRoute& route, QString* problem)
{
    route = SendRoute();
    if (!SendsThroughSmtp(settings)) {
        route.sendmail = AgentPaths::fromSettings(settings).sendmail;
        return true;
    }
    route.kind = SendRoute::Smtp;
    const SmtpServer server = StoredSmtpServer(settings);
    route.smtp.host = server.host;
    route.smtp.port = server.port;
    QString why;
    // Only one problem is reported: an unreadable password comes before other server problems, and
    // those come before a problem with the CA certificates.
    if (!server.passwordProblem.isEmpty())
        why =
            QStringLiteral("The password of the SMTP server cannot be read (%1). Enter it again under Mailing agents.")
                .arg(server.passwordProblem);
    else
        why = SmtpServerProblem(server);
    QString caProblem;
    route.smtp.caCertificates = SettingsCaCertificates(settings, &caProblem);
    if (why.isEmpty() && !caProblem.isEmpty())
        why = QStringLiteral("Nothing is sent with less trust than set up: %1.").arg(caProblem);
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        return false;
    }
    route.smtp.encryption = server.encryption;
    route.smtp.login = server.login;
    route.smtp.password = server.password;
    route.smtp.from = server.from;
    route.smtp.pinnedCertificate = SmtpPinnedCertificate(settings);
    return true;
}

// Clears an earlier cancel first, so only a cancel() made while this call runs counts. The
// time-out holds for each step, not for the outbox as a whole.
DeliveryResult MailDelivery::deliver(const Outbox& outbox, const SendRoute& route, int timeoutMs)
{
    m_cancelled = false;
    if (route.kind == SendRoute::Sendmail)
        return throughSendmail(outbox, route.sendmail, timeoutMs);

    SmtpSettings settings = route.smtp;
    settings.timeoutMs = timeoutMs;
    QList<SmtpMessage> messages;
    for (const ComposedMail& mail : outbox.mails)
        messages.append({mail.recipient, mail.content});
    SmtpSession session(settings);
    // The session lives on this stack frame; cancel() may reach it only while send() runs, so the
    // pointer is cleared right after.
    m_session = &session;
    const SmtpResult sent = session.send(messages);
    m_session = nullptr;

    DeliveryResult result;
    // Any outcome other than Done or Cancelled becomes Failed.
    result.outcome = sent.outcome == SmtpResult::Done        ? DeliveryResult::Done
                     : sent.outcome == SmtpResult::Cancelled ? DeliveryResult::Cancelled
                                                             : DeliveryResult::Failed;
    result.sent = sent.sent;
    result.reasons = sent.reasons;
    result.error = sent.error;
    result.loginRefused = sent.loginRefused;
    result.certificate = sent.certificate;
    return result;
}

// Works on both routes: the flag keeps throughSendmail from starting the next mail, the signal
// ends the wait for the current program, and the session, if there is one, is told directly.
void MailDelivery::cancel()
{
    m_cancelled = true;
    emit cancelRequested();
    if (m_session)
        m_session->cancel();
}

// Sends the mails one after another. A refusal by the program costs only that mail, while a failed
// start, a time-out or a cancel ends the run and gives the rest a reason. Done can therefore come
// with mails that were not sent.
DeliveryResult MailDelivery::throughSendmail(const Outbox& outbox, const QString& path, int timeoutMs)
{
    DeliveryResult result = emptyResult(outbox.mails.size());
    const QString seconds = QString::number(timeoutMs / 1000.0);
    for (qsizetype i = 0; i < outbox.mails.size(); ++i) {
        if (m_cancelled) {
            result.outcome = DeliveryResult::Cancelled;
            markRest(result, i, CancelledReason);
            return result;
        }
        QProcess program;
        // Its own process group, so that a Cancel also ends what it started.
        program.setChildProcessModifier([] { ::setpgid(0, 0); });
        // Standard output is discarded; standard error stays readable, as a refusal quotes it.
        program.setStandardOutputFile(QProcess::nullDevice());
        // With -t sendmail takes the recipients from the message's headers, and with -i a line
        // holding a single dot does not end the message.
        program.start(path, {QStringLiteral("-t"), QStringLiteral("-i")});
        program.write(outbox.mails[i].content);
        // The end of input tells the program that the message is complete; without it the program
        // would go on reading until the time-out.
        program.closeWriteChannel();
        waitForProgram(program, *this, timeoutMs);
        if (program.error() == QProcess::FailedToStart) {
            result.outcome = DeliveryResult::Failed;
            result.error = QStringLiteral("the mail program %1 cannot be started").arg(path);
            markRest(result, i, result.error);
            return result;
        }
        // Still running here means that the wait was cut short. If the program ended before a
        // cancel took hold, its exit code decides below, and the cancel is seen at the next mail.
        if (program.state() != QProcess::NotRunning) {
            stopProgram(program);
            if (m_cancelled) {
                result.outcome = DeliveryResult::Cancelled;
                result.reasons[i] = QStringLiteral("sending was cancelled before the mail program took it");
                // Starts at i + 1 because the current mail has its own reason, which says that the
                // program had been started for it.
                markRest(result, i + 1, CancelledReason);
            } else {
                result.outcome = DeliveryResult::Failed;
                result.error = QStringLiteral("the mail program %1 did not finish within %2 seconds and was stopped")
                                   .arg(path, seconds);
                markRest(result, i, result.error);
            }
            return result;
        }
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(program.readAllStandardError().left(500)).trimmed();
            result.reasons[i] = QStringLiteral("the mail program %1 refused it (exit status %2)%3")
                                    .arg(path)
                                    .arg(program.exitCode())
                                    .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
            // The outcome stays Done, as the program works and may accept the next mail.
            continue;
        }
        result.sent[i] = true;
    }
    return result;
}
