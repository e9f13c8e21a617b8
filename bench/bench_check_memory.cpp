// Peak memory of a whole `quillet-check --json` for one large message of each shape: a text
// body of 1 KB lines in UTF-8, the same in windows-1251, quoted-printable text, a base64
// attachment, and a message that is headers only. The message comes from a Maildir or from a
// private dovecot. The figure is the check's peak resident memory (its own high-water mark)
// less that of the same check over an empty mailbox, and its ratio to the message's size.
// Figures: bench/README.md. Not a timed test.
//
//   bench_check_memory [maildir|pop3] [megabytes]   (default: both, 60 MB; pop3 needs dovecot)
#include "records/RPOP3Host.h"
#include "records/RunState.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "support/AgentStores.h"
#include "support/DovecotServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Shape { Text, Charset, QuotedPrintable, Base64, HeadersOnly };
constexpr Shape shapes[] = {Shape::Text, Shape::Charset, Shape::QuotedPrintable, Shape::Base64, Shape::HeadersOnly};

const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Text:
        return "text, UTF-8, 1 KB lines";
    case Shape::Charset:
        return "text, windows-1251 (8bit)";
    case Shape::QuotedPrintable:
        return "quoted-printable text";
    case Shape::Base64:
        return "base64 attachment";
    case Shape::HeadersOnly:
        return "headers only";
    }
    return "";
}

// About `bytes` of message in the shape, with CR LF line ends.
QByteArray message(Shape shape, qsizetype bytes)
{
    QByteArray head = "Message-ID: <big@example.org>\r\nFrom: Big <big@example.org>\r\nSubject: big\r\n"
                      "MIME-Version: 1.0\r\n";
    const auto repeat = [bytes](const QByteArray& line) {
        QByteArray lines;
        lines.reserve(bytes + line.size());
        while (lines.size() < bytes)
            lines += line;
        return lines;
    };
    switch (shape) {
    case Shape::Text:
        return head + "Content-Type: text/plain; charset=UTF-8\r\n\r\n" + repeat(QByteArray(1022, 'x') + "\r\n");
    case Shape::Charset: // a Cyrillic letter, two bytes in UTF-8 and in the text's UTF-16
        return head + "Content-Type: text/plain; charset=windows-1251\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
               + repeat(QByteArray(1022, '\xcf') + "\r\n");
    case Shape::QuotedPrintable: // 1 KB lines of the text, written as 76-character lines
        return head + "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
               + repeat((QByteArray(75, 'x') + "=\r\n").repeated(13) + QByteArray(47, 'x') + "=C3=A9\r\n");
    case Shape::Base64:
        return head
               + "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                 "see the file\r\n--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
                 "Content-Transfer-Encoding: base64\r\n\r\n"
               + repeat(QByteArray(76, 'A') + "\r\n") + "--b--\r\n";
    case Shape::HeadersOnly:
        return head + repeat("X-Note: " + QByteArray(1014, 'h') + "\r\n") + "Content-Type: text/plain\r\n\r\n";
    }
    return head;
}

// Runs the program with its output to /dev/null; its peak resident memory in KB, or -1. By
// fork and exec, not vfork: the peak a process reports starts at the resident memory of what
// it was made from, which is this small process as it is now (no message held), not its own
// peak so far.
long peakKb(const QString& program, const QStringList& args, int* exitCode)
{
    QList<QByteArray> owned{QFile::encodeName(program)};
    for (const QString& arg : args)
        owned.append(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return usage.ru_maxrss;
}

class Check
{
public:
    explicit Check(const QString& program) : m_program(program) { m_state.setFolder(m_folder.path()); }

    // The stores of a check of the Maildir alone.
    void useMaildir(const QString& maildir)
    {
        QStringList settings;
        SetSetting(settings, SettingKeys::MaildirPath, maildir);
        SetSetting(settings, SettingKeys::MailSpoolPath, m_folder.filePath(QStringLiteral("no-spool")));
        SetSetting(settings, SettingKeys::Password, QStringLiteral("heron"));
        SaveStore(m_state.SettingsPath, settings);
        RPOP3Host express;
        express.Id = AgentIdExpress;
        express.Name = QStringLiteral("Outlook Express");
        express.Active = QStringLiteral("yes");
        SaveStore(m_state.SourceListPath, {POP3HostToStr(express)});
        m_extra.clear();
    }
    // The stores of a check of the dovecot alone.
    void usePop3(const DovecotServer& server)
    {
        QStringList settings;
        SetSetting(settings, SettingKeys::MaildirPath, m_folder.filePath(QStringLiteral("no-maildir")));
        SetSetting(settings, SettingKeys::MailSpoolPath, m_folder.filePath(QStringLiteral("no-spool")));
        SetSetting(settings, SettingKeys::Password, QStringLiteral("heron"));
        SaveStore(m_state.SettingsPath, settings);
        RPOP3Host source = server.source(QStringLiteral("0101001abc"));
        source.Active = QStringLiteral("yes");
        SaveStore(m_state.SourceListPath, {POP3HostToStr(source)});
        m_extra = {QStringLiteral("--ca-file"), server.caFile()};
    }
    long run(int* exitCode) const
    {
        return peakKb(m_program,
                      QStringList{QStringLiteral("--json"), QStringLiteral("--folder"), m_folder.path()} + m_extra,
                      exitCode);
    }

private:
    QString m_program;
    QTemporaryDir m_folder;
    RunState m_state;
    QStringList m_extra;
};

void printRow(const char* source, Shape shape, qsizetype size, long baseKb, long peak, int exitCode)
{
    const double mb = double(peak - baseKb) / 1024.0;
    const double sizeMb = double(size) / (1024.0 * 1024.0);
    printf("%-8s %-28s %6.1f MB message: peak %7.1f MB above an empty check (%.2f x)%s\n", source, shapeName(shape),
           sizeMb, mb, mb / sizeMb, exitCode == 0 ? "" : "  [exit status not 0]");
    fflush(stdout);
}

void benchMaildir(const QString& program, qsizetype bytes)
{
    QTemporaryDir dir;
    const QString maildir = dir.filePath(QStringLiteral("Maildir"));
    makeMaildir(maildir);
    Check check(program);
    check.useMaildir(maildir);
    int exitCode = 0;
    const long base = check.run(&exitCode);
    for (Shape shape : shapes) {
        for (const QString& sub : {QStringLiteral("/new"), QStringLiteral("/cur")})
            for (const QString& name : QDir(maildir + sub).entryList(QDir::Files))
                QFile::remove(maildir + sub + u'/' + name);
        qsizetype size = 0;
        {
            const QByteArray raw = message(shape, bytes);
            size = raw.size();
            deliverToMaildir(maildir, raw, 1765700000, 1);
        }
        const long peak = check.run(&exitCode);
        printRow("Maildir", shape, size, base, peak, exitCode);
    }
}

void benchPop3(const QString& program, qsizetype bytes)
{
    for (Shape shape : shapes) {
        DovecotServer server;
        QString error;
        if (!server.start(&error)) {
            fprintf(stderr, "dovecot: %s\n", qPrintable(error));
            return;
        }
        Check check(program);
        check.usePop3(server);
        int exitCode = 0;
        const long base = check.run(&exitCode);
        qsizetype size = 0;
        {
            const QByteArray raw = message(shape, bytes);
            size = raw.size();
            server.addMessage(raw);
        }
        const long peak = check.run(&exitCode);
        printRow("POP3", shape, size, base, peak, exitCode);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString which = args.value(0);
    const qsizetype megabytes = args.size() > 1 ? args[1].toLongLong() : 60;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/quillet-check");
    if (!QFile::exists(program)) {
        fprintf(stderr, "no %s: build the app first\n", qPrintable(program));
        return 1;
    }
    if (which.isEmpty() || which == QLatin1String("maildir"))
        benchMaildir(program, megabytes << 20);
    if (which.isEmpty() || which == QLatin1String("pop3"))
        benchPop3(program, megabytes << 20);
    return 0;
}
