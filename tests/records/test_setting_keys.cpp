// The table of generalset.vdb's keys: every stored name is told apart from every other, and a
// setting is reached only through a listed key.
#include "records/Settings.h"

#include <QSet>
#include <gtest/gtest.h>

#include <type_traits>

// A loose string, or a per-source key without its source, is not a key.
static_assert(!std::is_invocable_v<decltype(GetSetting), const QStringList&, const char*>);
static_assert(!std::is_invocable_v<decltype(GetSetting), const QStringList&, QString>);
static_assert(!std::is_invocable_v<decltype(SetSetting), QStringList&, QString, QString>);
static_assert(!std::is_invocable_v<decltype(GetSetting), const QStringList&, const SourceSettingKey&>);
static_assert(std::is_invocable_v<decltype(GetSetting), const QStringList&, const SettingKey&>);
static_assert(!std::is_constructible_v<SettingKey, std::string_view, SettingDefault, std::string_view>);
static_assert(!std::is_constructible_v<SettingName, QString>);

namespace {

TEST(SettingKeys, NamesAreUniqueWithoutRegardToCase)
{
    QSet<QString> seen;
    for (const SettingKeyInfo* key : SettingKeys::all()) {
        EXPECT_FALSE(key->name().isEmpty());
        EXPECT_FALSE(seen.contains(key->name().toLower())) << key->name().toStdString();
        seen.insert(key->name().toLower());
    }
    EXPECT_EQ(seen.size(), SettingKeys::Singles.size() + SettingKeys::PerSource.size());
}

// A line of one key must never be found for another: no key is the start of a per-source key,
// since that key followed by some source id would be the same text.
TEST(SettingKeys, NoKeyIsAnotherKeyForSomeSource)
{
    for (const SourceSettingKey* prefix : SettingKeys::PerSource) {
        EXPECT_TRUE(prefix->name().endsWith(u'.')) << prefix->name().toStdString();
        for (const SettingKeyInfo* key : SettingKeys::all())
            if (key != prefix) {
                EXPECT_FALSE(key->name().startsWith(prefix->name(), Qt::CaseInsensitive))
                    << key->name().toStdString() << " starts with " << prefix->name().toStdString();
            }
    }
    for (const SettingKeyInfo* key : SettingKeys::all()) {
        EXPECT_EQ(key->scope() == SettingKeyInfo::PerSource, key->name().endsWith(u'.')) << key->name().toStdString();
        for (const QChar c : key->name())
            EXPECT_TRUE(c.isLetterOrNumber() || c == u'.') << key->name().toStdString();
    }
}

TEST(SettingKeys, EveryRowSaysWhatItMeansAndAtMostOneDefault)
{
    for (const SettingKeyInfo* key : SettingKeys::all()) {
        EXPECT_FALSE(key->meaning().isEmpty()) << key->name().toStdString();
        const SettingDefault& byDefault = key->byDefault();
        EXPECT_LE(int(!byDefault.value.empty()) + int(byDefault.compute != nullptr) + int(!byDefault.givenBy.empty()),
                  1)
            << key->name().toStdString();
        if (byDefault.compute) {
            EXPECT_FALSE(key->defaultValue().isEmpty()) << key->name().toStdString();
        }
    }
}

TEST(SettingKeys, PerSourceKeyReachesItsOwnSourceOnly)
{
    QStringList settings = {"pop3security.S1=tls", "Pop3Security.s10=none", "Pop3Security.=starttls"};
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3Security.forSource("s1")), "tls");
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3Security.forSource("s10")), "none");
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3Security.forSource("s")), "");
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3PinnedCert.forSource("s1")), "");

    SetSetting(settings, SettingKeys::Pop3Security.forSource("s1"), "");
    EXPECT_EQ(settings, QStringList({"Pop3Security.s10=none", "Pop3Security.=starttls"}));
    SetSetting(settings, SettingKeys::ImapFolder.forSource("s1"), "Work");
    EXPECT_EQ(settings.last(), "ImapFolder.s1=Work");
}

TEST(SettingKeys, StoredValueOrTheDefault)
{
    struct Case
    {
        QStringList settings;
        SettingName key;
        QString read;
    };
    const Case cases[] = {
        {{}, SettingKeys::IniWidth, "600"},
        {{"iniwidth=800"}, SettingKeys::IniWidth, "800"},
        {{"IniWidth="}, SettingKeys::IniWidth, "600"}, // a line with no value is none
        {{"IniHeight=700"}, SettingKeys::IniWidth, "600"},
        {{}, SettingKeys::SendmailPath, "/usr/sbin/sendmail"},
        {{}, SettingKeys::Password, ""},
        {{"ImapFolder.s2=Lists"}, SettingKeys::ImapFolder.forSource("s1"), "INBOX"},
        {{"ImapFolder.s1=Lists"}, SettingKeys::ImapFolder.forSource("s1"), "Lists"},
        {{}, SettingKeys::Pop3Security.forSource("s1"), ""}, // the port gives it, elsewhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingOrDefault(c.settings, c.key), c.read)
            << c.key.text().toStdString() << " in " << c.settings.join(u'|').toStdString();
}

} // namespace
