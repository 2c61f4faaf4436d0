// Test support: a connection to a stand-in database opened the way the
// module opens its own (stand-in dialect, the module's mapping rules, and the
// session set-up: role, national-language parameters, company).
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace hostdbtest {

std::unique_ptr<platform::db::Connection> openModuleConnection(const QString &path, double company = 1,
    const QString &userName = {}, const QString &password = {}, const QString &rolePassword = {});

// The text of a statement file of report/sql/, byte for byte.
QString statementFile(const QString &name);

// Rows written through the module's own statements (translated like the module's).
void execute(platform::db::Connection &c, const QString &sql);
void insertList(platform::db::Connection &c, int key, const QVariant &value); // NUMERO or CARACTER by type

// The seven report parameters.
struct ReportParams
{
    double line = 1;
    QDate date;
    int situacao = 2;
    int camara = 0, procedencia = 0, lote = 0, idade = 0;
};
void bindReport(platform::db::Query &q, const ReportParams &p);

} // namespace hostdbtest
