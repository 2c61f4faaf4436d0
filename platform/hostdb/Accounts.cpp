// Password hashing and the login/role bookkeeping of the stand-in database.
#include "platform/hostdb/Accounts.h"

#include "platform/hostdb/Sqlite_p.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace platform::hostdb {

namespace {

    // PBKDF2 (RFC 8018) with HMAC-SHA256, one 32-byte block.
    QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
    {
        // The first block is U1 = HMAC(password, salt || 00 00 00 01), using a big-endian block
        // index of 1. SHA-256 yields 32 bytes, so one block is the whole key.
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
        mac.addData(salt);
        mac.addData(QByteArray("\x00\x00\x00\x01", 4));
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            // reset() keeps the key (the password) and clears only the data. Each round computes
            // U_i = HMAC(password, U_{i-1}) and XORs it into t. With one iteration or fewer, U1
            // alone is returned.
            mac.reset();
            mac.addData(u);
            u = mac.result();
            char *out = t.data();
            for (qsizetype k = 0; k < t.size(); ++k)
                out[k] = char(t.at(k) ^ u.at(k));
        }
        return t;
    }

    QByteArray randomBytes(int count)
    {
        QByteArray bytes(count, Qt::Uninitialized);
        // bounded(256) yields 0 to 255, so each byte comes from the system generator with every
        // value possible.
        for (int i = 0; i < count; ++i)
            bytes[i] = char(QRandomGenerator::system()->bounded(256));
        return bytes;
    }

    bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
    {
        // Only a length difference returns early. Otherwise every byte is visited and the XOR
        // differences are ORed together, so the time does not depend on where the hashes first
        // differ.
        if (a.size() != b.size())
            return false;
        unsigned char diff = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
        return diff == 0;
    }

    void storeHash(sqlite3 *db, const char *sql, const QString &name, const QString &password)
    {
        const PasswordHash h = hashPassword(password);
        detail::Statement insert(db, QLatin1String(sql));
        // The SQL must have its four placeholders in the order name, salt, hash, iterations. Names
        // are stored upper-cased, and each call draws a new salt.
        insert.bind(1, name.toUpper()).bindBlob(2, h.salt).bindBlob(3, h.hash).bind(4, h.iterations);
        insert.run();
    }

    // A hash of a password nobody has, so that an unknown name costs the same
    // time as a known one.
    const PasswordHash &dummyHash()
    {
        // Built once, on first use, with the default iteration count. Its 29-character random
        // password is then discarded.
        static const PasswordHash h = hashPassword(generatePassword(29));
        return h;
    }

    bool loadHash(sqlite3 *db, const char *sql, const QString &name, PasswordHash *out)
    {
        // The name is upper-cased as in storeHash, so lookups ignore the name's case. Only the
        // first row is read, with columns salt, hash and iterations in that order.
        detail::Statement query(db, QLatin1String(sql));
        query.bind(1, name.toUpper());
        if (!query.step())
            return false;
        out->salt = query.columnBlob(0);
        out->hash = query.columnBlob(1);
        out->iterations = int(query.columnInt(2));
        return true;
    }

} // namespace

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash h;
    h.salt = randomBytes(16);
    h.iterations = iterations;
    h.hash = pbkdf2(password.toUtf8(), h.salt, iterations);
    return h;
}

// A non-positive iteration count or an empty salt fails without hashing.
bool verifyPassword(const QString &password, const PasswordHash &stored)
{
    if (stored.iterations <= 0 || stored.salt.isEmpty())
        return false;
    return constantTimeEquals(pbkdf2(password.toUtf8(), stored.salt, stored.iterations), stored.hash);
}

QString generatePassword(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString password;
    password.reserve(length);
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return password;
}

void createUser(sqlite3 *db, const QString &userName, const QString &password)
{
    storeHash(db, "INSERT INTO ORA__USERS (USERNAME, SALT, HASH, ITERATIONS) VALUES (?, ?, ?, ?)", userName, password);
}

void createRole(sqlite3 *db, const QString &role, const QString &password)
{
    storeHash(db, "INSERT INTO ORA__ROLES (ROLE, SALT, HASH, ITERATIONS) VALUES (?, ?, ?, ?)", role, password);
}

void grantRole(sqlite3 *db, const QString &userName, const QString &role)
{
    // OR IGNORE turns a constraint conflict, such as a repeated grant, into no change instead of a
    // DbError.
    detail::Statement insert(
        db, QStringLiteral("INSERT OR IGNORE INTO ORA__ROLE_GRANTS (USERNAME, ROLE) VALUES (?, ?)"));
    insert.bind(1, userName.toUpper()).bind(2, role.toUpper());
    insert.run();
}

void grantCompany(sqlite3 *db, const QString &userName, int company)
{
    detail::Statement insert(
        db, QStringLiteral("INSERT OR IGNORE INTO NEXOR__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, ?)"));
    insert.bind(1, userName.toUpper()).bind(2, company);
    insert.run();
}

bool checkLogin(sqlite3 *db, const QString &userName, const QString &password)
{
    PasswordHash stored;
    // An empty or unknown name still runs a full PBKDF2 against dummyHash and throws its result
    // away. The reply takes about as long as for a real user with a wrong password.
    if (userName.isEmpty()
        || !loadHash(db, "SELECT SALT, HASH, ITERATIONS FROM ORA__USERS WHERE USERNAME = ?", userName, &stored)) {
        verifyPassword(password, dummyHash());
        return false;
    }
    return verifyPassword(password, stored);
}

RoleCheck checkRole(sqlite3 *db, const QString &userName, const QString &role, const QString &password)
{
    detail::Statement granted(db, QStringLiteral("SELECT 1 FROM ORA__ROLE_GRANTS WHERE USERNAME = ? AND ROLE = ?"));
    granted.bind(1, userName.toUpper()).bind(2, role.toUpper());
    PasswordHash stored;
    // A missing grant and a missing role both report NotGranted. The password is checked only once
    // both exist.
    if (!granted.step() || !loadHash(db, "SELECT SALT, HASH, ITERATIONS FROM ORA__ROLES WHERE ROLE = ?", role, &stored))
        return RoleCheck::NotGranted;
    return verifyPassword(password, stored) ? RoleCheck::Enabled : RoleCheck::WrongPassword;
}

} // namespace platform::hostdb
