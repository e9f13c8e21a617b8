// The tag web service request against the stand-in service on loopback.
#include "mailaccess/TagService.h"

#include "support/FakeTagService.h"

#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first line of the request as it was sent, without its CRLF, so that a test can compare the
// encoded address byte for byte.
QByteArray requestLine(const QByteArray& head)
{
    return head.left(head.indexOf("\r\n"));
}

// Splitting at LF leaves the CR on each line, which is why the expected headers end in "\r". The
// last line loses its CR to the trimming, so a header looked for this way must not come last. The
// first entry is the request line.
QByteArrayList headerLines(const QByteArray& head)
{
    return head.trimmed().split('\n');
}

// One account and tag together with the exact query they must produce on the wire.
struct EncodingCase
{
    const char* name;
    QString accountId;
    QString tag;
    QByteArray query;
};

} // namespace

TEST(TagService, RequestCarriesEachValueEncodedWithTheDoubledSeparatorAndThePartsHeaders)
{
    const EncodingCase cases[] = {
        {"plain", QStringLiteral("AB12"), QStringLiteral("sunflower"), "regCode=AB12&&regTag=sunflower"},
        {"blanks", QStringLiteral("AB12"), QStringLiteral("blue sun flower"),
         "regCode=AB12&&regTag=blue%20sun%20flower"},
        {"ampersand", QStringLiteral("AB12"), QStringLiteral("salt&pepper"), "regCode=AB12&&regTag=salt%26pepper"},
        {"would add a parameter", QStringLiteral("AB12"), QStringLiteral("x&&regCode=EVIL"),
         "regCode=AB12&&regTag=x%26%26regCode%3DEVIL"},
        {"hash plus equals", QStringLiteral("A#1"), QStringLiteral("a+b=c#d"), "regCode=A%231&&regTag=a%2Bb%3Dc%23d"},
        {"non-ASCII", QStringLiteral("AB12"), QStringLiteral("Gr\u00fc\u00dfe"),
         "regCode=AB12&&regTag=Gr%C3%BC%C3%9Fe"},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case, so the single recorded request belongs to this case.
        FakeTagService service;
        ASSERT_TRUE(service.listen());
        service.setAccounts({c.accountId});
        TagServiceClient client;
        const TagServiceResult result = client.get(TagServiceAddress(service.baseUrl(), c.accountId, c.tag));

        ASSERT_EQ(service.requests().size(), 1);
        const QByteArray head = service.requests().first();
        // Compares what arrived at the server and not the QUrl, so an encoding changed on the way
        // out, such as %26 turned back into &, would show.
        EXPECT_EQ(requestLine(head), "GET /cgi-bin/quillet1reg.exe/step97changetag?" + c.query + " HTTP/1.1");
        const QByteArrayList lines = headerLines(head);
        EXPECT_TRUE(lines.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r")) << head.constData();
        EXPECT_TRUE(lines.contains("Accept: text/html, */*\r")) << head.constData();
        // The service decodes the same values: its answer is the tag itself.
        ASSERT_EQ(result.outcome, TagServiceResult::Replied) << result.error.toStdString();
        EXPECT_EQ(result.body, c.tag);
    }
}

TEST(TagService, ABasePathIsKeptAndAnHttpsBaseIsRequiredExceptOnThisComputer)
{
    // The base ends in a slash and the result has no doubled one; the path "service" stays in
    // front of the fixed part.
    EXPECT_EQ(
        TagServiceAddress(QUrl(QStringLiteral("https://tags.example.org/service/")), QStringLiteral("A"),
                          QStringLiteral("t"))
            .toString(QUrl::FullyEncoded),
        QStringLiteral("https://tags.example.org/service/cgi-bin/quillet1reg.exe/step97changetag?regCode=A&&regTag=t"));

    // Plain http is accepted only for loopback hosts. "127.0.0.1.example.org" starts like a
    // loopback address but is an ordinary host name, so comparing prefixes would wrongly accept
    // it. Without a scheme, QUrl takes "quillet.example.org" as a relative path and leaves the
    // host empty. The scheme counts in any letter case.
    const struct
    {
        const char* base;
        bool usable;
    } bases[] = {
        {"https://quillet.example.org", true},
        {"HTTPS://quillet.example.org:8443/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://quillet.example.org", false},
        {"http://127.0.0.1.example.org", false},
        {"ftp://quillet.example.org", false},
        {"quillet.example.org", false},
        {"", false},
    };
    for (const auto& b : bases)
        EXPECT_EQ(TagServiceBaseProblem(QUrl(QString::fromLatin1(b.base))).isEmpty(), b.usable) << b.base;
    EXPECT_EQ(TagServiceHost(QUrl(QStringLiteral("https://quillet.example.org/"))),
              QStringLiteral("quillet.example.org"));
    // The port is part of the name shown to the user when the address gives one, and is left out
    // otherwise.
    EXPECT_EQ(TagServiceHost(QUrl(QStringLiteral("http://127.0.0.1:8080"))), QStringLiteral("127.0.0.1:8080"));
}

TEST(TagService, TheReplyBodyIsTakenWholeAndUntrimmed)
{
    FakeTagService service;
    ASSERT_TRUE(service.listen());
    // A fixed reply takes the place of the answer computed from the accounts, so none are set
    // here. The CRLF at its end must reach the caller, who sees exactly what the service sent.
    service.setReply("sunflower\r\n");
    const TagServiceResult result =
        TagServiceClient().get(TagServiceAddress(service.baseUrl(), QStringLiteral("A"), QStringLiteral("sunflower")));
    ASSERT_EQ(result.outcome, TagServiceResult::Replied);
    EXPECT_EQ(result.body, QStringLiteral("sunflower\r\n"));
}

TEST(TagService, AnErrorStatusFailsWithTheStatusAndWithoutTheAccountIdentifier)
{
    FakeTagService service;
    ASSERT_TRUE(service.listen());
    service.setStatus(404, "Not Found");
    const TagServiceResult result =
        TagServiceClient().get(TagServiceAddress(service.baseUrl(), QStringLiteral("SECRETID"), QStringLiteral("t")));
    ASSERT_EQ(result.outcome, TagServiceResult::Failed);
    // The whole text is compared, so the account identifier cannot slip in through a quoted
    // address: only host and port, status and reason appear.
    EXPECT_EQ(result.error, QStringLiteral("The tag web service at %1 answered with the HTTP status 404 Not Found.")
                                .arg(TagServiceHost(service.baseUrl())));
}

TEST(TagService, ARefusedConnectionFailsWithTheReason)
{
    // Listening without a port number lets the system pick a free one. Closing the socket then
    // leaves a port on which nothing listens, so connecting to it is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), after which serverPort() returns 0.
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    const TagServiceResult result =
        TagServiceClient().get(TagServiceAddress(base, QStringLiteral("A"), QStringLiteral("t")));
    ASSERT_EQ(result.outcome, TagServiceResult::Failed);
    // Only one word is looked for, in any letter case, as the rest of the wording is left open.
    EXPECT_TRUE(result.error.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << result.error.toStdString();
}

TEST(TagService, ASilentServerEndsAtTheTimeOutAndCancelEndsTheWaitAtOnce)
{
    FakeTagService service;
    ASSERT_TRUE(service.listen());
    service.setSilent(true);
    const QUrl url = TagServiceAddress(service.baseUrl(), QStringLiteral("A"), QStringLiteral("t"));

    TagServiceOptions shortWait;
    // Shown in seconds in the error text: 300 ms reads as 0.3.
    shortWait.timeoutMs = 300;
    const TagServiceResult timedOut = TagServiceClient().get(url, shortWait);
    ASSERT_EQ(timedOut.outcome, TagServiceResult::Failed);
    EXPECT_EQ(timedOut.error,
              QStringLiteral("The tag web service at %1 did not answer within 0.3 seconds.").arg(TagServiceHost(url)));

    // Cancel pressed while the silent server holds the request: the default 60 s never pass.
    TagServiceClient client;
    // get() returns only when the wait is over, so the cancel comes from the signal the service
    // emits when the request arrives. The connection is made after the timed-out request, which
    // therefore cannot trigger it, and it ends with the client, its context object.
    QObject::connect(&service, &FakeTagService::requestReceived, &client, [&client] {
        EXPECT_TRUE(client.waiting());
        client.cancel();
    });
    const TagServiceResult cancelled = client.get(url);
    EXPECT_EQ(cancelled.outcome, TagServiceResult::Cancelled);
    // The waiting state is cleared by the time get() returns, also after a cancel.
    EXPECT_FALSE(client.waiting());
}

TEST(TagService, TlsIsVerifiedAndAPrivateAuthorityCanBeTrusted)
{
    QTemporaryDir dir;
    QString error;
    FakeTagService service;
    ASSERT_TRUE(service.listenTls(dir.path(), &error)) << error.toStdString();
    service.setAccounts({QStringLiteral("A")});
    const QUrl url = TagServiceAddress(service.baseUrl(), QStringLiteral("A"), QStringLiteral("sunflower"));

    // Default options, so the service's own certificate is not among the trusted ones and the
    // handshake must fail.
    const TagServiceResult untrusted = TagServiceClient().get(url);
    ASSERT_EQ(untrusted.outcome, TagServiceResult::Failed);
    EXPECT_TRUE(untrusted.error.contains(QStringLiteral("self-signed"), Qt::CaseInsensitive))
        << untrusted.error.toStdString();
    // The address carries the account and the tag, so the request must not leave before the
    // handshake has succeeded.
    EXPECT_TRUE(service.requests().isEmpty()) << "nothing is sent before the certificate is verified";

    TagServiceOptions trusted;
    // The certificate is added to the system's list and does not replace it, so public authorities
    // stay trusted in the same request.
    trusted.caCertificates = QSslConfiguration::systemCaCertificates() + QList<QSslCertificate>{service.certificate()};
    // Same service and same address as before; only the options differ, so the success comes from
    // the added certificate.
    const TagServiceResult result = TagServiceClient().get(url, trusted);
    ASSERT_EQ(result.outcome, TagServiceResult::Replied) << result.error.toStdString();
    EXPECT_EQ(result.body, QStringLiteral("sunflower"));
}

TEST(TagService, HeadersWithoutEndAreCutOffAtTheirBoundOverHttpAndHttps)
{
    // The service would go on for this long; a client without a bound would hold all of it.
    constexpr qint64 serverLimit = 64 << 20;
    // Two bounds are tested, the length of one line and the number of lines, each over both
    // transports. Each needs its own case: a line that never ends is never counted as a second
    // one, and endless short lines never reach the length limit.
    const struct
    {
        const char* name;
        bool tls;
        FakeTagService::EndlessHeaders mode;
        QString error; // after "The tag web service at <host> "
    } cases[] = {
        {"one endless line, http", false, FakeTagService::EndlessHeaders::OneLine,
         QStringLiteral("sent a header line longer than %1 bytes.").arg(TagServiceMaxHeaderLineBytes)},
        {"one endless line, https", true, FakeTagService::EndlessHeaders::OneLine,
         QStringLiteral("sent a header line longer than %1 bytes.").arg(TagServiceMaxHeaderLineBytes)},
        {"endless lines, http", false, FakeTagService::EndlessHeaders::ManyLines,
         QStringLiteral("sent more than %1 header lines.").arg(TagServiceMaxHeaderLines)},
        {"endless lines, https", true, FakeTagService::EndlessHeaders::ManyLines,
         QStringLiteral("sent more than %1 header lines.").arg(TagServiceMaxHeaderLines)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QString error;
        FakeTagService service;
        // Either call picks the transport for this case and must come before baseUrl() is used,
        // since the address depends on the port. Port 0 asks for a free one.
        ASSERT_TRUE(c.tls ? service.listenTls(dir.path(), &error) : service.listen(0, &error)) << error.toStdString();
        service.setEndlessHeaders(c.mode, serverLimit);
        TagServiceOptions options;
        options.timeoutMs = 30 * 1000; // never reached: the bound ends the request first
        options.caCertificates =
            QSslConfiguration::systemCaCertificates() + QList<QSslCertificate>{service.certificate()};
        const QUrl url = TagServiceAddress(service.baseUrl(), QStringLiteral("A"), QStringLiteral("t"));
        const TagServiceResult result = TagServiceClient().get(url, options);
        ASSERT_EQ(result.outcome, TagServiceResult::Failed);
        EXPECT_EQ(result.error, QStringLiteral("The tag web service at %1 ").arg(TagServiceHost(url)) + c.error);
        // A client that read everything and only then complained would give the same error text.
        // The number of bytes sent, below the 64 MiB the service was ready to send, shows that the
        // request was ended early.
        EXPECT_LT(service.endlessBytesSent(), serverLimit) << "the client read on to the server's end";
    }
}

TEST(TagService, HeadersWithinTheirBoundsAreRead)
{
    // Many ordinary headers, one of them long, and the body after them.
    FakeTagService service;
    ASSERT_TRUE(service.listen());
    QByteArray extra;
    // Ten lines below the limit: the long header added next takes one of them, and the other nine
    // are left for the headers the service writes itself.
    for (int i = 0; i < TagServiceMaxHeaderLines - 10; ++i)
        extra += "X-Note-" + QByteArray::number(i) + ": ordinary\r\n";
    // The name with its colon and blank takes 12 characters, so the line is 188 bytes short of the
    // limit, or 186 with its CRLF: long, but still allowed.
    extra += "Set-Cookie: " + QByteArray(TagServiceMaxHeaderLineBytes - 200, 'c') + "\r\n";
    service.setExtraHeaders(extra);
    service.setReply("sunflower");
    const TagServiceResult result =
        TagServiceClient().get(TagServiceAddress(service.baseUrl(), QStringLiteral("A"), QStringLiteral("sunflower")));
    // A bound set too tight would show here as a failure, and the body check after it shows that
    // reading went on correctly past the headers.
    ASSERT_EQ(result.outcome, TagServiceResult::Replied) << result.error.toStdString();
    EXPECT_EQ(result.body, QStringLiteral("sunflower"));
}
