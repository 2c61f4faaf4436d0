// Creating and recognising stand-in host database files.
#include "platform/hostdb/Database.h"

#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/Sqlite_p.h"

#include <QFileInfo>
#include <QUrl>

namespace platform::hostdb {

void createDatabase(const QString &path, const DatabaseAccount &account)
{
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("%1 already exists; choose another file or remove it first.").arg(path));
    if (account.userName.trimmed().isEmpty())
        throw db::DbError(QStringLiteral("O usuário do banco de dados é obrigatório."));
    detail::Database database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3 *db = database.handle();
    // WAL is a property of the file: every later connection commits through it.
    detail::exec(db, "PRAGMA journal_mode=WAL");
    createSchema(db);
    detail::Transaction transaction(db);
    createUser(db, account.userName, account.password);
    createRole(db, QLatin1String(kRoleName), account.rolePassword);
    grantRole(db, account.userName, QLatin1String(kRoleName));
    transaction.commit();
}

bool isStandInDatabase(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        // Read as an unchanging file: a read-only look at a database in WAL
        // mode would otherwise leave -wal and -shm files beside it.
        const QString uri = QStringLiteral("file:%1?immutable=1")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")));
        detail::Database database(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        detail::Statement q(
            database.handle(), QStringLiteral("SELECT VALUE FROM ORA__PROPERTIES WHERE NAME = 'STAND_IN_SCHEMA'"));
        return q.step();
    } catch (const db::DbError &) {
        return false;
    }
}

} // namespace platform::hostdb
