/*
 * Turns the encryption choice into its stored word and back, with both directions using the same
 * three words.
 */
#include "MailEncryption.h"

namespace {

const QString WordTls = QStringLiteral("tls");
const QString WordStartTls = QStringLiteral("starttls");
const QString WordNone = QStringLiteral("none");

} // namespace

QString MailEncryptionWord(MailEncryption encryption)
{
    switch (encryption) {
    case MailEncryption::Tls:
        return WordTls;
    case MailEncryption::StartTls:
        return WordStartTls;
    case MailEncryption::None:
        break;
    }
    return WordNone;
}

std::optional<MailEncryption> MailEncryptionFromWord(const QString& word)
{
    const QString w = word.trimmed().toLower();
    // Compares with the words MailEncryptionWord gives, so the two cannot drift apart: " StartTLS
    // " becomes "starttls" and matches on the second turn.
    for (MailEncryption encryption : {MailEncryption::Tls, MailEncryption::StartTls, MailEncryption::None})
        if (w == MailEncryptionWord(encryption))
            return encryption;
    return std::nullopt;
}
