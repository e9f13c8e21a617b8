// The bounds of a POP3 retrieval against a private dovecot: peak memory and time for one 60 MB
// message (a text body and an attachment), and the time for 50,000 tiny messages, with and
// without the progress window. Peak memory is the process's high-water mark, reset just before
// the retrieval (/proc/self/clear_refs), less the resident memory at that moment.
// Figures: bench/README.md.
//
//   QT_QPA_PLATFORM=offscreen bench_limits [big|tiny]   (needs dovecot, as the tests do)
#include "mailaccess/Pop3Mail.h"
#include "mailaccess/ui/TProgressForm.h"
#include "support/DovecotServer.h"
#include "BenchTimer.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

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
    setPop3ExtraCaCertificates(server.caCertificates());
    return true;
}

struct Run
{
    double seconds = 0;
    double peakMb = 0;
    qsizetype units = 0;
    qint64 bodyChars = 0;
};

Run receive(DovecotServer& server, Pop3Progress* progress)
{
    Run run;
    TMailUnitList list;
    QString failure;
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    if (!ReceivePOP3Mail(list, server.plainPort(), server.host(), server.user(), server.password(), progress, &failure))
        fprintf(stderr, "retrieval failed: %s\n", qPrintable(failure));
    run.seconds = seconds(clock);
    run.peakMb = (statusKb("VmHWM:") - before) / 1024.0;
    run.units = list.size();
    for (const TMailUnit& unit : list)
        run.bodyChars += unit.Body.size();
    return run;
}

QByteArray bigMessage(bool attachment, qsizetype bytes)
{
    QByteArray head = "Message-ID: <big@example.org>\r\nFrom: Big <big@example.org>\r\nSubject: big\r\n"
                      "MIME-Version: 1.0\r\n";
    QByteArray line(76, 'x');
    line += "\r\n";
    QByteArray lines;
    lines.reserve(bytes + 100);
    while (lines.size() < bytes)
        lines += line;
    if (!attachment)
        return head + "Content-Type: text/plain; charset=UTF-8\r\n\r\n" + lines;
    return head + "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                  "see the file\r\n--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\n" + lines + "--b--\r\n";
}

void benchBig()
{
    for (const bool attachment : {false, true}) {
        DovecotServer server;
        if (!startServer(server))
            return;
        qsizetype size = 0;
        {
            const QByteArray raw = bigMessage(attachment, 60 << 20);
            size = raw.size();
            server.addMessage(raw);
        }
        const Run run = receive(server, nullptr);
        printf("60 MB message, %s: %.2f s, peak +%.0f MB = %.2f x its %.1f MB; body %lld characters\n",
               attachment ? "base64 attachment" : "text body", run.seconds, run.peakMb, run.peakMb * 1048576.0 / size,
               size / 1048576.0, static_cast<long long>(run.bodyChars));
    }
}

void benchTiny()
{
    constexpr int Count = 50000;
    DovecotServer server;
    if (!startServer(server))
        return;
    for (int i = 0; i < Count; ++i)
        server.addMessage("Message-ID: <t" + QByteArray::number(i) + "@example.org>\r\nFrom: a@example.org\r\n"
                          "Subject: tiny " + QByteArray::number(i) + "\r\n\r\nhi\r\n");
    const Run first = receive(server, nullptr); // dovecot indexes the mailbox on the first session
    printf("50,000 tiny messages, first session (dovecot indexes): %.2f s, %lld read\n", first.seconds,
           static_cast<long long>(first.units));
    const Run plain = receive(server, nullptr);
    printf("50,000 tiny messages, no window: %.2f s (%.1f us per message), %lld read\n", plain.seconds,
           plain.seconds * 1e6 / Count, static_cast<long long>(plain.units));
    TProgressForm form;
    const Run window = receive(server, &form);
    printf("50,000 tiny messages, progress window: %.2f s, %lld read\n", window.seconds,
           static_cast<long long>(window.units));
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
    return 0;
}
