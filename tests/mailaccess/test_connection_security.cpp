// Which certificate errors an exception covers, and the connection-security settings as stored
// in generalset.vdb.
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/SendRoute.h"
#include "records/Settings.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// value(0) gives a null certificate when the file is missing or holds none, so a wrong name does
// not fail here but in the comparison that uses it.
QSslCertificate certificate(const char* name)
{
    return QSslCertificate::fromPath(QStringLiteral(QUILLET_TEST_DATA "/certificates/") + QLatin1String(name)).value(0);
}

// One row: the errors reported for the server's certificate, the exception stored for it, and the
// verdict expected. None means that the exception covers all the errors.
struct Judgement
{
    const char* name;
    QList<QSslError::SslError> errors;
    const char* pinned; // "": no exception; else the certificate pinned
    CertificateRefusal::Kind kind;
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const Judgement& j, std::ostream* out)
{
    *out << j.name;
}

class CertificateJudgement : public ::testing::TestWithParam<Judgement>
{
};

// The server always presents home-server.pem.
TEST_P(CertificateJudgement, PinCoversOnlyTrustAndNameOfTheSameCertificate)
{
    // Checked first, because a null certificate here would turn every verdict below into one about
    // missing test data.
    const QSslCertificate presented = certificate("home-server.pem");
    ASSERT_FALSE(presented.isNull());
    QList<QSslError> errors;
    for (QSslError::SslError error : GetParam().errors)
        errors << QSslError(error, presented);
    // The first character tells an empty text from a file name; a null certificate is how
    // JudgeCertificate is told that there is no exception.
    const QSslCertificate pinned = *GetParam().pinned ? certificate(GetParam().pinned) : QSslCertificate();
    EXPECT_EQ(JudgeCertificate(errors, presented, pinned), GetParam().kind);
}

// An exception covers a missing chain of trust and a wrong host name, but not dates, revocation,
// signature or purpose. One uncovered error is enough: expired_pinned has a self-signed error,
// which the pin covers, and an expiry, which it does not, so the verdict is Invalid. With another
// certificate pinned the verdict is Changed, and an expired one without a pin is Invalid, not
// Untrusted. The names become parts of test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, CertificateJudgement,
    ::testing::Values(
        Judgement{"self_signed_no_pin", {QSslError::SelfSignedCertificate}, "", CertificateRefusal::Untrusted},
        Judgement{"unknown_issuer_no_pin",
                  {QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate},
                  "",
                  CertificateRefusal::Untrusted},
        Judgement{
            "self_signed_pinned", {QSslError::SelfSignedCertificate}, "home-server.pem", CertificateRefusal::None},
        Judgement{"name_mismatch_pinned",
                  {QSslError::SelfSignedCertificate, QSslError::HostNameMismatch},
                  "home-server.pem",
                  CertificateRefusal::None},
        Judgement{"untrusted_root_pinned",
                  {QSslError::SelfSignedCertificateInChain, QSslError::CertificateUntrusted},
                  "home-server.pem",
                  CertificateRefusal::None},
        Judgement{"other_certificate_pinned",
                  {QSslError::SelfSignedCertificate},
                  "other-server.pem",
                  CertificateRefusal::Changed},
        Judgement{"expired_pinned",
                  {QSslError::SelfSignedCertificate, QSslError::CertificateExpired},
                  "home-server.pem",
                  CertificateRefusal::Invalid},
        Judgement{"not_yet_valid_pinned",
                  {QSslError::CertificateNotYetValid},
                  "home-server.pem",
                  CertificateRefusal::Invalid},
        Judgement{"revoked_pinned", {QSslError::CertificateRevoked}, "home-server.pem", CertificateRefusal::Invalid},
        Judgement{"bad_signature_pinned",
                  {QSslError::CertificateSignatureFailed},
                  "home-server.pem",
                  CertificateRefusal::Invalid},
        Judgement{"wrong_purpose_pinned", {QSslError::InvalidPurpose}, "home-server.pem", CertificateRefusal::Invalid},
        Judgement{"expired_no_pin", {QSslError::CertificateExpired}, "", CertificateRefusal::Invalid}),
    [](const auto& info) { return std::string(info.param.name); });

// One choice for every protocol, stored by the same word; each protocol keeps its own captions.
TEST(ConnectionSettings, EachEncryptionKeepsItsWordAndEachProtocolsCaption)
{
    // The word is what gets stored, so changing one here means that settings already written are
    // no longer understood. The captions are only shown.
    const struct
    {
        MailEncryption encryption;
        const char* word;
        const char* pop3Caption;
        const char* smtpCaption;
    } cases[] = {
        {MailEncryption::Tls, "tls", "TLS on connect", "TLS on connect"},
        {MailEncryption::StartTls, "starttls", "STLS", "STARTTLS"},
        {MailEncryption::None, "none", "None: send the password unencrypted", "None (a server on this computer only)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MailEncryptionWord(c.encryption), c.word);
        EXPECT_EQ(MailEncryptionFromWord(c.word), c.encryption);
        // For "tls" this is " TLS ": reading must ignore both case and surrounding spaces.
        const QString typed = QStringLiteral(" %1 ").arg(QString::fromLatin1(c.word).toUpper());
        EXPECT_EQ(MailEncryptionFromWord(typed), c.encryption);
        EXPECT_EQ(Pop3EncryptionCaption(c.encryption), c.pop3Caption);
        EXPECT_EQ(SmtpEncryptionCaption(c.encryption), c.smtpCaption);
    }
    // A word that is close but not listed is not mapped to TLS; the caller gets nullopt and has to
    // decide.
    EXPECT_EQ(MailEncryptionFromWord("ssl"), std::nullopt);
    EXPECT_EQ(DefaultSmtpEncryption(465), MailEncryption::Tls);
    EXPECT_EQ(DefaultSmtpEncryption(587), MailEncryption::StartTls);
}

TEST(ConnectionSettings, EncryptionWordsAndPortDefaults)
{
    // Of these ports only 995 starts with TLS. 2110 has no fixed meaning and gets the same default
    // as 110, so an unusual port is not taken as a reason for a plain connection.
    EXPECT_EQ(DefaultPop3Encryption(995), MailEncryption::Tls);
    EXPECT_EQ(DefaultPop3Encryption(110), MailEncryption::StartTls);
    EXPECT_EQ(DefaultPop3Encryption(2110), MailEncryption::StartTls);

    // The Password entry stands by to show that the writers leave other settings alone, and in
    // their place.
    QStringList settings{"Password=tulip"};
    EXPECT_EQ(StoredPop3Encryption(settings, "0812345abc"), std::nullopt);
    SetPop3Encryption(settings, "0812345abc", MailEncryption::None);
    // The second call for the same source replaces the first: the list ends with one "starttls"
    // entry and no leftover "tls".
    SetPop3Encryption(settings, "0999999xyz", MailEncryption::Tls);
    SetPop3Encryption(settings, "0999999xyz", MailEncryption::StartTls);
    EXPECT_EQ(settings,
              (QStringList{"Password=tulip", "Pop3Security.0812345abc=none", "Pop3Security.0999999xyz=starttls"}));
    EXPECT_EQ(StoredPop3Encryption(settings, "0812345abc"), MailEncryption::None);
    EXPECT_EQ(StoredPop3Encryption(settings, "0999999xyz"), MailEncryption::StartTls);
}

TEST(ConnectionSettings, EncryptionWordsAreReadInAnyCaseAndAnUnknownOneStopsTheSource)
{
    // Each stored word goes through both readers, the one for the word alone and the one that
    // gathers all of a source's security. "STLS", the POP3 command, is accepted as another word
    // for StartTls.
    const struct
    {
        const char* stored;
        // nullopt: the word is not known, and the source must not be used.
        std::optional<MailEncryption> read;
    } words[] = {
        {"TLS", MailEncryption::Tls},
        {" tls ", MailEncryption::Tls},
        {"STARTTLS", MailEncryption::StartTls},
        {"StartTLS", MailEncryption::StartTls},
        {"STLS", MailEncryption::StartTls},
        {"None", MailEncryption::None},
        {"plain", std::nullopt},
        {"ssl/tls", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.stored);
        const QStringList settings{QStringLiteral("Pop3Security.0812345abc=") + QLatin1String(w.stored)};
        QString problem;
        EXPECT_EQ(StoredPop3Encryption(settings, "0812345abc", &problem), w.read);
        Pop3Security security;
        QString error;
        // The result has to be false exactly when the word was not understood, so a caller that
        // tests it cannot go on with a half-read setting.
        EXPECT_EQ(Pop3SecurityFromSettings(settings, "0812345abc", security, &error), w.read.has_value());
        if (w.read) {
            EXPECT_TRUE(problem.isEmpty() && error.isEmpty()) << problem.toStdString();
            EXPECT_EQ(security.encryption, w.read);
        } else {
            // Not read with the port's default: the word may have asked for more than that.
            for (const QString& text : {problem, error})
                EXPECT_TRUE(text.contains(QStringLiteral("Pop3Security.0812345abc"))
                            && text.contains(QString::fromLatin1(w.stored).trimmed()))
                    << text.toStdString();
        }
    }
    // nullopt is also the answer when no word is stored, so the problem text is what tells the two
    // cases apart: empty here, filled for an unknown word.
    QString problem;
    EXPECT_EQ(StoredPop3Encryption({}, "0812345abc", &problem), std::nullopt);
    EXPECT_TRUE(problem.isEmpty()) << "no word stored: the port's default, nothing to report";
}

TEST(ConnectionSettings, PinnedCertificateIsTheBase64OfItsDer)
{
    const QSslCertificate home = certificate("home-server.pem");
    QStringList settings;
    // Written into an empty list, so the entry can be compared whole: the key with the source's
    // ID, then the certificate's DER as base64 on one line.
    SetPinnedCertificate(settings, "0812345abc", home);
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings[0], "Pop3PinnedCert.0812345abc=" + QString::fromLatin1(home.toDer().toBase64()));
    EXPECT_EQ(PinnedCertificate(settings, "0812345abc"), home);
    // The pin belongs to one source; another ID in the same settings finds none.
    EXPECT_TRUE(PinnedCertificate(settings, "0999999xyz").isNull());

    // Writing a null certificate removes the entry and does not leave an empty one behind.
    SetPinnedCertificate(settings, "0812345abc", QSslCertificate());
    EXPECT_TRUE(settings.isEmpty());
    // A damaged entry reads as no pin, both when the text is not base64 and when it has that form
    // but holds no certificate. The errors of the server's certificate are then judged without an
    // exception.
    EXPECT_TRUE(PinnedCertificate({"Pop3PinnedCert.0812345abc=not base64!"}, "0812345abc").isNull());
    EXPECT_TRUE(PinnedCertificate({"Pop3PinnedCert.0812345abc=aGVsbG8="}, "0812345abc").isNull());
}

TEST(ConnectionSettings, CaFileAddsToTheSystemsAndAFaultyOneIsNamed)
{
    QTemporaryDir dir;
    const QString good = QStringLiteral(QUILLET_TEST_DATA "/certificates/home-server.pem");
    const QString empty = dir.filePath("empty.pem");
    // Creates the file and closes it again as the temporary object goes, leaving a file that can
    // be read but holds no certificate.
    QFile(empty).open(QIODevice::WriteOnly);

    QString error;
    // No CaFile entry is not a fault: the list is empty and so is the error. An empty list alone
    // therefore does not mean failure; the error text has to be looked at.
    EXPECT_TRUE(SettingsCaCertificates({}, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // The key is written in lower case here and as "CaFile" below; both must be found.
    EXPECT_EQ(SettingsCaCertificates({"cafile=" + good}, &error),
              QList<QSslCertificate>{certificate("home-server.pem")});
    EXPECT_TRUE(error.isEmpty());
    const QList<QSslCertificate> trusted = TrustedCaCertificates({"CaFile=" + good});
    // The file adds to the system's certificates and does not replace them, hence their number
    // plus one.
    EXPECT_EQ(trusted.size(), QSslConfiguration::systemCaCertificates().size() + 1);
    EXPECT_TRUE(trusted.contains(certificate("home-server.pem")));

    for (const QString& path : {dir.filePath("missing.pem"), empty}) {
        // Cleared for each path, so that the text tested belongs to this file and not to the one
        // before.
        error.clear();
        EXPECT_TRUE(SettingsCaCertificates({"CaFile=" + path}, &error).isEmpty());
        EXPECT_TRUE(error.contains(path) && error.contains("CaFile")) << error.toStdString();
        Pop3Security security;
        // A faulty CaFile stops the source as a whole, though it has no settings of its own here:
        // the connection is not tried with the system's certificates alone.
        EXPECT_FALSE(Pop3SecurityFromSettings({"CaFile=" + path}, "0812345abc", security, &error));
    }
}

TEST(ConnectionSettings, OnlyARegularCaFileUnderTheSizeLimitIsRead)
{
    QTemporaryDir dir;
    QFile good(QStringLiteral(QUILLET_TEST_DATA "/certificates/home-server.pem"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray pem = good.readAll();

    // A real certificate after padding: only its size is wrong.
    const QString large = dir.filePath("large.pem");
    QFile largeFile(large);
    ASSERT_TRUE(largeFile.open(QIODevice::WriteOnly));
    // The padding alone fills the limit, so the file is over it by the line break and the
    // certificate. The certificate stands at the end, where a reader that simply cut the file at
    // the limit would miss it.
    largeFile.write(QByteArray(MaxCaFileBytes, '#') + '\n' + pem);
    // Closing writes out what is still buffered; the size on disk is what the test is about.
    largeFile.close();
    const QString atLimit = dir.filePath("at-limit.pem");
    QFile atLimitFile(atLimit);
    ASSERT_TRUE(atLimitFile.open(QIODevice::WriteOnly));
    // Exactly MaxCaFileBytes in all: with a certificate of 1200 bytes the padding is the limit
    // less 1201, and the line break makes up the last byte. The limit itself is still allowed.
    atLimitFile.write(QByteArray(MaxCaFileBytes - pem.size() - 1, '#') + '\n' + pem);
    atLimitFile.close();
    const QString link = dir.filePath("zero-link.pem");
    // The link has an ordinary name, so the check must look at what it points to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    const QString fifo = dir.filePath("fifo.pem"); // opening it would wait for a writer
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The reason is compared, not just the failure. /dev/null would read as an empty file, and
    // only "not a regular file" shows that the kind of file was tested. The endless device and the
    // pipe would hang the test if they were read to their end.
    const struct
    {
        const char* name;
        QString path;
        const char* reason; // empty: read
    } cases[] = {
        {"at the limit", atLimit, ""},
        {"over the limit", large, "larger than 1024 KB"},
        {"endless device", QStringLiteral("/dev/zero"), "not a regular file"},
        {"link to a device", link, "not a regular file"},
        {"empty device", QStringLiteral("/dev/null"), "not a regular file"},
        {"named pipe", fifo, "not a regular file"},
        {"folder", dir.path(), "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QList<QSslCertificate> read = CaFileCertificates(c.path, &error);
        if (!*c.reason) {
            EXPECT_EQ(read, QList<QSslCertificate>{certificate("home-server.pem")}) << error.toStdString();
            EXPECT_TRUE(error.isEmpty());
            // The file that is read is done here; the rest of the loop is about refusals.
            continue;
        }
        EXPECT_TRUE(read.isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        // Asked again through the settings, where the message must name the path besides the
        // reason, so the user can tell which entry to correct.
        error.clear();
        EXPECT_TRUE(SettingsCaCertificates({"CaFile=" + c.path}, &error).isEmpty());
        EXPECT_TRUE(error.contains(c.path) && error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST(ConnectionSettings, SourceSecurityGathersItsKeys)
{
    // CaFile has no source ID in its key, unlike the encryption word and the pin, so it applies to
    // the whole store. It is a different certificate from the pinned one, so a mix-up of the two
    // fields would show.
    const QString ca = QStringLiteral(QUILLET_TEST_DATA "/certificates/other-server.pem");
    QStringList settings{"CaFile=" + ca, "Pop3Security.0812345abc=tls"};
    SetPinnedCertificate(settings, "0812345abc", certificate("home-server.pem"));
    Pop3Security security;
    QString error;
    ASSERT_TRUE(Pop3SecurityFromSettings(settings, "0812345abc", security, &error)) << error.toStdString();
    EXPECT_EQ(security.encryption, MailEncryption::Tls);
    EXPECT_EQ(security.pinnedCertificate, certificate("home-server.pem"));
    EXPECT_EQ(security.caCertificates, QList<QSslCertificate>{certificate("other-server.pem")});
    // The word "tls" comes with this flag set, the same pairing that ConnectionOptions::read makes
    // for the interop tools.
    EXPECT_TRUE(security.loopbackMayBePlain);

    Pop3Security other;
    // The second source has no entries of its own in the same settings: no encryption word, which
    // leaves the choice to the port, and no pin taken over from the first source.
    ASSERT_TRUE(Pop3SecurityFromSettings(settings, "0999999xyz", other, &error));
    EXPECT_EQ(other.encryption, std::nullopt);
    EXPECT_TRUE(other.pinnedCertificate.isNull());
}

} // namespace

namespace {

// One stored generalset.vdb and what each reader makes of source "s1" in it.
struct StoredSource
{
    const char* name;
    QStringList settings;
    // nullopt: a protocol word is stored but not known.
    std::optional<SourceProtocol> protocol;
    const char* folder;
    const char* junkFolder;
    bool moveSpam;
};

// Prints the row's name in a failure message, as for Judgement.
void PrintTo(const StoredSource& s, std::ostream* out)
{
    *out << s.name;
}

class SourceKindSettings : public ::testing::TestWithParam<StoredSource>
{
};

TEST_P(SourceKindSettings, KeysReadWithTheirDefaults)
{
    const StoredSource& s = GetParam();
    QString problem;
    EXPECT_EQ(StoredSourceProtocol(s.settings, "s1", &problem), s.protocol);
    // A problem is reported exactly when no protocol could be read, so the caller may rely on
    // either one.
    EXPECT_EQ(problem.isEmpty(), s.protocol.has_value()) << problem.toStdString();
    // The folder and spam entries are read whatever the protocol turned out to be, so the POP3
    // rows and the unknown word expect the plain defaults here.
    EXPECT_EQ(StoredImapFolder(s.settings, "s1"), QString::fromUtf8(s.folder));
    EXPECT_EQ(StoredImapJunkFolder(s.settings, "s1"), QString::fromUtf8(s.junkFolder));
    EXPECT_EQ(StoredImapMoveSpam(s.settings, "s1"), s.moveSpam);
}

// A store without a Protocol entry is read as POP3. The s10 row guards the matching of keys: "s1"
// is the start of "s10", so a reader that compared only the beginning would pick up the other
// source's folder. Spam is moved only for the value "1"; "yes" counts as off. "imap4" is not taken
// for "imap", although it starts with it.
INSTANTIATE_TEST_SUITE_P(
    ConnectionSettings, SourceKindSettings,
    ::testing::Values(
        StoredSource{"OlderStoreIsPop3", {"Pop3Security.s1=tls"}, SourceProtocol::Pop3, "INBOX", "", false},
        StoredSource{"Pop3Word", {"Protocol.s1=pop3"}, SourceProtocol::Pop3, "INBOX", "", false},
        StoredSource{"ImapAnyCase", {"Protocol.s1= IMAP "}, SourceProtocol::Imap, "INBOX", "", false},
        StoredSource{"ImapWithFolders",
                     {"Protocol.s1=imap", "ImapFolder.s1=Lists/Work", "ImapJunkFolder.s1=Spam", "ImapMoveSpam.s1=1"},
                     SourceProtocol::Imap,
                     "Lists/Work",
                     "Spam",
                     true},
        StoredSource{"OtherSourcesKeysDoNotCount",
                     {"Protocol.s10=imap", "ImapFolder.s10=X", "ImapMoveSpam.s10=1"},
                     SourceProtocol::Pop3,
                     "INBOX",
                     "",
                     false},
        StoredSource{"MoveSpamOnlyForOne",
                     {"Protocol.s1=imap", "ImapMoveSpam.s1=yes"},
                     SourceProtocol::Imap,
                     "INBOX",
                     "",
                     false},
        StoredSource{"UnknownWordStopsTheSource", {"Protocol.s1=imap4"}, std::nullopt, "INBOX", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Follows one source through three states in the same list: everything set, set back to the
// defaults, and removed. The Password entry and source s2 must come through unchanged each time.
TEST(ConnectionSettings, SourceKindWritersLeaveDefaultsUnstoredAndRemovalClearsEveryKey)
{
    QStringList settings = {"Password=tulip", "Pop3Security.s2=tls"};
    SetSourceProtocol(settings, "s1", SourceProtocol::Imap);
    // Stored without the surrounding spaces, as "Archive".
    SetImapFolder(settings, "s1", " Archive ");
    SetImapJunkFolder(settings, "s1", "Spam");
    SetImapMoveSpam(settings, "s1", true);
    SetPop3Encryption(settings, "s1", MailEncryption::Tls);
    // The order is part of the comparison: each new entry goes to the end, in the order of the
    // calls above.
    EXPECT_EQ(settings,
              QStringList({"Password=tulip", "Pop3Security.s2=tls", "Protocol.s1=imap", "ImapFolder.s1=Archive",
                           "ImapJunkFolder.s1=Spam", "ImapMoveSpam.s1=1", "Pop3Security.s1=tls"}));

    // Back to the defaults: POP3 and INBOX are what no key means.
    SetSourceProtocol(settings, "s1", SourceProtocol::Pop3);
    SetImapFolder(settings, "s1", "INBOX");
    // A name of blanks alone counts as no junk folder, so its entry is removed and not stored
    // empty.
    SetImapJunkFolder(settings, "s1", "  ");
    SetImapMoveSpam(settings, "s1", false);
    // The encryption of s1 stays, since none of the four calls above concerns it. Choosing POP3
    // again does not reset it.
    EXPECT_EQ(settings, QStringList({"Password=tulip", "Pop3Security.s2=tls", "Pop3Security.s1=tls"}));

    // Gives the source entries of several kinds again, a pin among them, next to the Pop3Security
    // entry left from before, so that the removal has to find each by its own key.
    SetSourceProtocol(settings, "s1", SourceProtocol::Imap);
    SetImapMoveSpam(settings, "s1", true);
    SetPinnedCertificate(settings, "s1", certificate("home-server.pem"));
    RemoveSourceSettings(settings, "s1");
    EXPECT_EQ(settings, QStringList({"Password=tulip", "Pop3Security.s2=tls"}));
}

TEST(ConnectionSettings, FolderNamesWithControlCharactersAreRefused)
{
    // Spaces, slashes, brackets, the ampersand and letters beyond ASCII are all allowed.
    for (const char* good : {"INBOX", "Junk", "Lists/Work", "Ärger & Co", "[Gmail]/Spam"})
        EXPECT_TRUE(ImapFolderNameProblem(QString::fromUtf8(good)).isEmpty()) << good;
    // IMAP commands end at a line break, so in the first name the text after it would reach the
    // server as a command of its own, here a deletion of INBOX. The other names show that a lone
    // line feed, a tab and the byte 1 are refused too.
    for (const char* bad : {"Junk\r\nA1 DELETE INBOX", "a\nb", "tab\there", "nul\x01"})
        EXPECT_FALSE(ImapFolderNameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
}
