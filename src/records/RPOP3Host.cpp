#include "records/RPOP3Host.h"

#include "platform/PasswordVault.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Store.h"

#include <QTime>

bool RPOP3Host::isAgent() const
{
    return Id == AgentIdOutlook || Id == AgentIdExpress || Id == AgentIdUndefined;
}

void ClearPOP3Host(RPOP3Host& host) { host = RPOP3Host{}; }

void StrToPOP3Host(const QString& line, RPOP3Host& host, int row)
{
    ClearPOP3Host(host);
    const SplitFields split = SplitRecordLine(line);
    if (!split.complete || split.fields.size() < 7)
        return;
    const QStringList& f = split.fields;
    host.Id = f[0];
    host.Name = f[1];
    host.Host = f[2];
    bool ok = false;
    const int port = f[3].trimmed().toInt(&ok, 10);
    if (!ok) {
        QString where = QStringLiteral("the Port of the mail source \"%1\"").arg(!host.Name.isEmpty() ? host.Name : !host.Host.isEmpty() ? host.Host : host.Id);
        if (row > 0)
            where += QStringLiteral(" on line %1 of %2").arg(row).arg(SourcesFileName);
        throw QuilletError(QStringLiteral("'%1' is not a valid integer value: %2").arg(f[3], where));
    }
    host.Port = port;
    host.Login = f[4];
    host.Password = PasswordVault::unprotect(f[5], &host.PasswordProblem);
    host.Active = f[6];
}

QString POP3HostToStr(const RPOP3Host& host)
{
    if (host.Id.isEmpty())
        return {};
    return RecordLineWriter()
        .field(host.Id)
        .field(host.Name)
        .field(host.Host)
        .field(QString::number(host.Port))
        .field(host.Login)
        .field(PasswordVault::protect(host.Password))
        .field(host.Active)
        .line();
}

QString MakeSourceId()
{
    return QTime::currentTime().toString(QStringLiteral("mmsszzz")) + RandomLetters(3);
}
