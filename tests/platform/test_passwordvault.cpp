// Passwords at rest: protected under a per-user key, never readable without it.
#include "platform/PasswordVault.h"
#include "support/ScopedConfigHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

TEST(PasswordVault, ProtectsAndOpensUnderItsKey)
{
    QTemporaryDir dir;
    // Held in an optional so that emplace can end one config home before the next begins; each new
    // home means another key path.
    std::optional<ScopedConfigHome> home(std::in_place, dir.filePath("cfg"));
    const QString key = dir.filePath("cfg/quillet/password.key");
    EXPECT_EQ(PasswordVault::keyPath(), key);

    EXPECT_EQ(PasswordVault::protect(""), "");
    const QString stored = PasswordVault::protect(QString::fromUtf8("p\xc3\xa4ss word"));
    EXPECT_TRUE(stored.startsWith(PasswordVault::ProtectedMarker));
    // Printable ASCII without blanks (33 to 126) means the stored text can hold no line break or
    // control character.
    for (QChar c : stored)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << stored.toStdString();
    EXPECT_NE(stored, PasswordVault::protect(QString::fromUtf8("p\xc3\xa4ss word"))); // fresh nonce
    EXPECT_EQ(PasswordVault::unprotect(stored), QString::fromUtf8("p\xc3\xa4ss word"));
    // In Qt's permission flags the two low hex digits are group and others, so 0x0077 covers read,
    // write and execute for both.
    EXPECT_EQ(QFileInfo(key).permissions() & 0x0077, 0); // nobody but the owner

    // Plain passwords of older files read unchanged.
    EXPECT_EQ(PasswordVault::unprotect("plain"), "plain");

    // Another user's key, or a damaged text: empty, never garbage.
    home.emplace(dir.filePath("other"));
    // Called only for its side effect: it creates a key in the new home. Without it the next line
    // would test a missing key instead of a different one.
    PasswordVault::protect("x");
    EXPECT_EQ(PasswordVault::unprotect(stored), "");
    EXPECT_EQ(PasswordVault::unprotect(PasswordVault::ProtectedMarker + "!!!"), "");
    home.emplace(dir.filePath("missing"));
    EXPECT_EQ(PasswordVault::unprotect(stored), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/quillet/password.key"))); // reading never makes a key
}

// Each fault of the key file says what is wrong and where, instead of a bare empty password.
TEST(PasswordVault, KeyFaultsNameTheirReason)
{
    QTemporaryDir dir;
    const ScopedConfigHome home(dir.path());
    const QString key = dir.filePath("quillet/password.key");
    // This first protect also creates the key file, so it must come before the good key is read
    // back below.
    const QString stored = PasswordVault::protect(QStringLiteral("secret"));
    const QByteArray good = [&] {
        QFile f(key);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    struct Case
    {
        const char* name;
        std::function<void()> make;
        QString reason;
    };
    // The old file is removed first, but QFile::remove does not take away a folder, so a case that
    // follows a folder at this path has to clear it itself.
    const auto write = [&](const QByteArray& bytes) {
        QFile::remove(key);
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The cases run in order and build on each other: "folder" leaves a directory at the key path,
    // which "empty" must remove before it can write. "long" is the good key plus one byte, 33 in
    // all. "replaced" has the right 32 bytes, so it passes the size check and fails only when the
    // password is opened.
    const Case cases[] = {
        {"missing", [&] { QFile::remove(key); }, "the password key " + key + " is missing"},
        {"folder",
         [&] {
             QFile::remove(key);
             QDir().mkpath(key);
         },
         "the password key " + key + " is a folder, not a file"},
        {"empty",
         [&] {
             QDir().rmdir(key);
             write("");
         },
         "the password key " + key + " is damaged: it holds 0 bytes instead of 32"},
        {"short", [&] { write("0123456789"); },
         "the password key " + key + " is damaged: it holds 10 bytes instead of 32"},
        {"long", [&] { write(good + "x"); },
         "the password key " + key + " is damaged: it holds more bytes instead of 32"},
        {"replaced", [&] { write(QByteArray(32, 'k')); },
         "the stored password does not open with the password key " + key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        QString problem;
        EXPECT_EQ(PasswordVault::unprotect(stored, &problem), QString());
        // Only the beginning is compared, so a message may go on after the reason.
        EXPECT_TRUE(problem.startsWith(c.reason)) << problem.toStdString();
    }
    // A key of the wrong size exists: saving says it is damaged, not that it cannot be made.
    write("0123456789");
    try {
        PasswordVault::protect(QStringLiteral("x"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged: it holds 10 bytes"), std::string::npos) << e.what();
    }
    write(good);
    // Preset to some text so that the check below proves a successful call clears it.
    QString problem = QStringLiteral("unset");
    EXPECT_EQ(PasswordVault::unprotect(stored, &problem), QStringLiteral("secret"));
    EXPECT_TRUE(problem.isEmpty());
    // With the good key back in place, the message blames the stored text and not the key.
    EXPECT_EQ(PasswordVault::unprotect(PasswordVault::ProtectedMarker + "!!!", &problem), QString());
    EXPECT_EQ(problem, QStringLiteral("the stored password is damaged"));
}

} // namespace
