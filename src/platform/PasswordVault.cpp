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

QString g_keyPathOverride;

bool ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads the key; creates it (0600, in a 0700 folder) only when create is set.
QByteArray loadKey(bool create)
{
    const QString path = keyPath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        return {};
    }
    if (!create)
        return {};
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return {};
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    if (!out.commit())
        return {};
    return key;
}

} // namespace

QString keyPath()
{
    if (!g_keyPathOverride.isEmpty())
        return g_keyPathOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quillet/password.key");
}

void setKeyPathForTests(const QString& path) { g_keyPathOverride = path; }

bool isProtected(const QString& stored) { return stored.startsWith(ProtectedMarker); }

QString protect(const QString& plain)
{
    if (plain.isEmpty())
        return {};
    const QByteArray key = ensureSodium() ? loadKey(true) : QByteArray();
    if (key.isEmpty())
        throw std::runtime_error("The password key cannot be created in " + keyPath().toStdString());
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return ProtectedMarker + QString::fromLatin1(box.toBase64());
}

QString unprotect(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray key = ensureSodium() ? loadKey(false) : QByteArray();
    const QByteArray box = QByteArray::fromBase64(stored.mid(ProtectedMarker.size()).toLatin1());
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (key.isEmpty() || box.size() < overhead)
        return {};
    QByteArray message(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return {};
    return QString::fromUtf8(message);
}

} // namespace PasswordVault
