#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A sendmail program for tests: a small script in a temporary folder that stores the
// arguments and the message of every call and exits with a status chosen per call.
class RecordingSendmail
{
public:
    RecordingSendmail();

    QString path() const;
    // The exit status of calls 1, 2, ...; calls past the list exit with 0.
    void setExitStatuses(const QList<int>& statuses);

    int callCount() const;
    // Call numbers start at 1.
    QByteArray message(int call) const;
    QStringList arguments(int call) const;

private:
    QByteArray readFile(const QString& name) const;
    QTemporaryDir m_dir;
};
