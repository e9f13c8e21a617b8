#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// A real SMTP submission server on loopback for the sending tests: Debian's aiosmtpd, run by
// smtp_test_server.py beside this file, with AUTH (only over TLS unless the mode is Plain) and
// delivery into a Maildir that the test reads. Its certificate is issued by a private CA of its
// own (caFile()), for "localhost" and 127.0.0.1. Stops when the object dies.
class SmtpTestServer
{
public:
    enum class Mode { StartTls, Tls, Plain };

    explicit SmtpTestServer(Mode mode = Mode::StartTls) : m_mode(mode) {}
    ~SmtpTestServer();

    // Before start(): the server takes a message's data and never answers it.
    void setStallOnData(bool on) { m_stall = on; }
    // Runs then once the server holds a message it will not answer (with setStallOnData).
    void whenStalled(const std::function<void()>& then);
    bool start(QString* error = nullptr); // false with the reason (and the server's output)

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("alice@example.org"); }
    QString password() const { return QStringLiteral("s3cret pass"); }
    QString caFile() const;
    // The delivered messages, each with a "Delivered-To" line per envelope recipient first.
    QList<QByteArray> messages() const;
    QString log();

private:
    Mode m_mode;
    bool m_stall = false;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QByteArray m_output;
};
