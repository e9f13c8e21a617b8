#include "mailaccess/TagService.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// The reply is one word; a server sending more than this is not the tag service.
constexpr qint64 MaxReplyBytes = 64 * 1024;

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString TagServiceBaseProblem(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return QStringLiteral("\"%1\" is not a web address.").arg(base.toString());
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(base.host())))
        return {};
    return QStringLiteral("The tag web service address \"%1\" must begin with https:// (plain http is only "
                          "used on this computer), so that your account identifier is not sent unencrypted.")
        .arg(base.toString());
}

QUrl TagServiceAddress(const QUrl& base, const QString& accountId, const QString& tag)
{
    QUrl url;
    url.setScheme(base.scheme());
    url.setAuthority(base.authority());
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + TagServicePath);
    const QByteArray query = "regCode=" + QUrl::toPercentEncoding(accountId) + "&&regTag=" + QUrl::toPercentEncoding(tag);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString TagServiceHost(const QUrl& base)
{
    return base.port() < 0 ? base.host() : base.host() + QLatin1Char(':') + QString::number(base.port());
}

TagServiceClient::TagServiceClient(QObject* parent) : QObject(parent)
{
    m_manager.setProxy(QNetworkProxy::NoProxy);
}

TagServiceResult TagServiceClient::get(const QUrl& url, const TagServiceOptions& options)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", TagServiceUserAgent);
    request.setRawHeader("Accept", TagServiceAccept);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!options.caCertificates.isEmpty())
        ssl.setCaCertificates(options.caCertificates);
    request.setSslConfiguration(ssl);

    m_cancelled = false;
    QNetworkReply* reply = m_manager.get(request);
    m_reply = reply;
    bool timedOut = false;
    bool tooLong = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (reply->bytesAvailable() > MaxReplyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(options.timeoutMs);
    emit started();
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    m_reply.clear();
    reply->deleteLater();

    TagServiceResult result;
    const QString host = TagServiceHost(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_cancelled) {
        result.outcome = TagServiceResult::Cancelled;
    } else if (timedOut) {
        result.error = QStringLiteral("The tag web service at %1 did not answer within %2 seconds.")
                           .arg(host).arg(options.timeoutMs / 1000.0);
    } else if (tooLong) {
        result.error = QStringLiteral("The tag web service at %1 sent a reply longer than %2 bytes.")
                           .arg(host).arg(MaxReplyBytes);
    } else if (status >= 400) {
        // Our own words: the client's text would repeat the address with the account identifier.
        result.error = QStringLiteral("The tag web service at %1 answered with the HTTP status %2 %3.")
                           .arg(host).arg(status)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = QStringLiteral("The tag web service at %1 could not be reached: %2").arg(host, reply->errorString());
    } else {
        result.outcome = TagServiceResult::Replied;
        result.body = QString::fromUtf8(reply->readAll());
    }
    return result;
}

void TagServiceClient::cancel()
{
    if (!m_reply)
        return;
    m_cancelled = true;
    m_reply->abort();
}
