// Opening stand-in connections the way the module does, for the tests.
#include "ModuleConnection.h"

#include "TestDatabase.h"

#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/hostdb/StandInDialect.h"

#include <QFile>

namespace hostdbtest {

using namespace platform::db;

// Sets up a SQLite connection with the translating dialect, the credentials, the mapping rules and
// an after-connect hook, then opens it; the hook enables the role, runs the NLS procedure and sets
// the company, in that order.
std::unique_ptr<Connection> openModuleConnection(
    const QString &path, double company, const QString &userName, const QString &password, const QString &rolePassword)
{
    auto c = std::make_unique<Connection>(QStringLiteral("sqlite"));
    c->setDialect(platform::hostdb::makeStandInDialect());
    c->setDatabase(path);
    // isNull and not isEmpty: a deliberately empty name or password is passed through unchanged,
    // and only a null string means the default.
    c->setUserName(userName.isNull() ? kUser : userName);
    c->setPassword(password.isNull() ? kPassword : password);
    c->setMapRules({
        MapRule { DataType::FmtBCD, 0, 38, 1, 38, DataType::Double },
        MapRule { DataType::BCD, 0, 2, 0, 0, DataType::SByte },
        MapRule { DataType::BCD, 3, 4, 0, 0, DataType::Int16 },
        MapRule { DataType::BCD, 5, 8, 0, 0, DataType::Int32 },
        MapRule { DataType::DateTime, {}, {}, {}, {}, DataType::DateTimeStamp },
    });
    const QString role = rolePassword.isNull() ? kRolePassword : rolePassword;
    c->setAfterConnect([role, company](Connection &conn) {
        Query q(conn);
        q.setSql(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ") + role);
        q.execute();
        q.setSql(QStringLiteral("BEGIN NEXOR.SET_NLS_PARAMETERS; END;"));
        q.execute();
        q.setSql(QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"));
        // The company is bound as a double, so a fractional value reaches SET_EMPRESA as it is.
        q.param(QStringLiteral("empresa")).setDouble(company);
        q.execute();
    });
    c->open();
    return c;
}

QString statementFile(const QString &name)
{
    // PHMAP_SQL_DIR is joined by literal concatenation at compile time; a file that cannot be
    // opened throws DbError naming it instead of giving empty text.
    QFile file(QStringLiteral(PHMAP_SQL_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("missing statement file ") + name);
    return QString::fromUtf8(file.readAll());
}

void execute(Connection &c, const QString &sql)
{
    Query q(c);
    q.setSql(sql);
    q.execute();
}

// A string or an invalid QVariant goes to CARACTER, anything else to NUMERO through toInt; an
// invalid value is bound as a string-typed NULL.
void insertList(Connection &c, int key, const QVariant &value)
{
    Query q(c);
    const bool text = value.userType() == QMetaType::QString || !value.isValid();
    q.addLine(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , "));
    q.addLine(text ? QStringLiteral("CARACTER ) ") : QStringLiteral("NUMERO ) "));
    q.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.param(QStringLiteral("CHAVE")).setInt32(key);
    if (!value.isValid())
        q.param(QStringLiteral("DADOS")).setNull(ParamKind::String);
    else if (text)
        q.param(QStringLiteral("DADOS")).setString(value.toString());
    else
        q.param(QStringLiteral("DADOS")).setInt32(value.toInt());
    q.execute();
}

// Binds all seven named parameters; the date is turned into a day count with toDays before
// setDate.
void bindReport(Query &q, const ReportParams &p)
{
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(p.line);
    q.param(QStringLiteral("DATA_ABATE")).setDate(toDays(p.date));
    q.param(QStringLiteral("SITUACAO")).setInt32(p.situacao);
    q.param(QStringLiteral("FILTRARPROCEDENCIA")).setInt32(p.procedencia);
    q.param(QStringLiteral("FILTRARLOTE")).setInt32(p.lote);
    q.param(QStringLiteral("FILTRARCAMARA")).setInt32(p.camara);
    q.param(QStringLiteral("FILTRARIDADE")).setInt32(p.idade);
}

} // namespace hostdbtest
