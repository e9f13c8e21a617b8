#pragma once
#include <QString>

// Ids of the sources that stand for mail agents rather than POP3 servers.
inline const QString AgentIdOutlook = QStringLiteral("msoutlook");
inline const QString AgentIdExpress = QStringLiteral("msexpress");
inline const QString AgentIdUndefined = QStringLiteral("undefined");

// One mail source. The password is plain in memory and protected in its line.
struct RPOP3Host
{
    QString Id;
    QString Name;
    QString Host;
    qint32 Port = 110;
    QString Login;
    QString Password;
    QString Active = QStringLiteral("0");
    // Why a stored password could not be opened (then Password is empty); not stored.
    QString PasswordProblem;

    bool isActive() const { return Active == QLatin1String("yes"); }
    bool isAgent() const;
};

void ClearPOP3Host(RPOP3Host& host);
// Fills host from a line of pop3.vdb; a bad line gives the defaults. A Port that is not a
// 32-bit decimal integer throws QuilletError after Id, Name and Host are assigned; the error
// names the source and, when row (1-based) is given, its line of pop3.vdb.
void StrToPOP3Host(const QString& line, RPOP3Host& host, int row = 0);
// StrToPOP3Host that never throws, for walks over the whole list that must go on past a bad
// row: false when the line is not empty and is no whole source (too few fields, its last field
// without its separator, as a NUL or a cut in the file leaves it) or its Port does not read.
// problem then says what is wrong, naming the line when row is given. A bad Port leaves Port
// at its default and every other field read, so the row's active flag still tells.
bool ReadPOP3Host(const QString& line, RPOP3Host& host, int row = 0, QString* problem = nullptr);
// The line of host; empty when its Id is empty.
QString POP3HostToStr(const RPOP3Host& host);
// "nnsszzz" of the local time followed by three random letters.
QString MakeSourceId();
