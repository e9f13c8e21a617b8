#pragma once
#include "mailaccess/ImapMail.h"
#include "mailaccess/MailSession.h"
#include "records/RPOP3Host.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private dovecot serving POP3 and IMAP on loopback, for tests and benchmarks.
//
// start() writes its own configuration into a temporary folder (base_dir, state, log, a
// passwd-file with one user, a Maildir per user, a self-signed certificate made with openssl for
// "localhost" and 127.0.0.1), picks two free ports and runs `dovecot -F` until the object dies.
// The plain port offers STLS; the TLS port speaks TLS at once. Trust caCertificates() in the
// client to verify the server. After setTls(false) there is no TLS at all: no certificate, no TLS
// port (tlsPort() is 0), no STLS, and the plain port takes USER/PASS in the clear. Works as root (login processes as dovenull, mail as the dovecot
// user) and as an ordinary user (everything as that user).
//
//     DovecotServer server;
//     ASSERT_TRUE(server.start(&error)) << error.toStdString();
//     server.addMessage(raw);                      // message 1, then 2, ...
//     ReceivePOP3Mail(list, server.settings(server.plainPort()));
class DovecotServer
{
public:
    DovecotServer();
    ~DovecotServer(); // stops the server

    void setTls(bool on) { m_tls = on; } // before start(); on by default
    // Before start(): the server's certificate is issued by a private CA of its own (then
    // caCertificates() is that CA alone) instead of being self-signed.
    void setPrivateCa(bool on) { m_privateCa = on; }
    // A new key and certificate (self-signed, or from the same private CA), served from the
    // next connection on; false with the reason.
    bool renewCertificate(QString* error = nullptr);
    bool start(QString* error = nullptr); // false with the reason (and dovecot's log)
    void stop();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int plainPort() const { return m_plainPort; }
    int tlsPort() const { return m_tlsPort; }
    int imapPort() const { return m_imapPort; }       // STARTTLS offered (unless setTls(false))
    int imapTlsPort() const { return m_imapTlsPort; } // TLS at once
    // Before start(): whether the folders Junk and Trash exist from the start with their
    // special-use attributes (\\Junk, \\Trash); on by default.
    void setSpecialUse(bool on) { m_specialUse = on; }
    QString user() const { return QStringLiteral("alice"); }
    QString password() const { return QStringLiteral("s3cret pass"); }
    // A second account on the same server, with the same password.
    QString secondUser() const { return QStringLiteral("carol"); }
    QList<QSslCertificate> caCertificates() const { return m_certificates; }
    // An active mail source of this server's plain port, for the stores of a test.
    RPOP3Host source(const QString& id) const;
    QString caFile() const; // the PEM file of caCertificates()
    // A session's settings for port (TLS at once on tlsPort()), trusting caCertificates(), as
    // owner (empty: user()).
    Pop3Settings settings(int port, const QString& owner = QString()) const;
    // The same for IMAP: TLS at once on imapTlsPort(), STARTTLS on imapPort().
    ImapSettings imapSettings(int port, const QString& owner = QString()) const;
    QSslCertificate serverCertificate() const; // the certificate the server presents

    // Appends a message to the mailbox of owner (empty: user()); it is the last message of the
    // next session.
    void addMessage(const QByteArray& raw, const QString& owner = QString());
    // The messages of a mailbox as stored now (after a session's deletions), in POP3 order.
    QList<QByteArray> messages(const QString& owner = QString()) const;
    // Messages of owner's INBOX, or of one of its folders ("Junk").
    int messageCount(const QString& owner = QString(), const QString& folder = QString()) const;
    // The Maildir flags of each INBOX message in POP3 order ("S" seen, "T" marked deleted ...).
    QStringList messageFlags(const QString& owner = QString()) const;
    // Sets the flags of the index-th message (0-based), as another mail program would.
    bool setFlags(int index, const QString& flags, const QString& owner = QString());
    QString log() const; // dovecot's log, for failure reports

private:
    QString path(const QString& name) const;
    bool makeCertificate(QString* error);
    bool waitForCertificate(const QSslCertificate& expected, QString* error);
    QStringList messageFiles(const QString& owner, const QString& folder = QString()) const;
    QStringList sortedMessageFiles(const QString& owner) const;
    bool waitForGreeting(QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_plainPort = 0;
    int m_tlsPort = 0;
    int m_imapPort = 0;
    int m_imapTlsPort = 0;
    bool m_specialUse = true;
    int m_mailUid = -1, m_mailGid = -1;
    int m_next = 0;
    bool m_tls = true;
    bool m_privateCa = false;
    QList<QSslCertificate> m_certificates;
};
