// Hook through which an embedded database gives the SQLite driver another SQL
// dialect: the connection hands it the native handle after opening (to
// register functions, check the login, set up the session's tables) and asks
// it to translate every statement before it is prepared. Drivers that speak
// the statements' dialect natively (ODBC to Oracle) ignore it.
#pragma once

#include <QString>

namespace platform::db {

struct ConnectInfo
{
    QString database;
    QString userName;
    QString password; // never to be logged or put in an error text
};

class Dialect
{
public:
    virtual ~Dialect() = default;
    // Called once the native connection is open and before the after-connect
    // event; throwing DbError fails the opening (and the driver closes again).
    virtual void attach(void *nativeHandle, const ConnectInfo &info) = 0;
    // Called before the native connection is closed.
    virtual void detach(void *nativeHandle) = 0;
    // Statement text in the dialect -> statement text for the driver. Named
    // parameters (:NAME) must be kept as they are. Throws DbError naming the
    // construct it cannot translate.
    virtual QString translate(const QString &sql) = 0;
    // Called before every statement the connection runs, with its text as the
    // caller wrote it; throwing DbError fails that statement before anything
    // reaches the database.
    virtual void beforeStatement(void *nativeHandle, const QString &sql)
    {
        (void)nativeHandle;
        (void)sql;
    }
    // Oracle stores an empty string as NULL: when true, the driver binds an
    // empty string parameter as NULL.
    virtual bool emptyStringIsNull() const { return false; }
};

} // namespace platform::db
