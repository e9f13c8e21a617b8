#pragma once
#include <QString>
#include <optional>

// How a mail session is protected, for POP3, IMAP and SMTP alike: the user's choice, stored by
// its word. Each protocol shows it in captions of its own (POP3 says "STLS" for STARTTLS).
enum class MailEncryption { Tls, StartTls, None };

// "tls", "starttls", "none".
QString MailEncryptionWord(MailEncryption encryption);
// The word in any letter case, blanks around it ignored; nullopt for any other word.
std::optional<MailEncryption> MailEncryptionFromWord(const QString& word);
