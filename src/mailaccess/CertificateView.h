#pragma once
#include <QSslCertificate>
#include <QString>
#include <QStringList>

// A server's certificate in the words the certificate dialog shows.
struct CertificateView
{
    QString source;       // the source as the user knows it
    bool changed = false; // another certificate was trusted for this source before
    QString subject;      // "CN=..., O=..."
    QString names;        // the host names and addresses it is issued for
    QString issuer;
    QString validFrom; // UTC, "yyyy-MM-dd hh:mm:ss UTC"
    QString validUntil;
    QString fingerprint;  // SHA-256, upper-case hex pairs joined by ":"
    QStringList problems; // why it was not trusted
};

CertificateView DescribeCertificate(const QSslCertificate& certificate);
