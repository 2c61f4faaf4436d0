// Per-connection state that the Oracle function library reads while a
// statement runs: who is logged in, the national-language settings, the clock
// and the hook that enables a database role.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <functional>

namespace platform::oracle {

struct Session
{
    // Login name as typed; USER answers it in capitals.
    QString userName;

    // NLS_DATE_FORMAT: how a DATE turns into text and a text into a DATE when
    // the statement names no format. Oracle's default until the database's
    // NLS procedure sets "DD/MM/YYYY".
    QString nlsDateFormat = QStringLiteral("DD-MON-RR");

    // NLS_NUMERIC_CHARACTERS: the decimal character and the group separator
    // (Oracle's default ".,"; the Brazilian setting is ",.").
    QChar decimalChar = QLatin1Char('.');
    QChar groupChar = QLatin1Char(',');

    // SET ROLE <role> IDENTIFIED BY <password>: the role name in capitals and
    // the password as typed. Throwing (platform::db::DbError or any
    // std::exception) fails the statement with the exception's message. With no
    // hook set, the statement fails.
    std::function<void(const QString &role, const QString &password)> onSetRole;

    // SYSDATE. Unset means the local wall clock; tests pin it.
    std::function<QDateTime()> clock;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};

} // namespace platform::oracle
