#pragma once
// Certificates for the test servers on loopback, made with openssl.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A new key and certificate for "localhost" and 127.0.0.1, written as key.pem and cert.pem into
// folder. Self-signed; or, with privateCa, issued by the CA of ca.pem and ca-key.pem in folder,
// made on first use, so that a renewed certificate comes from the same CA. False with the reason.
bool MakeLocalhostCertificate(const QString& folder, bool privateCa, QString* error);

// A self-signed certificate as above, read back with its key.
bool MakeTestCertificate(const QString& folder, QSslCertificate* certificate, QSslKey* key, QString* error);
