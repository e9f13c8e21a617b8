/*
 * Compares the address a link's text shows with the one it leads to, and opens a link only after
 * the user agrees. addressIn reduces the text to a host and, for e-mail, a mailbox;
 * otherAddressShown compares these with the target and returns the text when they differ.
 * LinkOpener::choose takes that result, picks the question to ask and passes the confirmed target
 * to the opening function.
 */
#include "incoming/MessageLinks.h"
#include "incoming/ReadingTexts.h"

#include <QRegularExpression>

#include <optional>

namespace {

const QRegularExpression& emailLike()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:mailto:)?[^@\s/]+@([\p{L}\p{N}-]+(?:\.[\p{L}\p{N}-]+)+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "www.example.org", "example.org/offer", "shop.example.co.uk:8080?x": a host with a top-level
// name of letters, then anything.
const QRegularExpression& hostLike()
{
    static const QRegularExpression re(QStringLiteral(R"(^((?:[\p{L}\p{N}-]+\.)+\p{L}{2,})(?::\d+)?(?:[/?#].*)?$)"));
    return re;
}

// The host a text names when it reads as an address; mailto tells whether it is an e-mail one.
struct Shown
{
    QString host;
    QString mailbox; // the whole e-mail address, for an e-mail address
};

std::optional<Shown> addressIn(QString text)
{
    text = text.simplified();
    while (!text.isEmpty() && QStringLiteral("<>[](){}\"'.,;:!").contains(text.back()))
        text.chop(1);
    while (!text.isEmpty() && QStringLiteral("<>[](){}\"'").contains(text.front()))
        text.remove(0, 1);
    if (text.isEmpty() || text.contains(u' '))
        return std::nullopt;
    if (const auto m = emailLike().match(text); m.hasMatch()) {
        QString mailbox = text;
        if (mailbox.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
            mailbox.remove(0, 7);
        // The host passes through QUrl even for a mailbox, so that it gets the same normal form,
        // such as lower case, as the host of a parsed target.
        return Shown{QUrl(QStringLiteral("http://") + m.captured(1)).host(), mailbox.toLower()};
    }
    // A text with its own scheme is judged by QUrl alone and does not fall through to the host
    // pattern.
    if (text.contains(QStringLiteral("://"))) {
        const QUrl url(text);
        if (url.isValid() && !url.host().isEmpty())
            return Shown{url.host(), {}};
        return std::nullopt;
    }
    if (hostLike().match(text).hasMatch()) {
        const QUrl url(QStringLiteral("http://") + text);
        if (url.isValid() && !url.host().isEmpty())
            return Shown{url.host(), {}};
    }
    return std::nullopt;
}

QString withoutWww(const QString& host)
{
    return host.startsWith(QStringLiteral("www.")) ? host.mid(4) : host;
}

// A target on the shown site or one of its subdomains ("example.org" shown, "news.example.org"
// reached) goes where the text says.
bool sameSite(const QString& shownHost, const QString& targetHost)
{
    const QString shown = withoutWww(shownHost);
    const QString target = withoutWww(targetHost);
    // The dot in front of the shown host keeps the match on a label boundary: "news.example.org"
    // ends with ".example.org", but "myexample.org" does not. The test runs one way only: a shown
    // subdomain does not cover its parent site.
    return !target.isEmpty() && (target == shown || target.endsWith(u'.' + shown));
}

QString mailboxOf(const QUrl& mailto)
{
    // Lower case matches the form addressIn gives the shown mailbox, so the two can be compared
    // directly.
    return mailto.path().section(u'?', 0, 0).trimmed().toLower();
}

bool isMail(const QUrl& target)
{
    return target.scheme() == QStringLiteral("mailto");
}

QString hostOf(const QUrl& target)
{
    if (isMail(target))
        return mailboxOf(target).section(u'@', -1);
    return target.host();
}

} // namespace

QString otherAddressShown(const QString& linkText, const QUrl& target)
{
    const std::optional<Shown> shown = addressIn(linkText);
    if (!shown)
        return {};
    // The whole text is returned rather than the host found in it, so the question can quote what
    // the reader saw.
    const QString text = linkText.simplified();
    if (isMail(target)) {
        if (!shown->mailbox.isEmpty())
            return shown->mailbox == mailboxOf(target) ? QString() : text;
        return sameSite(shown->host, hostOf(target)) ? QString() : text;
    }
    if (!shown->mailbox.isEmpty())
        return text; // an e-mail address that opens a web page
    return sameSite(shown->host, target.host()) ? QString() : text;
}

bool opensOnDesktop(const QUrl& target)
{
    if (!target.isValid())
        return false;
    const QString scheme = target.scheme();
    if (scheme == QStringLiteral("mailto"))
        return mailboxOf(target).contains(u'@');
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !target.host().isEmpty();
}

void LinkOpener::choose(const QUrl& target, const QString& shownAddress)
{
    const QString shownTarget = target.toDisplayString();
    // This test comes before any question, so the user is never asked about a target that would
    // then be refused.
    if (!opensOnDesktop(target)) {
        m_dialogs.refuse(ReadingTexts::notOpened(shownTarget));
        return;
    }
    const bool mail = isMail(target);
    const QString host = hostOf(target);
    const QString question = shownAddress.isEmpty()
                                 ? ReadingTexts::confirmOpen(host, shownTarget, mail)
                                 : ReadingTexts::confirmOpenElsewhere(shownAddress, host, shownTarget, mail);
    if (!m_dialogs.confirm(question))
        return;
    // False from the opening function is the only sign of failure, and it is reported to the user.
    if (!m_openUrl(target))
        m_dialogs.reportError(ReadingTexts::noProgram(shownTarget));
}
