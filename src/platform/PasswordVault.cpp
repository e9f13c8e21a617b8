/*
 * Encrypts passwords with libsodium's secretbox, which also detects changes, under a key file that
 * is read again for each call. protect() may create the key; unprotect() must not, since a new key
 * could not open what an old one closed. The text after the marker is base64 of the nonce, the
 * authentication code and the encrypted bytes, in that order. protect() reports failure by
 * throwing, unprotect() by an empty result and a filled problem.
 */
#include "platform/PasswordVault.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <sodium.h>
#include <stdexcept>

namespace PasswordVault {
namespace {

bool ensureSodium()
{
    // sodium_init() returns 1 when the library was already started, so only a negative value is a
    // failure. The static runs it once and keeps the answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads the key; creates it (0600, in a 0700 folder) only when create is set and there is none.
// Empty, with the reason in problem, when it cannot be had.
QByteArray loadKey(bool create, QString& problem)
{
    const QString path = keyPath();
    const QFileInfo info(path);
    if (info.isDir()) {
        problem = QStringLiteral("the password key %1 is a folder, not a file").arg(path);
        return {};
    }
    QFile file(path);
    if (info.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("the password key %1 cannot be read: %2").arg(path, file.errorString());
            return {};
        }
        // Asks for one byte more than a key has, so that a longer file shows up as damaged instead
        // of passing by its first 32 bytes.
        const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        problem = QStringLiteral("the password key %1 is damaged: it holds %2 bytes instead of %3")
                      .arg(path, key.size() > crypto_secretbox_KEYBYTES ? QStringLiteral("more")
                                                                        : QString::number(key.size()))
                      .arg(crypto_secretbox_KEYBYTES);
        return {};
    }
    // An existing but unreadable or damaged key has already returned above, so it is never
    // replaced by a new one.
    if (!create) {
        problem = QStringLiteral("the password key %1 is missing").arg(path);
        return {};
    }
    if (!QDir().mkpath(info.absolutePath())) {
        problem =
            QStringLiteral("the password key cannot be created: the folder %1 cannot be made").arg(info.absolutePath());
        return {};
    }
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    // QSaveFile puts the file in place only on commit(), so a failed write leaves no partial key
    // to be taken for a damaged one later. The mode is narrowed before the key bytes are written.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(key) != key.size() || !out.commit()) {
        problem = QStringLiteral("the password key %1 cannot be created: %2").arg(path, out.errorString());
        return {};
    }
    return key;
}

} // namespace

QString keyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quillet/password.key");
}

bool isProtected(const QString& stored)
{
    return stored.startsWith(ProtectedMarker);
}

QString protect(const QString& plain)
{
    // Returns before the key is touched, so an empty password creates no key file.
    if (plain.isEmpty())
        return {};
    QString problem = QStringLiteral("the encryption library cannot start");
    const QByteArray key = ensureSodium() ? loadKey(true, problem) : QByteArray();
    if (key.isEmpty())
        throw std::runtime_error("The password cannot be protected: " + problem.toStdString());
    const QByteArray message = plain.toUtf8();
    // Nonce (24 bytes) and code (16) come before the text: a password of 8 bytes makes a box of
    // 48, which is 64 base64 characters after the marker.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key. Drawing it at random also means that protecting the
    // same password twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return ProtectedMarker + QString::fromLatin1(box.toBase64());
}

QString unprotect(const QString& stored, QString* problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    problem->clear();
    if (!isProtected(stored))
        return stored;
    *problem = QStringLiteral("the encryption library cannot start");
    const QByteArray key = ensureSodium() ? loadKey(false, *problem) : QByteArray();
    if (key.isEmpty())
        return {};
    // Decoding stops at a foreign character instead of skipping it, so a garbled field is reported
    // as damaged before any decryption.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(ProtectedMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || box.size() < overhead) {
        *problem = QStringLiteral("the stored password is damaged");
        return {};
    }
    QByteArray message(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // The length covers the code and the encrypted bytes but not the nonce. The call checks the
    // code first and fails for a wrong key as well as for altered data, which is why the message
    // names both causes.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0) {
        *problem = QStringLiteral("the stored password does not open with the password key %1 "
                                  "(the key was replaced, or the password is damaged)")
                       .arg(keyPath());
        return {};
    }
    // The reason was filled in beforehand for a library that fails to start, and loadKey() leaves
    // it alone on success, so it has to be cleared here.
    problem->clear();
    return QString::fromUtf8(message);
}

} // namespace PasswordVault
