#pragma once
// Every key of generalset.vdb, with what a missing key reads as. Keys are made only here, so a
// key that is misspelt or not listed cannot be read or written. The stored names never change:
// older files must read the same.
#include <QList>
#include <QString>
#include <array>
#include <string_view>

// Defaults worked out from the environment or the build rather than written as a value.
// $MAILDIR, else ~/Maildir.
QString DefaultMaildirPath();
// $MAIL, else /var/mail/ and the user's name.
QString DefaultMailSpoolPath();
// The maker's host, set when Quillet is built.
QString DefaultTagServiceUrl();

// What a key reads as while nothing is stored for it.
struct SettingDefault
{
    std::string_view value;         // a fixed value; empty: nothing
    QString (*compute)() = nullptr; // or worked out when read
    // Or given elsewhere from other values (a port): the function that does it, by name.
    std::string_view givenBy = {};
};
constexpr SettingDefault NoDefault{};
constexpr SettingDefault DefaultValue(std::string_view value)
{
    return {value};
}
constexpr SettingDefault DefaultWorkedOut(QString (*compute)())
{
    return {{}, compute};
}
constexpr SettingDefault DefaultGivenBy(std::string_view function)
{
    return {{}, nullptr, function};
}

// One row of the table: a key as stored, one line of what it means, and its default.
class SettingKeyInfo
{
public:
    enum Scope {
        Single,    // the key alone
        PerSource, // the key followed by a mail source's id
    };

    QString name() const { return QString::fromLatin1(m_name.data(), qsizetype(m_name.size())); }
    Scope scope() const { return m_scope; }
    // The fixed or worked-out default; empty when there is none or another layer gives it.
    QString defaultValue() const;
    // The fixed default as a number, for constants that are defined by it.
    constexpr int defaultNumber() const
    {
        int number = 0;
        for (const char c : m_default.value)
            number = number * 10 + (c - '0');
        return number;
    }
    const SettingDefault& byDefault() const { return m_default; }
    QString meaning() const { return QString::fromUtf8(m_meaning.data(), qsizetype(m_meaning.size())); }

protected:
    constexpr SettingKeyInfo(std::string_view name, Scope scope, SettingDefault byDefault, std::string_view meaning)
        : m_name(name), m_scope(scope), m_default(byDefault), m_meaning(meaning)
    {
    }

private:
    std::string_view m_name;
    Scope m_scope;
    SettingDefault m_default;
    std::string_view m_meaning;
};

class SettingKey;

// The name one setting line is found by: a single key, or a per-source key with its source's id.
class SettingName
{
public:
    SettingName(const SettingKey& key); // NOLINT: a single key is its own name
    const QString& text() const { return m_text; }
    const SettingKeyInfo& key() const { return m_key; }
    QString defaultValue() const { return m_key.defaultValue(); }

private:
    friend class SourceSettingKey;
    SettingName(const SettingKeyInfo& key, QString text) : m_key(key), m_text(std::move(text)) {}
    const SettingKeyInfo& m_key;
    QString m_text;
};

class SettingKey : public SettingKeyInfo
{
private:
    friend struct SettingKeys;
    constexpr SettingKey(std::string_view name, SettingDefault byDefault, std::string_view meaning)
        : SettingKeyInfo(name, Single, byDefault, meaning)
    {
    }
};

class SourceSettingKey : public SettingKeyInfo
{
public:
    // The key of one source: this key followed by the source's id.
    SettingName forSource(const QString& sourceId) const { return SettingName(*this, name() + sourceId); }

private:
    friend struct SettingKeys;
    constexpr SourceSettingKey(std::string_view name, SettingDefault byDefault, std::string_view meaning)
        : SettingKeyInfo(name, PerSource, byDefault, meaning)
    {
    }
};

struct SettingKeys
{
    // clang-format off
    // Each row: the stored name, the default, and what the value means.

    // The main window, stored at the close.
    static constexpr SettingKey IniWidth{"IniWidth", DefaultValue("600"),
        "the main window's outer width, in pixels"};
    static constexpr SettingKey IniHeight{"IniHeight", DefaultValue("460"),
        "the main window's outer height, in pixels"};

    // The tag and the tag web service.
    static constexpr SettingKey Password{"Password", NoDefault,
        "the anti-spam tag; none: no tag is set up"};
    static constexpr SettingKey TagServiceUrl{"TagServiceUrl", DefaultWorkedOut(DefaultTagServiceUrl),
        "the tag web service's base address"};
    static constexpr SettingKey AccountId{"AccountId", NoDefault,
        "the user's account identifier at the tag web service"};

    // The local mail agents (Linux stand-ins) and how their mail leaves.
    static constexpr SettingKey Outgoing{"Outgoing", NoDefault,
        "the id of the mail agent that sends; none: none chosen"};
    static constexpr SettingKey MaildirPath{"MaildirPath", DefaultWorkedOut(DefaultMaildirPath),
        "the Maildir of the Simple MAPI agent; ~/ is the home folder"};
    static constexpr SettingKey MailSpoolPath{"MailSpoolPath", DefaultWorkedOut(DefaultMailSpoolPath),
        "the mbox spool of the automation agent; ~/ is the home folder"};
    static constexpr SettingKey SendmailPath{"SendmailPath", DefaultValue("/usr/sbin/sendmail"),
        "the sendmail program; ~/ is the home folder"};
    static constexpr SettingKey SendRoute{"SendRoute", DefaultValue("sendmail"),
        "\"smtp\": the agents' mail leaves by the SMTP server below; any other word: by sendmail"};
    static constexpr SettingKey SmtpHost{"SmtpHost", NoDefault,
        "the SMTP submission server's host"};
    static constexpr SettingKey SmtpPort{"SmtpPort", DefaultValue("587"),
        "the SMTP server's port"};
    // DefaultSmtpEncryption is in mailaccess/SendRoute.h.
    static constexpr SettingKey SmtpSecurity{"SmtpSecurity", DefaultGivenBy("DefaultSmtpEncryption(SmtpPort)"),
        "\"starttls\", \"tls\" or \"none\""};
    static constexpr SettingKey SmtpLogin{"SmtpLogin", NoDefault,
        "the SMTP login; none: no login"};
    static constexpr SettingKey SmtpPassword{"SmtpPassword", NoDefault,
        "the SMTP password, protected as the sources' passwords are"};
    static constexpr SettingKey SmtpFrom{"SmtpFrom", NoDefault,
        "the sender's address the messages sent by SMTP carry"};
    static constexpr SettingKey SmtpPinnedCert{"SmtpPinnedCert", NoDefault,
        "base64 DER of the certificate the user trusted for the SMTP server"};

    // Every TLS connection of the program.
    static constexpr SettingKey CaFile{"CaFile", NoDefault,
        "a PEM file of private certificate authorities, trusted beside the system's"};

    // The check in the background.
    static constexpr SettingKey CheckEveryMinutes{"CheckEveryMinutes", NoDefault,
        "minutes between the checks in the background; none: no such check"};
    static constexpr SettingKey TrayNoticeShown{"TrayNoticeShown", NoDefault,
        "\"yes\" once the user was told that closing the window leaves Quillet in the tray"};

    // Per mail server source: the key followed by the source's id.
    static constexpr SourceSettingKey Protocol{"Protocol.", DefaultValue("pop3"),
        "\"pop3\" or \"imap\""};
    // DefaultPop3Encryption is in mailaccess/Pop3Security.h; the port is the source's own.
    static constexpr SourceSettingKey Pop3Security{"Pop3Security.", DefaultGivenBy("DefaultPop3Encryption(port)"),
        "\"tls\", \"starttls\" (\"stls\" read too) or \"none\", for POP3 and IMAP alike"};
    static constexpr SourceSettingKey Pop3PinnedCert{"Pop3PinnedCert.", NoDefault,
        "base64 DER of the certificate the user trusted for the source"};
    static constexpr SourceSettingKey ImapFolder{"ImapFolder.", DefaultValue("INBOX"),
        "the IMAP folder that is checked"};
    static constexpr SourceSettingKey ImapJunkFolder{"ImapJunkFolder.", NoDefault,
        "the IMAP folder Likely spam goes to; none: the server's own Junk folder"};
    static constexpr SourceSettingKey ImapMoveSpam{"ImapMoveSpam.", NoDefault,
        "\"1\": Likely spam goes to the Junk folder after each check"};
    // clang-format on

    // Every key above: a key not listed here is neither tested nor removed with its source.
    static constexpr std::array Singles{&IniWidth,       &IniHeight, &Password,          &TagServiceUrl,
                                        &AccountId,      &Outgoing,  &MaildirPath,       &MailSpoolPath,
                                        &SendmailPath,   &SendRoute, &SmtpHost,          &SmtpPort,
                                        &SmtpSecurity,   &SmtpLogin, &SmtpPassword,      &SmtpFrom,
                                        &SmtpPinnedCert, &CaFile,    &CheckEveryMinutes, &TrayNoticeShown};
    static constexpr std::array PerSource{&Protocol,   &Pop3Security,   &Pop3PinnedCert,
                                          &ImapFolder, &ImapJunkFolder, &ImapMoveSpam};
    static QList<const SettingKeyInfo*> all();
};
