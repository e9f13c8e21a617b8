#include "ImapMail.h"

Pop3Encryption DefaultImapEncryption(int port)
{
    return port == ImapPorts::ImplicitTls ? Pop3Encryption::Tls : Pop3Encryption::StartTls;
}

QString ImapMessageKey::toString() const
{
    return QStringLiteral("imap:%1:%2").arg(uidValidity).arg(uid);
}

bool ImapMessageKey::parse(const QString& text, ImapMessageKey& key)
{
    if (!text.startsWith(QLatin1String("imap:")))
        return false;
    const QStringList parts = text.mid(5).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool okValidity = false, okUid = false;
    const uint validity = parts[0].toUInt(&okValidity);
    const uint uid = parts[1].toUInt(&okUid);
    if (!okValidity || !okUid || validity == 0 || uid == 0)
        return false;
    key = {validity, uid};
    return true;
}

MailSessionResult ReceiveIMAPMail(TMailUnitList&, const ImapSettings&, Pop3Progress*, MailSessionEnvironment)
{
    return MailSessionResult::refused(QStringLiteral("IMAP is not built yet"));
}

MailSessionResult DeleteIMAPMail(const QList<ImapMessageKey>& messages, const ImapSettings&, MailSessionEnvironment)
{
    MailSessionResult r = MailSessionResult::refused(QStringLiteral("IMAP is not built yet"));
    r.deleted = QList<bool>(messages.size(), false);
    return r;
}

MailSessionResult MoveIMAPMail(const QList<ImapMessageKey>& messages, const QString&, const ImapSettings&,
                               MailSessionEnvironment)
{
    MailSessionResult r = MailSessionResult::refused(QStringLiteral("IMAP is not built yet"));
    r.deleted = QList<bool>(messages.size(), false);
    return r;
}
