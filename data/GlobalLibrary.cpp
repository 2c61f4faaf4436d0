// Session set-up, company change and daily log of the data module.
#include "data/GlobalLibrary.h"

#include "platform/compat/QtCompat.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Secrets.h"
#include "platform/hostdb/StandInDialect.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace data {

// Null until the module's start-up sets it; dbConnection() checks it on every call.
TGlobal_Library *Global_Library = nullptr;

platform::db::Connection &dbConnection()
{
    if (!Global_Library)
        throw platform::db::DbError(QStringLiteral("O módulo de dados não existe (LibExit já foi chamado)."));
    return Global_Library->DBXConnection;
}

QString roleStatement(const QString &rolePassword)
{
    // The pattern needs at least one character, so an empty password fails too. Only A-Z and 0-9
    // pass, so the text cannot add spaces, quotes or semicolons to the statement.
    static const QRegularExpression form(QStringLiteral("^[A-Z0-9]+$"));
    if (!form.match(rolePassword).hasMatch())
        throw platform::db::DbError(QStringLiteral(
            "A senha do papel NEXOR_USER não está configurada ou não tem a forma esperada "
            "(letras maiúsculas e dígitos)."));
    return QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ") + rolePassword;
}

TGlobal_Library::TGlobal_Library(const ModuleSettings &settings, QObject *owner)
    : QObject(owner)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Global_Library"));
    // Only DBXConnection gets a name, map rules and the after-connect hook; SQLconectionThreads is
    // configured but FormCreate closes it.
    DBXConnection.setConnectionName(QStringLiteral("OracleConnection"));
    // configureDriver throws for an unknown DRIVER, so the constructor fails before the hook is
    // installed and no object results.
    configureDriver(DBXConnection);
    configureDriver(SQLconectionThreads);
    DBXConnection.setLoginPrompt(false);
    SQLconectionThreads.setLoginPrompt(false);
    DBXConnection.setMapRules(platform::db::oracleMapRules());
    DBXConnection.setAfterConnect([this](platform::db::Connection &c) { DBXConnectionAfterConnect(c); });
    FormCreate();
}

TGlobal_Library::~TGlobal_Library()
{
    DBXConnection.close();
    SQLconectionThreads.close();
}

void TGlobal_Library::configureDriver(platform::db::Connection &connection)
{
    // The comparison is exact, so "ODBC" or "SQLite" fall through to the error branch.
    if (m_settings.driver == QLatin1String("sqlite")) {
        connection.setDriverId(QStringLiteral("sqlite"));
        connection.setDialect(platform::hostdb::makeStandInDialect());
    } else if (m_settings.driver == QLatin1String("odbc")) {
        connection.setDriverId(QStringLiteral("odbc"));
        connection.setOdbcDriver(m_settings.odbcDriver);
        connection.setOdbcDsn(m_settings.odbcDsn);
        connection.setOdbcDatabaseKeyword(m_settings.odbcDatabaseKeyword);
    } else {
        throw std::runtime_error(QStringLiteral("A configuração DRIVER deve ser \"odbc\" ou \"sqlite\", não \"%1\".")
                                     .arg(m_settings.driver)
                                     .toStdString());
    }
}

void TGlobal_Library::FormCreate()
{
    SQLconectionThreads.close();
}

namespace {

    // A failing step of the session set-up is named before the database's
    // own text, so the administrator knows which grant or package to check.
    template<typename Step>
    void sessionStep(const QString &name, Step &&step)
    {
        // Only DbError is reworded; any other exception leaves the step unchanged.
        try {
            step();
        } catch (const platform::db::DbError &e) {
            // Whatever the driver, an echo of the role statement loses its password.
            throw platform::db::DbError(QStringLiteral("Falha ao %1: %2").arg(name, platform::db::withoutSecrets(e.message())));
        }
    }

} // namespace

void TGlobal_Library::DBXConnectionAfterConnect(platform::db::Connection &connection)
{
    // The three steps share one Query and run in this order. A failure leaves through
    // sessionStep's throw, so the later steps do not run.
    platform::db::Query q(connection);

    // The role statement carries a secret: its text never becomes part of a
    // message (the database's answer names the role, not the password).
    sessionStep(QStringLiteral("habilitar o papel NEXOR_USER"), [&] {
        q.setSql(roleStatement(m_settings.rolePassword));
        q.execute();
    });

    sessionStep(QStringLiteral("ajustar os formatos da sessão (NEXOR.SET_NLS_PARAMETERS)"), [&] {
        q.setSql(QStringLiteral("BEGIN NEXOR.SET_NLS_PARAMETERS; END;"));
        q.execute();
    });

    sessionStep(QStringLiteral("selecionar a empresa (NEXOR.PKG_NEXOR.SET_EMPRESA)"), [&] {
        q.setSql(QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"));
        bool ok = false;
        // The default format settings: the locale's decimal separator.
        double empresa = QLocale().toDouble(connection.param(QLatin1String(kDefaultCompany)), &ok);
        if (!ok)
            empresa = 0;
        q.param(QStringLiteral("empresa")).setDouble(empresa);
        q.execute();
    });
}

void TGlobal_Library::applySettingsAndOpen(const SettingsText &settings)
{
    platform::db::Connection &c = DBXConnection;
    // A second call reconnects: the new settings get a fresh session.
    c.close();
    c.setDatabase(settings.value(QLatin1String(kServerName)));
    c.setUserName(settings.value(QLatin1String(kUserName)));
    c.setPassword(settings.value(QLatin1String(kPassword)));
    const QString company = settings.value(QLatin1String(kDefaultCompany));
    // An empty company removes the parameter, so a value from an earlier call does not reach the
    // new session's SET_EMPRESA.
    if (company.isEmpty())
        c.removeParam(QLatin1String(kDefaultCompany));
    else
        c.setParam(QLatin1String(kDefaultCompany), company);
    // Said by name rather than left to the driver's "no file" or "no driver".
    const QStringList missing = missingConnectionSettings(settings);
    if (!missing.isEmpty())
        throw platform::db::DbError(
            QStringLiteral("Configuração de conexão incompleta: falta %1.").arg(missing.join(QStringLiteral(", "))));
    // For ODBC, either a driver name or a DSN is enough; both empty is refused before open is
    // tried.
    if (c.driverId() == QLatin1String("odbc") && m_settings.odbcDriver.isEmpty() && m_settings.odbcDsn.isEmpty())
        throw platform::db::DbError(QStringLiteral(
            "A configuração ODBC DRIVER (o nome do driver ODBC do Oracle) ou ODBC DSN não foi informada."));
    // Opening fires the hook installed in the constructor, which sets the role, the formats and
    // the company for the new session.
    c.open();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    // Changes only the current session; a later applySettingsAndOpen reconnects and sets the
    // company from DEFAULT COMPANY again.
    platform::db::Query q(DBXConnection);
    q.setSql(QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setDouble(codigo_empresa);
    q.execute();
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    QString folder = m_logRoot;
    // With no folder set, logs go beside the program when an application object exists, and into
    // the current folder otherwise.
    if (folder.isEmpty())
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    folder = QDir(folder).filePath(QStringLiteral("LogPDV"));
    if (!QDir().mkpath(folder))
        return; // a folder that cannot be created is skipped silently

    const QDateTime now = m_logClock ? m_logClock() : QDateTime::currentDateTime();
    // One file per day: the two-digit year, month and day end the name, after Nome, or after
    // "Notificacoes_" when Nome is empty.
    const QString day = now.toString(QStringLiteral("yyMMdd"));
    const QString name = Nome.isEmpty() ? QStringLiteral("Notificacoes_") + day + QStringLiteral(".txt")
                                        : Nome + day + QStringLiteral(".txt");
    QFile file(QDir(folder).filePath(name));
    // A folder that cannot be created returns quietly, but failing to open, write, flush or close
    // the file throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(("Erro de entrada/saída ao abrir " + file.fileName()).toStdString());

    QString text;
    // INICIO is tested first, so a message holding both words is written as a start line. Start
    // and end lines get no timestamp, and an end line is followed by a blank line.
    if (msg.contains(QLatin1String("INICIO")))
        text = msg + QStringLiteral("\r\n");
    else if (msg.contains(QLatin1String("FIM")))
        text = msg + QStringLiteral("\r\n\r\n");
    else
        text = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - ") + msg + QStringLiteral("\r\n");

    const QByteArray bytes = platform::compat::toSystem8Bit(text);
    // A short write counts as a failure, as does a failed flush.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(("Erro de entrada/saída ao gravar " + file.fileName()).toStdString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(("Erro de entrada/saída ao fechar " + file.fileName()).toStdString());
}

} // namespace data
