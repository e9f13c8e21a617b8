#pragma once
#include "mailaccess/MailEncryption.h"

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <optional>

// The choice as the user sees it: "TLS on connect", "STLS", "None: send the password unencrypted".
QString Pop3EncryptionCaption(MailEncryption encryption);
// TLS on connect for port 995, STLS otherwise.
MailEncryption DefaultPop3Encryption(int port);

// What one POP3 session needs to know to protect itself; a value given to the session.
struct Pop3Security
{
    std::optional<MailEncryption> encryption; // nullopt: the port's default
    // The one certificate the user trusted for this source despite trust errors; null: none.
    QSslCertificate pinnedCertificate = QSslCertificate();
    // Trusted beside the system's certificate authorities (a private CA).
    QList<QSslCertificate> caCertificates;
    // A server on this machine that offers no STLS is talked to plainly: nothing travels. Off
    // when the user chose STLS for the source.
    bool loopbackMayBePlain = true;
};

// Why a handshake failed over the server's certificate, kept from the failed handshake.
struct CertificateRefusal
{
    enum Kind {
        None,      // the certificate was not the problem
        Untrusted, // only trust errors: the user may trust this certificate for the source
        Changed,   // a certificate was trusted for the source, and the server showed another
        Invalid,   // errors no exception covers (expired, revoked, bad signature, ...)
    };
    Kind kind = None;
    QSslCertificate certificate = QSslCertificate(); // the server's own certificate, as presented
    QStringList errors;                              // the verification errors, as the TLS library words them
};

// The verification errors a certificate exception may cover: only the certificate's trust
// (self-signed, unknown or untrusted issuer) and its name. Expiry, revocation, purpose and
// signature faults are never covered.
bool IsCoverableByException(QSslError::SslError error);

// Sorts the errors of a handshake: whether the pin covers them (accept), or why not.
CertificateRefusal::Kind JudgeCertificate(const QList<QSslError>& errors, const QSslCertificate& presented,
                                          const QSslCertificate& pinned);
