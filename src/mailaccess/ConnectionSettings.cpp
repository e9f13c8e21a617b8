/*
 * Translates between the settings list, which holds text, and the typed values that a mail
 * connection uses: encryption, protocol, certificates and IMAP folders. Values of a single source
 * are stored under a key made with forSource(), so reader and writer must use the same source id.
 * Readers that can meet an unusable value describe it through an optional string, which they leave
 * untouched when all is well. Pop3SecurityFromSettings() gathers the POP3 parts into one object
 * and passes on the first problem found.
 */
#include "mailaccess/ConnectionSettings.h"

#include "records/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

QList<QSslCertificate> CaFileCertificates(const QString& path, QString* error)
{
    QString problem;
    QList<QSslCertificate> certificates;
    const QFileInfo info(path);
    QFile file(path);
    // Tested before opening, since opening something like a named pipe could block. A missing file
    // passes this test and the next, and gets its message from open().
    if (info.exists() && !info.isFile()) {
        problem = QStringLiteral("it is not a regular file");
    } else if (info.exists() && info.size() > MaxCaFileBytes) {
        problem = QStringLiteral("it is larger than %1 KB").arg(MaxCaFileBytes / 1024);
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        // The file may have grown since it was measured.
        const QByteArray bytes = file.read(MaxCaFileBytes + 1);
        // One byte more than the limit was asked for, so a file of exactly the limit passes and
        // any longer one is noticed.
        if (bytes.size() > MaxCaFileBytes)
            problem = QStringLiteral("it is larger than %1 KB").arg(MaxCaFileBytes / 1024);
        else if ((certificates = QSslCertificate::fromData(bytes, QSsl::Pem)).isEmpty())
            problem = QStringLiteral("it holds no PEM certificate");
    }
    // On a problem the result is empty and error is set; otherwise error is not written, so a
    // caller that tests it must start with an empty string.
    if (!problem.isEmpty()) {
        certificates.clear();
        if (error)
            *error = problem;
    }
    return certificates;
}

QList<QSslCertificate> SettingsCaCertificates(const QStringList& settings, QString* error)
{
    const QString path = GetSetting(settings, SettingKeys::CaFile);
    // No file set is a normal state and not an error.
    if (path.isEmpty())
        return {};
    QString problem;
    const QList<QSslCertificate> certificates = CaFileCertificates(path, &problem);
    if (!problem.isEmpty() && error)
        *error = QStringLiteral("the certificate authority file %1 (setting %2) cannot be used: %3")
                     .arg(path, SettingKeys::CaFile.name(), problem);
    return certificates;
}

QList<QSslCertificate> TrustedCaCertificates(const QStringList& settings, QString* error)
{
    // The user's file adds to the system's authorities. If it cannot be used, the system's are
    // still returned and error says why.
    return QSslConfiguration::systemCaCertificates() + SettingsCaCertificates(settings, error);
}

// No value has two meanings: with problem untouched nothing is stored, with problem set the stored
// word is unknown.
std::optional<MailEncryption> StoredPop3Encryption(const QStringList& settings, const QString& sourceId,
                                                   QString* problem)
{
    const SettingName key = SettingKeys::Pop3Security.forSource(sourceId);
    const QString stored = GetSetting(settings, key).trimmed();
    if (stored.isEmpty())
        return std::nullopt;
    // " STLS " is trimmed and lowered to "stls", then replaced by the word for StartTls. The
    // message below quotes the stored spelling, so that the user can recognise it.
    QString word = stored.toLower();
    if (word == QLatin1String("stls")) // the command's name, as the dialog shows it
        word = MailEncryptionWord(MailEncryption::StartTls);
    const std::optional<MailEncryption> encryption = MailEncryptionFromWord(word);
    if (!encryption && problem)
        *problem = QStringLiteral("the setting %1 holds \"%2\", which is none of the encryptions tls, starttls "
                                  "and none; choose one in the POP3 server's dialog")
                       .arg(key.text(), stored);
    return encryption;
}

void SetPop3Encryption(QStringList& settings, const QString& sourceId, MailEncryption encryption)
{
    SetSetting(settings, SettingKeys::Pop3Security.forSource(sourceId), MailEncryptionWord(encryption));
}

// Gives a null certificate when nothing is stored, and also when the text is not valid Base64 or
// the bytes are not a DER certificate.
QSslCertificate PinnedCertificate(const QStringList& settings, const QString& sourceId)
{
    const QByteArray stored = GetSetting(settings, SettingKeys::Pop3PinnedCert.forSource(sourceId)).toLatin1();
    if (stored.isEmpty())
        return QSslCertificate();
    // Without this option stray characters would be skipped and the rest decoded; with it the
    // decoding fails as a whole.
    const auto der = QByteArray::fromBase64Encoding(stored, QByteArray::AbortOnBase64DecodingErrors);
    return der ? QSslCertificate(*der, QSsl::Der) : QSslCertificate();
}

void SetPinnedCertificate(QStringList& settings, const QString& sourceId, const QSslCertificate& certificate)
{
    // A null certificate is written as an empty value, which removes the pin. Base64 makes the
    // binary DER fit a text setting.
    const QString value = certificate.isNull() ? QString() : QString::fromLatin1(certificate.toDer().toBase64());
    SetSetting(settings, SettingKeys::Pop3PinnedCert.forSource(sourceId), value);
}

// Fills every part of security even when it returns false. With no encryption stored, the optional
// differs from StartTls, so loopbackMayBePlain becomes true.
bool Pop3SecurityFromSettings(const QStringList& settings, const QString& sourceId, Pop3Security& security,
                              QString* error)
{
    QString problem;
    security.caCertificates = SettingsCaCertificates(settings, &problem);
    // Once the authority file has failed, null is passed, so that this call cannot overwrite the
    // first problem.
    security.encryption = StoredPop3Encryption(settings, sourceId, problem.isEmpty() ? &problem : nullptr);
    security.pinnedCertificate = PinnedCertificate(settings, sourceId);
    // STLS the user stored is required even on this machine; only the port's default gives way.
    security.loopbackMayBePlain = security.encryption != MailEncryption::StartTls;
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}

std::optional<SourceProtocol> StoredSourceProtocol(const QStringList& settings, const QString& sourceId,
                                                   QString* problem)
{
    const SettingName key = SettingKeys::Protocol.forSource(sourceId);
    const QString stored = GetSetting(settings, key).trimmed();
    // An empty setting takes the key's default, which then goes through the same comparison as a
    // stored word.
    const QString word = stored.isEmpty() ? key.defaultValue() : stored.toLower();
    if (word == QLatin1String("pop3"))
        return SourceProtocol::Pop3;
    if (word == QLatin1String("imap"))
        return SourceProtocol::Imap;
    if (problem)
        *problem = QStringLiteral("the setting %1 holds \"%2\", which is neither pop3 nor imap; choose one in "
                                  "the POP3 server's dialog")
                       .arg(key.text(), stored);
    return std::nullopt;
}

void SetSourceProtocol(QStringList& settings, const QString& sourceId, SourceProtocol protocol)
{
    // POP3 is written as an empty value, which reads back as the key's default. This pairing holds
    // only while that default is "pop3".
    SetSetting(settings, SettingKeys::Protocol.forSource(sourceId),
               protocol == SourceProtocol::Imap ? QStringLiteral("imap") : QString());
}

bool IsImapSource(const QStringList& settings, const QString& sourceId)
{
    // A stored word that is neither protocol counts as not IMAP, and the problem is not reported
    // here.
    return StoredSourceProtocol(settings, sourceId) == SourceProtocol::Imap;
}

QString StoredImapFolder(const QStringList& settings, const QString& sourceId)
{
    return SettingOrDefault(settings, SettingKeys::ImapFolder.forSource(sourceId));
}

void SetImapFolder(QStringList& settings, const QString& sourceId, const QString& folder)
{
    const QString trimmed = folder.trimmed();
    const SettingName key = SettingKeys::ImapFolder.forSource(sourceId);
    // Choosing the default folder stores an empty value, so the source follows the default and
    // holds no copy of it.
    SetSetting(settings, key, trimmed == key.defaultValue() ? QString() : trimmed);
}

QString StoredImapJunkFolder(const QStringList& settings, const QString& sourceId)
{
    // No default is filled in here, unlike for the main folder: an empty result means that no junk
    // folder is set.
    return GetSetting(settings, SettingKeys::ImapJunkFolder.forSource(sourceId));
}

void SetImapJunkFolder(QStringList& settings, const QString& sourceId, const QString& folder)
{
    SetSetting(settings, SettingKeys::ImapJunkFolder.forSource(sourceId), folder.trimmed());
}

bool StoredImapMoveSpam(const QStringList& settings, const QString& sourceId)
{
    // Only "1" turns it on; "true" or "yes" counts as off.
    return GetSetting(settings, SettingKeys::ImapMoveSpam.forSource(sourceId)).trimmed() == QLatin1String("1");
}

void SetImapMoveSpam(QStringList& settings, const QString& sourceId, bool move)
{
    SetSetting(settings, SettingKeys::ImapMoveSpam.forSource(sourceId), move ? QStringLiteral("1") : QString());
}

QString ImapFolderNameProblem(const QString& folder)
{
    // The two Unicode separators are tested by themselves because they are not in the control
    // category. Tabs, CR and LF are. An empty name passes.
    for (const QChar c : folder)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("A folder name cannot hold a line break or another control character.");
    return {};
}

void RemoveSourceSettings(QStringList& settings, const QString& sourceId)
{
    // Works from the PerSource list, so a new per-source key must be added there or its value
    // outlives the source.
    for (const SourceSettingKey* key : SettingKeys::PerSource)
        SetSetting(settings, key->forSource(sourceId), QString());
}
