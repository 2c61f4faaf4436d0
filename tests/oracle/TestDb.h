// In-memory SQLite connection with the Oracle library installed, for the
// dialect tests: runs Oracle statements through the translator and returns
// their rows as text ("a|b|NULL"), or the error they fail with.
#pragma once

#include "platform/oracle/Library.h"
#include "platform/oracle/Session.h"
#include "platform/oracle/Translator.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_value;

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace oracle_test {

using Binds = std::vector<std::pair<QString, QVariant>>;

struct Result
{
    QStringList columns;
    std::vector<QStringList> rows;

    // The rows as "a|b|c" lines; NULL reads "NULL", REAL with 15 digits.
    QStringList lines() const;
    // One column of every row, by name.
    QStringList column(const QString &name) const;
};

class TestDb
{
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    platform::oracle::Session &session() { return *m_session; }
    platform::oracle::Translator &translator() { return m_translator; }

    // Native SQLite, for fixtures. Fails the test on error.
    void exec(const QString &sqliteSql);
    // An Oracle statement: translated, then run with named binds.
    Result query(const QString &oracleSql, const Binds &binds = {});
    QStringList lines(const QString &oracleSql, const Binds &binds = {}) { return query(oracleSql, binds).lines(); }
    // The message an Oracle statement fails with (translation or execution);
    // empty when it succeeds.
    QString error(const QString &oracleSql, const Binds &binds = {});
    // Runs already translated SQL.
    Result run(const QString &sqliteSql, const Binds &binds = {});

    // Registers a test double of a stored function (flattened name).
    using Function = std::function<QVariant(const std::vector<QVariant> &args)>;
    void defineFunction(const QString &name, int nArgs, Function f);

    // Pins SYSDATE.
    void setNow(const QDateTime &now);

private:
    sqlite3 *m_db = nullptr;
    std::shared_ptr<platform::oracle::Session> m_session;
    platform::oracle::Translator m_translator;
};

// The module's statements as it sends them: the report's own files, except
// relatorio.sql, the host's original report text (before the report's weight
// mend), kept with this suite. Throws when the file is missing.
QString moduleStatement(const QString &name);
QStringList moduleStatementNames();

// Fixture tables of the storage contract (flattened names, Oracle types,
// DATE as ISO text) shared by the suites.
void createGeneralSchema(TestDb &db);

} // namespace oracle_test
