// Passwords at rest: protected under a per-user key, never readable without it.
#include "platform/PasswordVault.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PasswordVault, ProtectsAndOpensUnderItsKey)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("cfg/quillet/password.key");
    PasswordVault::setKeyPathForTests(key);

    EXPECT_EQ(PasswordVault::protect(""), "");
    const QString stored = PasswordVault::protect(QString::fromUtf8("p\xc3\xa4ss word"));
    EXPECT_TRUE(stored.startsWith(PasswordVault::ProtectedMarker));
    for (QChar c : stored)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << stored.toStdString();
    EXPECT_NE(stored, PasswordVault::protect(QString::fromUtf8("p\xc3\xa4ss word")));    // fresh nonce
    EXPECT_EQ(PasswordVault::unprotect(stored), QString::fromUtf8("p\xc3\xa4ss word"));
    EXPECT_EQ(QFileInfo(key).permissions() & 0x0077, 0);    // nobody but the owner

    // Plain passwords of older files read unchanged.
    EXPECT_EQ(PasswordVault::unprotect("plain"), "plain");

    // Another user's key, or a damaged text: empty, never garbage.
    PasswordVault::setKeyPathForTests(dir.filePath("other/password.key"));
    PasswordVault::protect("x");
    EXPECT_EQ(PasswordVault::unprotect(stored), "");
    EXPECT_EQ(PasswordVault::unprotect(PasswordVault::ProtectedMarker + "!!!"), "");
    PasswordVault::setKeyPathForTests(dir.filePath("missing/password.key"));
    EXPECT_EQ(PasswordVault::unprotect(stored), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/password.key")));    // reading never makes a key
}

} // namespace
