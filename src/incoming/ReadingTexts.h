#pragma once
#include <QString>
#include <QStringList>

// The texts of reading a message written in HTML, each kept in one place.
namespace ReadingTexts {

inline const QString ShowSource = QStringLiteral("Show source");
inline const QString ShowMessage = QStringLiteral("Show message");
inline const QString ShowLeftOut = QStringLiteral("Show addresses");
inline const QString HideLeftOut = QStringLiteral("Hide addresses");
inline const QString NothingLeftOut = QStringLiteral("Shown formatted; nothing was fetched from the internet.");
inline const QString TooLarge = QStringLiteral("This message is too large to show formatted, so its source is shown.");
inline const QString LeftOutName = QStringLiteral("Addresses not loaded");

// The one line over a formatted message: what was left out of it.
inline QString leftOut(int remote, int own)
{
    QStringList parts;
    if (remote > 0)
        parts << (remote == 1 ? QStringLiteral("1 picture or style from the internet was not loaded")
                              : QStringLiteral("%1 pictures or styles from the internet were not loaded").arg(remote));
    if (own > 0)
        parts << (own == 1 ? QStringLiteral("1 picture of the message is not shown")
                           : QStringLiteral("%1 pictures of the message are not shown").arg(own));
    return parts.join(QStringLiteral("; ")) + u'.';
}
// Why, on pointing at that line.
inline const QString WhyLeftOut =
    QStringLiteral("Quillet fetches nothing a message names: loading a picture from the internet would tell the sender "
                   "that you read the message, and when.");
inline QString hoveredLink(const QString& target)
{
    return QStringLiteral("Link to: %1").arg(target);
}
// Put after a link whose text shows another address than the one it leads to.
inline QString leadsElsewhere(const QString& host)
{
    return host.isEmpty() ? QStringLiteral(" [link goes elsewhere]") : QStringLiteral(" [link goes to %1]").arg(host);
}

// The question comes first: it stays in sight however long the address is.
inline QString confirmOpen(const QString& host, const QString& target, bool mail)
{
    if (mail)
        return QStringLiteral("Write to this address with your mail program?\n\n%1").arg(target);
    return QStringLiteral("Open this link in your web browser?\n\n%1\n\nIt leads to %2.").arg(target, host);
}
inline QString confirmOpenElsewhere(const QString& shown, const QString& host, const QString& target, bool mail)
{
    if (mail)
        return QStringLiteral("Write to this address with your mail program?\n\n%1\n\nThe link's text shows %2.")
            .arg(target, shown);
    return QStringLiteral("Open this link in your web browser?\n\n%1\n\nIt leads to %2, although its text shows %3.")
        .arg(target, host, shown);
}
inline QString notOpened(const QString& target)
{
    return QStringLiteral("This link leads neither to a web page nor to an e-mail address, so it is not "
                          "opened:\n\n%1")
        .arg(target);
}
inline QString noProgram(const QString& target)
{
    return QStringLiteral("The desktop has no program that opens this link:\n\n%1").arg(target);
}

} // namespace ReadingTexts
