/*
 * Converts mail sources between their store lines and RPOP3Host values. Reading goes through
 * readLine, which resets the host, splits the line, fills the fields and reports a fault;
 * StrToPOP3Host turns a bad Port into an exception, while ReadPOP3Host returns false for either
 * fault. Writing puts out the same seven fields in the same order, so the two directions must
 * change together.
 */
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

void ClearPOP3Host(RPOP3Host& host)
{
    host = RPOP3Host{};
}

namespace {

enum class LineFault { None, NotARecord, BadPort };

LineFault readLine(const QString& line, RPOP3Host& host, int row, QString* problem)
{
    // Resetting first means an empty or damaged line leaves the defaults, not the values of a host
    // read before.
    ClearPOP3Host(host);
    if (line.isEmpty())
        return LineFault::None;
    const SplitFields split = SplitRecordLine(line);
    if (!split.complete || split.fields.size() < 7) {
        if (problem) {
            const QString what =
                !split.complete ? QStringLiteral("its last field lacks its end mark")
                                : QStringLiteral("it has %1 of the 7 fields of a mail source").arg(split.fields.size());
            *problem = row > 0 ? QStringLiteral("line %1 is damaged (%2), so it is not read").arg(row).arg(what)
                               : QStringLiteral("the line is damaged (%1)").arg(what);
        }
        return LineFault::NotARecord;
    }
    const QStringList& f = split.fields;
    host.Id = f[0];
    host.Name = f[1];
    host.Host = f[2];
    bool ok = false;
    // Blanks around the number are allowed: " 995 " reads as 995, while "99x" or an empty field
    // fails. The fault is returned only after the other fields are filled, so ReadPOP3Host can
    // still hand back Active.
    const int port = f[3].trimmed().toInt(&ok, 10);
    host.Login = f[4];
    host.Active = f[6];
    host.Password = PasswordVault::unprotect(f[5], &host.PasswordProblem);
    if (!ok) {
        if (problem) {
            QString where = QStringLiteral("the Port of the mail source \"%1\"")
                                .arg(!host.Name.isEmpty()   ? host.Name
                                     : !host.Host.isEmpty() ? host.Host
                                                            : host.Id);
            if (row > 0)
                where += QStringLiteral(" on line %1 of %2").arg(row).arg(SourcesFileName);
            *problem = QStringLiteral("'%1' is not a valid integer value: %2").arg(f[3], where);
        }
        return LineFault::BadPort;
    }
    host.Port = port;
    return LineFault::None;
}

} // namespace

void StrToPOP3Host(const QString& line, RPOP3Host& host, int row)
{
    QString problem;
    // A damaged line does not throw: host then holds the defaults.
    if (readLine(line, host, row, &problem) == LineFault::BadPort) {
        // As before: what follows the Port is not assigned when it fails.
        host.Login.clear();
        host.Password.clear();
        host.PasswordProblem.clear();
        host.Active = RPOP3Host().Active;
        throw QuilletError(problem);
    }
}

bool ReadPOP3Host(const QString& line, RPOP3Host& host, int row, QString* problem)
{
    return readLine(line, host, row, problem) == LineFault::None;
}

QString POP3HostToStr(const RPOP3Host& host)
{
    // An empty Id gives an empty line, which reads back as a default host without a fault.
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
    // At 5 minutes, 9 seconds and 42 milliseconds past the hour the digits are 0509042.
    return QTime::currentTime().toString(QStringLiteral("mmsszzz")) + RandomLetters(3);
}
