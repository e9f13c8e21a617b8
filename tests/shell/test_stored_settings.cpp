// What the program makes of generalset.vdb, key by key: with nothing stored each reader takes
// the table's default, and a file written before the keys were one table reads as it did.
#include "mailaccess/AgentPaths.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/SendRoute.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "settings/TagPostController.h"
#include "shell/BackgroundController.h"
#include "shell/WindowSizes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks each key of the settings table against the code that reads it. readers() pairs a key with
// a function that reads it the way the program does and turns the result back into stored text,
// next to the text expected from the fixture file. The tests walk that list with no settings, with
// settings that merely resemble a key, and with the fixture. The last two work on the fixture's
// lines directly, writing them back and removing the sources.
const QString PopSource = QStringLiteral("0812345abc");
// Both ids must be the ones the fixture file stores its per-source keys under; with another id the
// readers would find nothing there.
const QString ImapSource = QStringLiteral("0999999xyz");

// A null certificate has empty DER, so "no certificate pinned" comes out as the empty text that
// stands for no value.
QString base64Der(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.toDer().toBase64());
}

// Goes from PEM to base64 of the DER, the form the readers give, so line breaks in the PEM file do
// not matter. A file that cannot be opened gives an empty text.
QString certificateFile(const char* name)
{
    QFile file(QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? base64Der(QSslCertificate(file.readAll(), QSsl::Pem)) : QString();
}

// The marker keeps a file that cannot be opened from passing as an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One key as the program reads it, written back as the stored text it stands for ("" for none).
struct Reader
{
    // Points at the table's own key object; the completeness test compares these addresses, not
    // the names.
    const SettingKeyInfo* key;
    std::function<QString(const QStringList&)> read;
    QString inFixture;           // what the file tests/shell/data/generalset.vdb holds
    QString givenElsewhere = {}; // for a default another function gives: what it gives
};

// The rows that use the two helpers capture them by value, because they are locals and the
// returned list outlives this call. A row for a per-source key reads through the source whose
// protocol it concerns.
QList<Reader> readers()
{
    const auto windowSize = [](const QStringList& settings) {
        // Starts invalid, -1 by -1, so a width or height that matches must have come from
        // readStoredWindowSize.
        QSize size;
        readStoredWindowSize(settings, size);
        return size;
    };
    const auto word = [](std::optional<MailEncryption> encryption) {
        return encryption ? MailEncryptionWord(*encryption) : QString();
    };
    using S = const QStringList&;
    // Rows stand in the order of SettingKeys::all(); a new key needs its row at the same place.
    // Where a reader gives a number or a yes/no for "not stored", the row turns it back into the
    // empty text, as with 0 minutes.
    return {
        {&SettingKeys::IniWidth, [=](S s) { return QString::number(windowSize(s).width()); }, "812"},
        {&SettingKeys::IniHeight, [=](S s) { return QString::number(windowSize(s).height()); }, "633"},
        {&SettingKeys::Password, [](S s) { return GetSetting(s, SettingKeys::Password); }, "blue heron"},
        {&SettingKeys::TagServiceUrl, [](S s) { return TagServiceBase(s).toString(); }, "https://tags.example.net"},
        {&SettingKeys::AccountId, [](S s) { return GetSetting(s, SettingKeys::AccountId); }, "ab12"},
        {&SettingKeys::Outgoing, [](S s) { return GetSetting(s, SettingKeys::Outgoing); }, "msoutlook"},
        {&SettingKeys::MaildirPath, [](S s) { return AgentPaths::fromSettings(s).maildir; },
         QDir::homePath() + "/Mail/quillet"},
        {&SettingKeys::MailSpoolPath, [](S s) { return AgentPaths::fromSettings(s).mailSpool; }, "/var/spool/mail/ann"},
        {&SettingKeys::SendmailPath, [](S s) { return AgentPaths::fromSettings(s).sendmail; }, "/usr/lib/sendmail"},
        {&SettingKeys::SendRoute, [](S s) { return QString(SendsThroughSmtp(s) ? "smtp" : "sendmail"); }, "smtp"},
        {&SettingKeys::SmtpHost, [](S s) { return StoredSmtpServer(s).host; }, "smtp.example.net"},
        {&SettingKeys::SmtpPort, [](S s) { return QString::number(StoredSmtpServer(s).port); }, "2525"},
        {&SettingKeys::SmtpSecurity, [](S s) { return MailEncryptionWord(StoredSmtpServer(s).encryption); }, "tls",
         MailEncryptionWord(DefaultSmtpEncryption(SettingKeys::SmtpPort.defaultNumber()))},
        {&SettingKeys::SmtpLogin, [](S s) { return StoredSmtpServer(s).login; }, "ann"},
        // Protected with a key that is not this user's: the stored text is what reads the same.
        {&SettingKeys::SmtpPassword, [](S s) { return GetSetting(s, SettingKeys::SmtpPassword); },
         "qpw1:1/sT2lWJwKIFo/qJfBtGcLYBeuc1KzE7SqEaOxQeQmLHu1kut51Pl1miQXHLwA0B0A=="},
        {&SettingKeys::SmtpFrom, [](S s) { return StoredSmtpServer(s).from; }, "ann@example.net"},
        {&SettingKeys::SmtpPinnedCert, [](S s) { return base64Der(SmtpPinnedCertificate(s)); },
         certificateFile("other-server.pem")},
        {&SettingKeys::CaFile, [](S s) { return GetSetting(s, SettingKeys::CaFile); }, "/home/ann/private-ca.pem"},
        {&SettingKeys::CheckEveryMinutes,
         [](S s) { return CheckEveryMinutes(s) ? QString::number(CheckEveryMinutes(s)) : QString(); }, "15"},
        {&SettingKeys::TrayNoticeShown, [](S s) { return GetSetting(s, SettingKeys::TrayNoticeShown); }, "yes"},

        {&SettingKeys::Protocol,
         [](S s) { return QString(StoredSourceProtocol(s, ImapSource) == SourceProtocol::Imap ? "imap" : "pop3"); },
         "imap"},
        // No word stored: the session takes DefaultPop3Encryption of the source's port.
        {&SettingKeys::Pop3Security, [=](S s) { return word(StoredPop3Encryption(s, PopSource)); }, "none"},
        {&SettingKeys::Pop3PinnedCert, [](S s) { return base64Der(PinnedCertificate(s, PopSource)); },
         certificateFile("home-server.pem")},
        {&SettingKeys::ImapFolder, [](S s) { return StoredImapFolder(s, ImapSource); }, "Lists/Work"},
        {&SettingKeys::ImapJunkFolder, [](S s) { return StoredImapJunkFolder(s, ImapSource); }, "Spam"},
        {&SettingKeys::ImapMoveSpam, [](S s) { return QString(StoredImapMoveSpam(s, ImapSource) ? "1" : ""); }, "1"},
    };
}

TEST(StoredSettings, EveryKeyOfTheTableHasItsReaderHere)
{
    QList<const SettingKeyInfo*> read;
    for (const Reader& r : readers())
        read.append(r.key);
    // Compares count, order and identity, so a missing row, a row given twice or two rows
    // exchanged fails here.
    EXPECT_EQ(read, SettingKeys::all());
}

TEST(StoredSettings, NothingStoredReadsTheTablesDefaults)
{
    for (const Reader& r : readers()) {
        const SettingDefault& byDefault = r.key->byDefault();
        // If the table says that another function gives the default, the row holds the expected
        // text. SmtpSecurity expects what DefaultSmtpEncryption gives for the default port; a row
        // that leaves it out expects an empty text.
        const QString expected = byDefault.givenBy.empty() ? r.key->defaultValue() : r.givenElsewhere;
        EXPECT_EQ(r.read({}).toStdString(), expected.toStdString()) << r.key->name().toStdString();
        // A line whose name merely begins with the key must be ignored: for IniWidth it is
        // "IniWidthx=y". A per-source name is completed by a source id, so there the line belongs
        // to a source called "other".
        const QString longer = r.key->name() + (r.key->scope() == SettingKeyInfo::PerSource ? "other=x" : "x=y");
        EXPECT_EQ(r.read({longer}).toStdString(), expected.toStdString())
            << r.key->name().toStdString() << " read a key it is the start of";
    }
    // These defaults are also held as C++ values outside the table, and the two places have to
    // agree.
    EXPECT_EQ(MainWindowMinimum, QSize(SettingKeys::IniWidth.defaultNumber(), SettingKeys::IniHeight.defaultNumber()));
    EXPECT_EQ(SmtpServer().port, SettingKeys::SmtpPort.defaultNumber());
}

// tests/shell/data/generalset.vdb was written by the program before its keys were one table.
class StoredFile : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on settings that
    // did not load.
    void SetUp() override { ASSERT_TRUE(LoadStore(fixture, settings)); }
    const QString fixture = QStringLiteral(QUILLET_TEST_DATA "/generalset.vdb");
    // GoogleTest makes a new object for each test, so a test may change this list without
    // affecting the next.
    QStringList settings;
};

TEST_F(StoredFile, ReadsTheValuesItWasWrittenWith)
{
    for (const Reader& r : readers())
        EXPECT_EQ(r.read(settings).toStdString(), r.inFixture.toStdString()) << r.key->name().toStdString();
}

TEST_F(StoredFile, WritingBackWhatWasReadLeavesItByteForByte)
{
    QStringList rewritten = settings;
    // Reads a value and stores the same value again. The lists stay equal only if SetSetting
    // replaces the line where it stands, without moving or doubling it.
    const auto rewrite = [&rewritten](const SettingName& key) {
        SetSetting(rewritten, key, GetSetting(rewritten, key));
    };
    for (const SettingKey* key : SettingKeys::Singles)
        rewrite(*key);
    // Each key is written back for both sources. Where the file holds no line for one of them,
    // writing back what was read must not add one.
    for (const SourceSettingKey* key : SettingKeys::PerSource)
        for (const QString& source : {PopSource, ImapSource})
            rewrite(key->forSource(source));
    EXPECT_EQ(rewritten, settings);

    QTemporaryDir dir;
    SaveStore(dir.filePath("generalset.vdb"), rewritten);
    // Equal lists do not prove equal files; comparing bytes also covers line ends and encoding.
    EXPECT_EQ(fileBytes(dir.filePath("generalset.vdb")), fileBytes(fixture));
}

TEST_F(StoredFile, RemovingBothSourcesLeavesOnlyTheSingleKeys)
{
    RemoveSourceSettings(settings, PopSource);
    RemoveSourceSettings(settings, ImapSource);
    QStringList names;
    // Keeps the part before the first "=", so a value that contains that sign does not disturb the
    // name.
    for (const QString& line : settings)
        names.append(line.section(u'=', 0, 0));
    QStringList singles;
    for (const SettingKey* key : SettingKeys::Singles)
        singles.append(key->name());
    // The file's order need not be the table's, so both are sorted. Equality then shows that no
    // source line is left and that each single key is still there once.
    names.sort();
    singles.sort();
    EXPECT_EQ(names, singles);
}

} // namespace
