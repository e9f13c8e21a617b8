#pragma once
// What the mail-server benchmarks share: the mixed mailbox they fill, and a client run in a child
// process of its own, so wall time, CPU time and peak memory (max RSS) are that client's alone.
#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace benchmail {

// Deterministic mixed mail: short plain texts, QP alternatives, base64 attachments.
inline QByteArray makeMessage(int i, QRandomGenerator& random)
{
    auto words = [&](int bytes) {
        static const char* vocabulary[] = {"offer",  "meeting", "Grüße", "invoice",  "tomorrow", "the",   "and",
                                           "report", "price",   "free",  "delivery", "schedule", "please"};
        QByteArray text;
        while (text.size() < bytes) {
            text += vocabulary[random.bounded(13)];
            text += (text.size() % 70 < 8) ? "\r\n" : " ";
        }
        return text + "\r\n";
    };
    QByteArray head = "Message-ID: <bench." + QByteArray::number(i)
                      + "@example.org>\r\n"
                        "Date: Mon, 14 Dec 2026 10:"
                      + QByteArray::number(10 + i % 50)
                      + ":00 +0100\r\n"
                        "From: =?UTF-8?Q?J=C3=BCrgen_"
                      + QByteArray::number(i) + "?= <sender" + QByteArray::number(i % 97)
                      + "@example.org>\r\n"
                        "To: alice@example.org\r\nSubject: =?UTF-8?B?"
                      + QByteArray("Nachricht Nr. ").append(QByteArray::number(i)).toBase64()
                      + "?=\r\n"
                        "MIME-Version: 1.0\r\n";
    const int kind = i % 20;
    if (kind < 11) // plain text, 2 to 12 KB
        return head + "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
               + words(2000 + random.bounded(10000));
    if (kind < 17) { // alternative, QP
        const QByteArray text = words(6000 + random.bounded(20000));
        return head
               + "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\n"
                 "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
               + text
               + "--alt\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: "
                 "quoted-printable\r\n\r\n"
                 "<html><body><p>"
               + text + "</p></body></html>\r\n--alt--\r\n";
    }
    // with a base64 attachment of 20 to 140 KB, one in five hundred of a megabyte
    QByteArray blob(i % 500 == 17 ? 1 << 20 : 20000 + random.bounded(120000), Qt::Uninitialized);
    for (char& c : blob)
        c = char(random.generate());
    QByteArray encoded = blob.toBase64();
    QByteArray wrapped;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        wrapped += encoded.mid(at, 76) + "\r\n";
    return head
           + "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n--mix\r\n"
             "Content-Type: text/plain; charset=ISO-8859-1\r\n\r\n"
           + words(1500)
           + "--mix\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n"
           + wrapped + "--mix--\r\n";
}

struct ChildResult
{
    double wallSeconds = 0, cpuSeconds = 0, peakMb = 0;
    int exitCode = -1;
};

// The child is started by a small python launcher: a process's peak RSS counts the memory of
// whatever it was forked or spawned from, and this program is large by the time it measures.
inline const char* const Launcher = R"(
import os, sys, time
t = time.monotonic()
pid = os.fork()
if pid == 0:
    fd = os.open(os.devnull, os.O_WRONLY)
    os.dup2(fd, 1)
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
print(time.monotonic() - t, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, os.waitstatus_to_exitcode(status))
)";

inline ChildResult runChild(const QStringList& arguments)
{
    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QLatin1String(Launcher)} + arguments);
    launcher.waitForFinished(-1);
    const QList<QByteArray> figures = launcher.readAllStandardOutput().simplified().split(' ');
    ChildResult result;
    if (figures.size() == 4) {
        result.wallSeconds = figures[0].toDouble();
        result.cpuSeconds = figures[1].toDouble();
        result.peakMb = figures[2].toDouble() / 1024.0;
        result.exitCode = figures[3].toInt();
    }
    return result;
}

// One run's figures: its wall time as the iteration's, its CPU time, peak memory and the rate
// over a mailbox of that many bytes; a client that failed marks the benchmark as failed.
inline void report(benchmark::State& state, const ChildResult& r, qint64 mailboxBytes)
{
    if (r.exitCode != 0)
        state.SkipWithError("the client failed");
    state.SetIterationTime(r.wallSeconds);
    state.counters["cpu_s"] = r.cpuSeconds;
    state.counters["peak_MB"] = r.peakMb;
    state.counters["MB/s"] = mailboxBytes / 1e6 / r.wallSeconds;
}

} // namespace benchmail
