// Logins and the role: salted hashes, checks, and nothing stored in the clear.
#include "TestDatabase.h"

#include "platform/hostdb/Accounts.h"

#include <gtest/gtest.h>

using namespace hostdbtest;
using namespace platform::hostdb;

namespace {

TEST(PasswordHash, SaltedAndVerifiable)
{
    // The second argument is the iteration count. Hashing the same password twice with it must
    // still give different salts, and so different hashes.
    const PasswordHash a = hashPassword(QStringLiteral("secret"), 1000);
    const PasswordHash b = hashPassword(QStringLiteral("secret"), 1000);
    EXPECT_EQ(a.salt.size(), 16);
    EXPECT_EQ(a.hash.size(), 32);
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.hash, b.hash) << "same password, different salt, different hash";
    EXPECT_TRUE(verifyPassword(QStringLiteral("secret"), a));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Secret"), a)) << "passwords are case-sensitive";
    EXPECT_FALSE(verifyPassword(QString(), a));
    // A default-built record has an empty salt and an empty hash. It must reject even the right
    // password instead of matching by accident.
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret"), PasswordHash {})) << "an empty record matches nothing";
}

TEST(PasswordHash, KnownPbkdf2Vector)
{
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1), first 32 bytes.
    PasswordHash h;
    h.salt = QByteArray("salt");
    h.iterations = 1;
    h.hash = QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    EXPECT_TRUE(verifyPassword(QStringLiteral("passwd"), h));
}

TEST(GeneratedPassword, UpperCaseLettersAndDigits)
{
    const QString p = generatePassword(29);
    EXPECT_EQ(p.size(), 29);
    for (QChar c : p)
        EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) << qPrintable(p);
    // Two 29-character draws from 36 symbols are expected to differ. A repeat would point to a
    // fixed sequence instead of a random one.
    EXPECT_NE(generatePassword(29), p);
}

TEST(Accounts, LoginChecksUserCaseInsensitivelyAndPasswordExactly)
{
    TestDatabase t;
    auto raw = t.openRaw();
    // Each row gives a login attempt and its expected result. The user name still matches when
    // upper-cased, but an upper-cased password, an empty password, an unknown user or an empty
    // pair all fail.
    struct
    {
        QString user, password;
        bool ok;
    } cases[] = {
        { kUser, kPassword, true },
        { kUser.toUpper(), kPassword, true },
        { kUser, kPassword.toUpper(), false },
        { kUser, QString(), false },
        { QStringLiteral("nobody"), kPassword, false },
        { QString(), QString(), false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkLogin(raw.handle(), c.user, c.password), c.ok) << qPrintable(c.user);
}

TEST(Accounts, RoleCheckNeedsGrantAndPassword)
{
    TestDatabase t;
    auto raw = t.openRaw();
    // "other" is created with no role grant. It can only ever get NotGranted, even when the role
    // password is correct.
    createUser(raw.handle(), QStringLiteral("other"), QStringLiteral("x"));
    EXPECT_EQ(checkRole(raw.handle(), kUser, QStringLiteral("nexor_user"), kRolePassword), RoleCheck::Enabled);
    // The role name is matched regardless of case here, but the lower-cased password is wrong, so
    // the result is WrongPassword and not NotGranted.
    EXPECT_EQ(checkRole(raw.handle(), kUser, QStringLiteral("NEXOR_USER"), kRolePassword.toLower()),
        RoleCheck::WrongPassword);
    EXPECT_EQ(checkRole(raw.handle(), QStringLiteral("other"), QStringLiteral("NEXOR_USER"), kRolePassword),
        RoleCheck::NotGranted);
    EXPECT_EQ(checkRole(raw.handle(), kUser, QStringLiteral("DBA"), kRolePassword), RoleCheck::NotGranted);
}

TEST(Accounts, NoPasswordIsStoredInTheClear)
{
    TestDatabase t;
    QFile file(t.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // Recent writes may still sit in SQLite's write-ahead log rather than the main file, so that
    // file is searched too when it exists. When it does not, open fails and only the main file is
    // read.
    QFile wal(t.path() + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    EXPECT_FALSE(bytes.contains(kPassword.toUtf8()));
    EXPECT_FALSE(bytes.contains(kRolePassword.toUtf8()));
    EXPECT_TRUE(bytes.contains("TESTER")) << "the check above reads the right file";
}

TEST(Accounts, CreateRefusesAnExistingFile)
{
    TestDatabase t;
    // Creating over an existing file must throw. The file is left as it was and is still
    // recognised by the check below, while a path with no file is not.
    EXPECT_THROW(createDatabase(t.path(), { kUser, kPassword, kRolePassword }), platform::db::DbError);
    EXPECT_TRUE(isStandInDatabase(t.path()));
    EXPECT_FALSE(isStandInDatabase(t.dir() + QStringLiteral("/missing.db")));
}

} // namespace
