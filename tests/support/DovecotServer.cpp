/*
 * Runs a real dovecot on loopback, with its configuration, accounts, mailboxes and certificate in
 * one temporary folder that the methods reach through path(). start() fills the folder, picks the
 * ports, launches the process and returns once the POP3 port has greeted, so it comes before
 * adding or reading mail. Clients talk to the server over the network, while addMessage(),
 * setFlags() and messages() work directly on the Maildir files. setTls() and setSpecialUse() take
 * effect at the next start().
 */
#include "DovecotServer.h"

#include "AgentStores.h"
#include "TestCertificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Applies to each wait separately: the launch, the greeting, a renewed certificate and the
// shutdown.
constexpr int StartTimeoutMs = 15000;

// Returns false in every case so that callers can report and leave in one statement; a null error
// drops the text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Distinct free loopback ports: all are held open until all are known.
QList<int> freePorts(int count)
{
    std::vector<std::unique_ptr<QTcpServer>> servers;
    QList<int> ports;
    for (int i = 0; i < count; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        // Port 0 lets the system choose. The listeners are destroyed on return, which frees the
        // ports for dovecot to bind.
        servers.back()->listen(QHostAddress::LocalHost, 0);
        ports << servers.back()->serverPort();
    }
    return ports;
}

// An id without an account entry is given as its number.
QString userName(uid_t uid)
{
    const passwd* entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid)
{
    const group* entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

} // namespace

DovecotServer::DovecotServer() = default;

// Runs before the members are destroyed, so dovecot is ended while its temporary folder still
// exists.
DovecotServer::~DovecotServer()
{
    stop();
}

// m_dir is null until start() has created it, so whatever goes through here, log() and caFile()
// included, needs an earlier start().
QString DovecotServer::path(const QString& name) const
{
    return m_dir->filePath(name);
}

// caCertificates() is what a client must trust to verify the server's certificate.
bool DovecotServer::makeCertificate(QString* error)
{
    if (!MakeLocalhostCertificate(m_dir->path(), m_privateCa, error))
        return false;
    // Read back from the file just made, so settings() handed out after a renewal trust the new
    // certificate; settings taken earlier keep the old list.
    m_certificates = QSslCertificate::fromPath(caFile());
    return true;
}

QString DovecotServer::caFile() const
{
    // A self-signed certificate is its own authority, so the server's file serves as the CA file
    // too.
    return path(m_privateCa ? QStringLiteral("ca.pem") : QStringLiteral("cert.pem"));
}

QSslCertificate DovecotServer::serverCertificate() const
{
    // A missing or unreadable file gives a null certificate.
    return QSslCertificate::fromPath(path(QStringLiteral("cert.pem"))).value(0);
}

// Needs a server running with TLS. The signal returns before dovecot has reloaded, so the new
// certificate is awaited on the TLS port; otherwise a client connecting at once could still meet
// the old one.
bool DovecotServer::renewCertificate(QString* error)
{
    if (!makeCertificate(error))
        return false;
    // Dovecot reads its configuration, certificate included, again on SIGHUP.
    ::kill(pid_t(m_process.processId()), SIGHUP);
    return waitForCertificate(serverCertificate(), error);
}

// Until the TLS port presents expected (the fixture only looks, it trusts nothing).
bool DovecotServer::waitForCertificate(const QSslCertificate& expected, QString* error)
{
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        // A connection shows only the certificate of its own handshake, so each round opens a new
        // one.
        QSslSocket socket;
        QEventLoop loop;
        QSslCertificate seen;
        // This socket is not told about the test's CA, so verification normally fails and this
        // signal comes instead of encrypted(). The peer's certificate is already known by then,
        // which is all that is needed.
        QObject::connect(&socket, &QSslSocket::sslErrors, &loop, [&] {
            seen = socket.peerCertificate();
            loop.quit();
        });
        QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
            seen = socket.peerCertificate();
            loop.quit();
        });
        // Waits 20 ms after a failed connection so that the retries do not spin.
        QObject::connect(&socket, &QSslSocket::errorOccurred, &loop,
                         [&] { QTimer::singleShot(20, &loop, &QEventLoop::quit); });
        // Ends the loop at the deadline even if the server accepts the connection and then stays
        // silent.
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        socket.connectToHostEncrypted(host(), quint16(m_tlsPort));
        loop.exec();
        socket.abort();
        if (seen == expected)
            return true;
    }
    return fail(error, QStringLiteral("dovecot did not serve the new certificate in time: ") + log());
}

// Can be called again: the old process is stopped before its folder is replaced, and the new
// server begins with empty mailboxes. Accounts and certificate come before the configuration that
// names them, and the launch comes last.
bool DovecotServer::start(QString* error)
{
    stop();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return fail(error, QStringLiteral("no temporary folder"));
    // Login and auth processes run under other users and must reach the sockets and files here.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);

    QString internalUser, internalGroup, loginUser;
    if (::geteuid() == 0) {
        // Dovecot refuses to run its login processes or mail users as root.
        const passwd* dovecot = getpwnam("dovecot");
        if (!dovecot || !getpwnam("dovenull"))
            return fail(error, QStringLiteral("the dovecot and dovenull users are missing"));
        internalUser = QStringLiteral("dovecot");
        internalGroup = groupName(dovecot->pw_gid);
        loginUser = QStringLiteral("dovenull");
        m_mailUid = int(dovecot->pw_uid);
        m_mailGid = int(dovecot->pw_gid);
    } else {
        // An ordinary user cannot switch to other accounts, so one account fills all the roles.
        internalUser = loginUser = userName(::geteuid());
        internalGroup = groupName(::getegid());
        m_mailUid = int(::geteuid());
        m_mailGid = int(::getegid());
    }

    // Cleared even without TLS, so that a restart after setTls(false) does not keep the
    // certificates of the previous run.
    m_certificates.clear();
    if (m_tls && !makeCertificate(error))
        return false;

    QDir dir(m_dir->path());
    // Folders the mail user must be able to write to; they are handed over below, while run and
    // state stay with the user who starts the server.
    QStringList owned = {QStringLiteral("home"), QStringLiteral("mail")};
    QByteArray passwd;
    for (const QString& name : {user(), secondUser()}) {
        owned << QStringLiteral("mail/") + name;
        for (const char* sub : {"/new", "/cur", "/tmp"})
            owned << QStringLiteral("mail/") + name + QLatin1String(sub);
        passwd += (name + QStringLiteral(":{PLAIN}") + password() + QLatin1Char('\n')).toUtf8();
    }
    for (const QString& sub : QStringList{QStringLiteral("run"), QStringLiteral("state")} + owned)
        dir.mkpath(sub);
    // A failed chown matters only as root, since an ordinary user has just created these folders
    // and owns them.
    for (const QString& folder : owned)
        if (::chown(QFile::encodeName(path(folder)).constData(), m_mailUid, m_mailGid) != 0 && ::geteuid() == 0)
            return fail(error, QStringLiteral("cannot hand the mail folder to the mail user"));

    if (!writeFileBytes(path(QStringLiteral("passwd")), passwd))
        return fail(error, QStringLiteral("cannot write the passwd file"));

    // Four ports are reserved even without TLS; the TLS ones are then recorded as 0, which
    // settings() and imapSettings() check for.
    const QList<int> ports = freePorts(4);
    m_plainPort = ports[0];
    m_tlsPort = m_tls ? ports[1] : 0;
    m_imapPort = ports[2];
    m_imapTlsPort = m_tls ? ports[3] : 0;
    // Named fields, not QString::arg: the configuration itself is full of % variables.
    QString config = QStringLiteral(R"(base_dir = {dir}/run
state_dir = {dir}/state
log_path = {dir}/dovecot.log
protocols = pop3 imap
listen = 127.0.0.1
{ssl}
disable_plaintext_auth = no
auth_mechanisms = plain
default_internal_user = {internal_user}
default_internal_group = {internal_group}
default_login_user = {login_user}
first_valid_uid = 0
auth_failure_delay = 0
mail_location = maildir:{dir}/mail/%u
pop3_uidl_format = %08Xu%08Xv
mailbox_idle_check_interval = 1 secs
namespace inbox {
  inbox = yes
{special_use}}
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {dir}/passwd
}
userdb {
  driver = static
  args = uid={uid} gid={gid} home={dir}/home
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    port = {plain_port}
  }
{tls_listener}}
service imap-login {
  chroot =
  inet_listener imap {
    port = {imap_port}
  }
{imap_tls_listener}}
service anvil {
  chroot =
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
)");
    const QString ssl = m_tls ? QStringLiteral("ssl = yes\nssl_cert = <{dir}/cert.pem\nssl_key = <{dir}/key.pem")
                              : QStringLiteral("ssl = no");
    const QString tlsListener =
        m_tls ? QStringLiteral("  inet_listener pop3s {\n    port = {tls_port}\n    ssl = yes\n  }\n") : QString();
    // The optional blocks go in before the plain fields, because they contain {dir}, {tls_port}
    // and {imap_tls_port} themselves; the other way round those would stay unfilled.
    config.replace(QLatin1String("{ssl}"), ssl);
    config.replace(QLatin1String("{tls_listener}"), tlsListener);
    config.replace(QLatin1String("{imap_tls_listener}"),
                   m_tls ? QStringLiteral("  inet_listener imaps {\n    port = {imap_tls_port}\n    ssl = yes\n  }\n")
                         : QString());
    // The block ends with a newline, so the brace after {special_use} closes the namespace on a
    // line of its own, whether the block is there or empty.
    config.replace(QLatin1String("{special_use}"),
                   m_specialUse
                       ? QStringLiteral("  mailbox Junk {\n    special_use = \\Junk\n    auto = create\n  }\n"
                                        "  mailbox Trash {\n    special_use = \\Trash\n    auto = create\n  }\n")
                       : QString());
    const QList<QPair<const char*, QString>> fields = {{"{dir}", m_dir->path()},
                                                       {"{internal_user}", internalUser},
                                                       {"{internal_group}", internalGroup},
                                                       {"{login_user}", loginUser},
                                                       {"{uid}", QString::number(m_mailUid)},
                                                       {"{gid}", QString::number(m_mailGid)},
                                                       {"{plain_port}", QString::number(m_plainPort)},
                                                       {"{tls_port}", QString::number(m_tlsPort)},
                                                       {"{imap_port}", QString::number(m_imapPort)},
                                                       {"{imap_tls_port}", QString::number(m_imapTlsPort)}};
    for (const auto& [name, value] : fields)
        config.replace(QLatin1String(name), value);
    if (!writeFileBytes(path(QStringLiteral("dovecot.conf")), config.toUtf8()))
        return fail(error, QStringLiteral("cannot write the dovecot configuration"));

    // Error output joins standard output, so waitForGreeting() can report both with one readAll().
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -F keeps dovecot in the foreground, so m_process is the master process itself, and its
    // state, its id for SIGHUP and terminate() all refer to the server.
    m_process.start(QStringLiteral("/usr/sbin/dovecot"),
                    {QStringLiteral("-F"), QStringLiteral("-c"), path(QStringLiteral("dovecot.conf"))});
    if (!m_process.waitForStarted(StartTimeoutMs))
        return fail(error, QStringLiteral("dovecot did not start: ") + m_process.errorString());
    // A server that does not greet is stopped here, so a failed start leaves no process behind.
    // The folder remains, and log() can still be read.
    if (!waitForGreeting(error)) {
        const QString reason = error ? *error : QString();
        stop();
        return fail(error, reason);
    }
    return true;
}

// Ready once the plain port greets; until then connections are refused, so retry.
bool DovecotServer::waitForGreeting(QString* error)
{
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        // Checked in every round, so a dovecot that exits over its configuration is reported at
        // once with its output instead of after the full timeout.
        if (m_process.state() != QProcess::Running)
            return fail(error,
                        QStringLiteral("dovecot stopped: ") + QString::fromLocal8Bit(m_process.readAll()) + log());
        QTcpSocket socket;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            // The greeting may arrive in pieces; the loop goes on until a whole line is there to
            // be read.
            if (socket.canReadLine())
                loop.quit();
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] {
            QTimer::singleShot(20, &loop, &QEventLoop::quit); // not yet listening: try again shortly
        });
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_plainPort));
        loop.exec();
        // Only POP3 is probed, where a greeting begins with "+OK"; any other line leads to another
        // try until the deadline.
        if (socket.canReadLine() && socket.readLine().startsWith("+OK"))
            return true;
    }
    return fail(error, QStringLiteral("dovecot did not greet in time: ") + log());
}

// Does nothing when no process runs, so start() and the destructor may call it freely. Dovecot is
// first asked to end, which lets it close its child processes, and is killed only after the
// timeout. The folder is kept, so mail and log stay readable.
void DovecotServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(StartTimeoutMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
}

RPOP3Host DovecotServer::source(const QString& id) const
{
    RPOP3Host source;
    source.Id = id;
    source.Host = host();
    source.Port = plainPort();
    source.Login = user();
    source.Password = password();
    source.Active = QStringLiteral("yes");
    return source;
}

Pop3Settings DovecotServer::settings(int port, const QString& owner) const
{
    Pop3Settings settings;
    settings.host = host();
    settings.port = port;
    settings.login = owner.isEmpty() ? user() : owner;
    settings.password = password();
    settings.security.caCertificates = m_certificates;
    // Without TLS m_tlsPort is 0, and the second test keeps a port of 0 from counting as the TLS
    // port. For other ports the encryption keeps the default of Pop3Settings.
    if (port == m_tlsPort && m_tlsPort != 0)
        settings.security.encryption = MailEncryption::Tls;
    return settings;
}

ImapSettings DovecotServer::imapSettings(int port, const QString& owner) const
{
    ImapSettings settings;
    settings.host = host();
    settings.port = port;
    settings.login = owner.isEmpty() ? user() : owner;
    settings.password = password();
    settings.security.caCertificates = m_certificates;
    // Unlike settings(), this sets a mode for any port: whatever is not the TLS port gets
    // StartTls.
    settings.security.encryption =
        port == m_imapTlsPort && m_imapTlsPort != 0 ? MailEncryption::Tls : MailEncryption::StartTls;
    return settings;
}

void DovecotServer::addMessage(const QByteArray& raw, const QString& owner)
{
    const QString box = QStringLiteral("mail/") + (owner.isEmpty() ? user() : owner);
    // Dovecot numbers new Maildir messages by the time at the front of their names.
    const QString name = QStringLiteral("%1.M%2P%3.quillet").arg(1700000000 + m_next).arg(m_next).arg(::getpid());
    // One counter serves both accounts and is not reset by start(). The first message is named
    // from 1700000000 and the next from 1700000001, so a later message sorts last whoever owns it.
    ++m_next;
    const QString tmp = path(box + QStringLiteral("/tmp/") + name);
    // The file changes owner while still in tmp/, so the mail user can read it from the moment it
    // appears in new/. A failure ends the whole test program.
    if (!writeFileBytes(tmp, raw) || ::chown(QFile::encodeName(tmp).constData(), m_mailUid, m_mailGid) != 0)
        qFatal("cannot add a message to the test mailbox");
    QFile::rename(tmp, path(box + QStringLiteral("/new/") + name));
}

QStringList DovecotServer::messageFiles(const QString& owner, const QString& folder) const
{
    QStringList files;
    // A folder lies inside the mailbox under a name with a leading dot: "Junk" of alice is
    // mail/alice/.Junk, and an empty folder means the INBOX itself.
    const QString box = QStringLiteral("mail/") + (owner.isEmpty() ? user() : owner)
                        + (folder.isEmpty() ? QString() : QStringLiteral("/.") + folder);
    // Both places count, because a message moves from new/ to cur/ once a mail program has taken
    // note of it. Files in tmp/ are still being delivered and are left out.
    for (const char* sub : {"/new", "/cur"}) {
        const QDir dir(path(box + QLatin1String(sub)));
        for (const QString& name : dir.entryList(QDir::Files))
            files << dir.filePath(name);
    }
    return files;
}

// In POP3 order: dovecot numbers new Maildir messages by the time at the front of their names.
QStringList DovecotServer::sortedMessageFiles(const QString& owner) const
{
    QStringList files = messageFiles(owner);
    // Compares bare file names, since with full paths all of cur/ would come before new/.
    // Comparing as text is enough because the times in addMessage()'s names have the same number
    // of digits.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    return files;
}

int DovecotServer::messageCount(const QString& owner, const QString& folder) const
{
    return int(messageFiles(owner, folder).size());
}

// Maildir keeps the flags after ":2," in a file's name: S seen, T deleted, F flagged ...
QStringList DovecotServer::messageFlags(const QString& owner) const
{
    const QStringList files = sortedMessageFiles(owner);
    QStringList flags;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        // A name ending in ".quillet:2,FS" gives "FS". A message still in new/ has no such mark
        // and gives an empty string, so the list keeps one entry per message and its indexes fit
        // setFlags() and messages().
        const qsizetype at = name.indexOf(QLatin1String(":2,"));
        flags << (at < 0 ? QString() : name.mid(at + 3));
    }
    return flags;
}

bool DovecotServer::setFlags(int index, const QString& flags, const QString& owner)
{
    const QStringList files = sortedMessageFiles(owner);
    if (index < 0 || index >= files.size())
        return false;
    const QFileInfo file(files[index]);
    // Cutting the name at the colon drops the old flags, so the given ones replace them: ":2,S"
    // with "T" becomes ":2,T".
    const QString base = file.fileName().section(QLatin1Char(':'), 0, 0);
    // "../cur/" leads to the same mailbox's cur/ from either folder, so a message in new/ is moved
    // as well, as flags belong in cur/.
    return QFile::rename(file.filePath(),
                         file.dir().filePath(QStringLiteral("../cur/") + base + QStringLiteral(":2,") + flags));
}

// Gives the bytes as stored on disk, without a POP3 session, so reading them here changes no
// flags.
QList<QByteArray> DovecotServer::messages(const QString& owner) const
{
    const QStringList files = sortedMessageFiles(owner);
    QList<QByteArray> result;
    for (const QString& file : files) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        result << f.readAll();
    }
    return result;
}

// Reads the file anew at each call, and gives an empty string while dovecot has not yet created
// it.
QString DovecotServer::log() const
{
    QFile file(path(QStringLiteral("dovecot.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
