/*
 * Makes short-lived certificates for localhost by running the openssl command line tool.
 * MakeLocalhostCertificate() needs one run for a self-signed certificate and two or three for one
 * signed by a private CA; MakeTestCertificate() loads the self-signed kind into Qt's types. The
 * files go to the caller's folder, which must exist. A failing step ends the work and puts its
 * reason in error, which may be null.
 */
#include "TestCertificates.h"

#include "AgentStores.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool openssl(const QDir& folder, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is also false when openssl cannot be started or takes over 15 seconds; the
    // exit code catches a run that ended with an error.
    if (!process.waitForFinished(15000) || process.exitCode() != 0)
        return fail(error, QStringLiteral("openssl could not make a certificate: ")
                               + QString::fromLocal8Bit(process.readAllStandardError()));
    return true;
}

} // namespace

bool MakeLocalhostCertificate(const QString& folder, bool privateCa, QString* error)
{
    const QDir dir(folder);
    const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    // With -nodes the key file is not encrypted, so it can be read without a passphrase.
    // MakeTestCertificate() reads it as QSsl::Ec, so the two must change together.
    const QStringList newKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QStringList selfSigned = {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-days"),
                                    QStringLiteral("2")};
    // Used as the -addext argument of the self-signed certificate and as the first line of
    // server.ext for the other.
    const QString names = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1");
    const QStringList serverKey = {QStringLiteral("-keyout"), path("key.pem"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=localhost")};
    if (!privateCa)
        return openssl(dir,
                       selfSigned + newKey + serverKey
                           + QStringList{QStringLiteral("-addext"), names, QStringLiteral("-out"), path("cert.pem")},
                       error);

    // Only ca.pem is looked for, so ca-key.pem must still lie beside it. Keeping the CA lets a
    // client that trusts ca.pem accept the certificate of a later call, although key.pem and
    // cert.pem are replaced.
    if (!QFile::exists(path("ca.pem"))
        && !openssl(dir,
                    selfSigned + newKey
                        + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=Quillet Test CA/O=Quillet tests"),
                                      QStringLiteral("-keyout"), path("ca-key.pem"), QStringLiteral("-out"),
                                      path("ca.pem")},
                    error))
        return false;
    // Signing takes the extensions from this file; without them the certificate would carry no
    // subjectAltName for localhost and 127.0.0.1.
    if (!writeFileBytes(
            path("server.ext"),
            (names + QStringLiteral("\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")).toUtf8()))
        return fail(error, QStringLiteral("cannot write the certificate extensions"));
    // The request comes first because it writes key.pem and the server.csr that the CA signs; if
    // it fails, the signing is skipped.
    return openssl(dir,
                   QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKey + serverKey
                       + QStringList{QStringLiteral("-out"), path("server.csr")},
                   error)
           && openssl(dir,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                       QStringLiteral("-CA"), path("ca.pem"), QStringLiteral("-CAkey"), path("ca-key.pem"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-extfile"), path("server.ext"), QStringLiteral("-out"), path("cert.pem")},
                      error);
}

bool MakeTestCertificate(const QString& folder, QSslCertificate* certificate, QSslKey* key, QString* error)
{
    if (!MakeLocalhostCertificate(folder, false, error))
        return false;
    const QDir dir(folder);
    // The list is empty when the file is missing or holds no certificate, so first() depends on
    // the check below.
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("the certificate made by openssl cannot be read"));
    *certificate = certificates.first();
    *key = QSslKey(&keyFile, QSsl::Ec);
    // A key that cannot be parsed shows only as a null QSslKey. The certificate is already set by
    // then, so callers must go by the return value.
    return !key->isNull() || fail(error, QStringLiteral("the key made by openssl cannot be read"));
}
