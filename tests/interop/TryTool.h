#pragma once
// What the by-hand interop tools share: the connection options and their reading, and how a
// session's result is printed. The password comes from a file or the environment, never from
// the command line, where other users of the machine can read it.
#include "mailaccess/MailSession.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSslCertificate>
#include <QTextStream>
#include <cstdio>
#include <optional>

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline const char* statusWord(MailSessionResult::Status status)
{
    switch (status) {
    case MailSessionResult::Status::Done:
        return "done";
    case MailSessionResult::Status::Cancelled:
        return "cancelled";
    case MailSessionResult::Status::Failed:
        return "failed";
    case MailSessionResult::Status::Refused:
        return "refused";
    }
    return "?";
}

inline void printResult(const char* what, const MailSessionResult& result)
{
    out() << what << ": " << statusWord(result.status);
    if (!result.failure.isEmpty())
        out() << ": " << result.failure;
    out() << "\n";
    for (const QString& line : result.skipped)
        out() << "  skipped: " << line << "\n";
    for (const QString& error : result.refusal.errors)
        out() << "  certificate: " << error << "\n";
}

inline QString shown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

// Positions from 1, "1,3"; nullopt for anything else.
inline std::optional<QList<int>> positions(const QString& text)
{
    QList<int> result;
    for (const QString& word : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int position = word.trimmed().toInt(&ok);
        if (!ok || position < 1)
            return std::nullopt;
        result.append(position);
    }
    return result;
}

// The options of the server and how to reach it.
struct ConnectionOptions
{
    QCommandLineOption host{"host", "Server name or address.", "host", "127.0.0.1"};
    QCommandLineOption port{"port", "Server port.", "port"};
    QCommandLineOption user{"user", "Login.", "login"};
    QCommandLineOption passwordFile{"password-file", "File whose first line is the password.", "file"};
    QCommandLineOption encryption{"encryption", "tls, starttls or none (default: the port's).", "word"};
    QCommandLineOption caFile{"ca-file", "Certificates to trust beside the system's.", "file"};

    void addTo(QCommandLineParser& parser) const
    {
        parser.addOptions({host, port, user, passwordFile, encryption, caFile});
    }

    // Fills the connection fields of settings, the password from the file or from the variable;
    // false, having said why, for a value that cannot be used.
    template <class Settings>
    bool read(const QCommandLineParser& parser, const char* passwordVariable, Settings& settings) const
    {
        settings.host = parser.value(host);
        settings.port = parser.value(port).toInt();
        settings.login = parser.value(user);
        if (parser.isSet(passwordFile)) {
            QFile file(parser.value(passwordFile));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read the password file\n");
                return false;
            }
            settings.password = QString::fromUtf8(file.readLine(4096)).trimmed();
        } else {
            settings.password = qEnvironmentVariable(passwordVariable);
        }
        if (parser.isSet(encryption)) {
            settings.security.encryption = MailEncryptionFromWord(parser.value(encryption));
            if (!settings.security.encryption) {
                std::fprintf(stderr, "unknown encryption word (tls, starttls, none)\n");
                return false;
            }
            settings.security.loopbackMayBePlain = settings.security.encryption != MailEncryption::StartTls;
        }
        if (parser.isSet(caFile)) {
            settings.security.caCertificates = QSslCertificate::fromPath(parser.value(caFile));
            if (settings.security.caCertificates.isEmpty()) {
                std::fprintf(stderr, "no certificate in the CA file\n");
                return false;
            }
        }
        return true;
    }
};
