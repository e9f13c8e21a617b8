// The bounds of reading mail: peak memory and time for one 60 MB message (a text body and an
// attachment) from a private dovecot, a Maildir and an mbox spool; the time for 50,000 tiny
// messages from dovecot, with and without the progress window, next to a minimal pipelined
// client. Peak memory is the process's high-water mark, reset just before the retrieval
// (/proc/self/clear_refs), less the resident memory at that moment. Figures: bench/README.md.
//
//   QT_QPA_PLATFORM=offscreen bench_limits [big|local|tiny]   (needs dovecot, as the tests do)
//   QUILLET_BENCH_TINY=10000 bench_limits tiny                 (another number of tiny messages)
#include "mailaccess/AgentPaths.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "mailaccess/Pop3Mail.h"
#include "mailaccess/ui/TProgressForm.h"
#include "support/AgentStores.h"
#include "support/DovecotServer.h"
#include "BenchTimer.h"
#include "MinimalPop3.h"

#include <QApplication>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool startServer(DovecotServer& server)
{
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "dovecot: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run
{
    double seconds = 0;
    double cpu = 0;
    double peakMb = 0;
    qsizetype units = 0;
    qint64 bodyChars = 0;
};

// One retrieval into list: wall and CPU time, peak memory above the start.
Run measure(const std::function<bool(TMailUnitList&)>& retrieve)
{
    Run run;
    TMailUnitList list;
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (!retrieve(list))
        fprintf(stderr, "retrieval failed\n");
    run.seconds = seconds(clock);
    run.cpu = cpuSeconds() - cpuBefore;
    run.peakMb = (statusKb("VmHWM:") - before) / 1024.0;
    run.units = list.size();
    for (const TMailUnit& unit : list)
        run.bodyChars += unit.Body.size();
    return run;
}

Run receive(DovecotServer& server, Pop3Progress* progress)
{
    return measure([&](TMailUnitList& list) {
        const MailSessionResult result = ReceivePOP3Mail(list, server.settings(server.plainPort()), progress);
        if (!result.done())
            fprintf(stderr, "%s\n", qPrintable(result.failure));
        return result.done();
    });
}

enum class BigBody { Utf8Text, Cp1251Text, QuotedPrintableText, Attachment };
constexpr BigBody bigBodies[] = {BigBody::Utf8Text, BigBody::Cp1251Text, BigBody::QuotedPrintableText,
                                 BigBody::Attachment};

const char* bodyName(BigBody body)
{
    switch (body) {
    case BigBody::Utf8Text:
        return "text body";
    case BigBody::Cp1251Text:
        return "text body in windows-1251";
    case BigBody::QuotedPrintableText:
        return "quoted-printable text body";
    case BigBody::Attachment:
        return "base64 attachment";
    }
    return "";
}

// Local stores hold their messages with LF line ends, as delivery agents write them.
QByteArray bigMessage(BigBody body, qsizetype bytes, const QByteArray& eol = "\r\n")
{
    QByteArray head = "Message-ID: <big@example.org>" + eol + "From: Big <big@example.org>" + eol + "Subject: big" + eol
                      + "MIME-Version: 1.0" + eol;
    QByteArray line(76, body == BigBody::Cp1251Text ? '\xcf' : 'x'); // a Cyrillic letter, two bytes in UTF-8
    line += eol;
    QByteArray lines;
    lines.reserve(bytes + 100);
    while (lines.size() < bytes)
        lines += line;
    switch (body) {
    case BigBody::Utf8Text:
        return head + "Content-Type: text/plain; charset=UTF-8" + eol + eol + lines;
    case BigBody::Cp1251Text:
        return head + "Content-Type: text/plain; charset=windows-1251" + eol + "Content-Transfer-Encoding: 8bit" + eol
               + eol + lines;
    case BigBody::QuotedPrintableText:
        return head + "Content-Type: text/plain; charset=UTF-8" + eol + "Content-Transfer-Encoding: quoted-printable"
               + eol + eol + lines;
    case BigBody::Attachment:
        break;
    }
    return head + "Content-Type: multipart/mixed; boundary=\"b\"" + eol + eol + "--b" + eol + "Content-Type: text/plain"
           + eol + eol + "see the file" + eol + "--b" + eol + "Content-Type: application/octet-stream; name=\"big.bin\""
           + eol + "Content-Transfer-Encoding: base64" + eol + eol + lines + "--b--" + eol;
}

void printBig(const char* where, BigBody body, const Run& run, qsizetype size)
{
    printf("60 MB message, %s, %s: %.2f s, peak +%.0f MB = %.2f x its %.1f MB; body %lld characters\n", where,
           bodyName(body), run.seconds, run.peakMb, run.peakMb * 1048576.0 / size, size / 1048576.0,
           static_cast<long long>(run.bodyChars));
}

void benchBig()
{
    for (const BigBody body : bigBodies) {
        DovecotServer server;
        if (!startServer(server))
            return;
        qsizetype size = 0;
        {
            const QByteArray raw = bigMessage(body, 60 << 20);
            size = raw.size();
            server.addMessage(raw);
        }
        printBig("POP3", body, receive(server, nullptr), size);
    }
}

// The same message in a Maildir and in an mbox spool. The spool is read whole, so its bytes are
// counted apart: the figure per message is the peak above the spool as read.
void benchLocal()
{
    for (const BigBody body : bigBodies) {
        QTemporaryDir dir;
        AgentPaths paths;
        paths.maildir = dir.filePath(QStringLiteral("Maildir"));
        paths.mailSpool = dir.filePath(QStringLiteral("spool"));
        qsizetype size = 0;
        {
            const QByteArray raw = bigMessage(body, 60 << 20, "\n");
            size = raw.size();
            makeMaildir(paths.maildir);
            deliverToMaildir(paths.maildir, raw, 1765700000, 1);
            writeFileBytes(paths.mailSpool, mboxEntry(raw, "big@example.org", QDateTime::currentDateTime()));
        }
        printBig("Maildir", body, measure([&](TMailUnitList& list) { return ReceiveMapiMail(list, paths); }), size);
        Run spool = measure([&](TMailUnitList& list) { return ReceiveOutlookMail(list, paths); });
        spool.peakMb -= size / 1048576.0;
        printBig("mbox spool (above the spool read whole)", body, spool, size);
    }
}

void benchTiny()
{
    const int asked = qEnvironmentVariableIntValue("QUILLET_BENCH_TINY"); // fewer, for a quick look
    const int Count = asked > 0 ? asked : 50000;
    DovecotServer server;
    if (!startServer(server))
        return;
    for (int i = 0; i < Count; ++i)
        server.addMessage("Message-ID: <t" + QByteArray::number(i)
                          + "@example.org>\r\nFrom: a@example.org\r\n"
                            "Subject: tiny "
                          + QByteArray::number(i) + "\r\n\r\nhi\r\n");
    const Run first = receive(server, nullptr); // dovecot indexes the mailbox on the first session
    printf("%d tiny messages, first session (dovecot indexes): %.2f s, %lld read\n", Count, first.seconds,
           static_cast<long long>(first.units));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(server.caCertificates());
    QSslConfiguration::setDefaultConfiguration(config);
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuSeconds();
        const int read = minimalPipelinedDownload(server.plainPort(), server.user(), server.password());
        printf("%d tiny messages, minimal pipelined client: %.2f s, CPU %.2f s, %d read\n", Count, seconds(clock),
               cpuSeconds() - cpuBefore, read);
        const Run plain = receive(server, nullptr);
        printf("%d tiny messages, no window: %.2f s (%.1f us per message), CPU %.2f s, %lld read\n", Count,
               plain.seconds, plain.seconds * 1e6 / Count, plain.cpu, static_cast<long long>(plain.units));
        TProgressForm form;
        const Run window = receive(server, &form);
        printf("%d tiny messages, progress window: %.2f s, CPU %.2f s, %lld read\n", Count, window.seconds, window.cpu,
               static_cast<long long>(window.units));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray which = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (which.isEmpty() || which == "tiny")
        benchTiny();
    if (which.isEmpty() || which == "big")
        benchBig();
    if (which.isEmpty() || which == "local")
        benchLocal();
    return 0;
}
