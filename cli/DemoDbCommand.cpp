// phmap demo-db: creates a demo stand-in host database and writes the
// settings file (NAME=VALUE lines, owner-only) through which the host program,
// this command line and the module reach it.
#include "cli/Command.h"

#include "platform/db/Error.h"
#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace phmap::cli {

namespace {

    using platform::hostdb::Settings;

    QString defaultSettingsPath(const QString &databasePath)
    {
        const QFileInfo info(databasePath);
        const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
        return info.dir().filePath(base + QStringLiteral(".settings"));
    }

    void removeDatabaseFiles(const QString &path)
    {
        for (const char *suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
    }

} // namespace

int runDemoDb(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria um banco de demonstração do sistema (substituto embutido)."));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Arquivo do banco a criar."), QStringLiteral("FILE"));
    const QCommandLineOption animalsOption(QStringLiteral("animals"),
        QStringLiteral("Animais abatidos por dia na linha principal (1-9999, padrão 1200)."), QStringLiteral("N"),
        QStringLiteral("1200"));
    const QCommandLineOption daysOption(QStringLiteral("days"), QStringLiteral("Dias de abate (padrão 30)."),
        QStringLiteral("D"), QStringLiteral("30"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Semente do gerador; a mesma semente dá os mesmos dados (padrão 1)."), QStringLiteral("S"),
        QStringLiteral("1"));
    const QCommandLineOption firstDateOption(QStringLiteral("first-date"),
        QStringLiteral("Primeiro dia de abate (padrão: os dias terminam hoje)."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
        QStringLiteral("Arquivo de configuração a gravar (padrão: ao lado do banco, sufixo .settings)."),
        QStringLiteral("FILE"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Usuário do banco (padrão DEMO)."),
        QStringLiteral("NAME"), QStringLiteral("DEMO"));
    const QCommandLineOption forceOption(
        QStringLiteral("force"), QStringLiteral("Substitui um banco e um arquivo de configuração existentes."));
    parser.addOptions(
        { outOption, animalsOption, daysOption, seedOption, firstDateOption, settingsOption, userOption, forceOption });
    parser.addHelpOption();

    if (!parser.parse(QStringList { QStringLiteral("phmap demo-db") } + args)) {
        err << "phmap demo-db: " << parser.errorText() << '\n';
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return ExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "phmap demo-db: argumento inesperado '" << parser.positionalArguments().first() << "'\n";
        return ExitUsage;
    }
    if (!parser.isSet(outOption)) {
        err << QStringLiteral("phmap demo-db: --out ARQUIVO é obrigatório\n");
        return ExitUsage;
    }

    platform::hostdb::DemoOptions options;
    bool ok = false;
    options.animalsPerDay = parser.value(animalsOption).toInt(&ok);
    if (!ok) {
        err << QStringLiteral("phmap demo-db: --animals recebe um número inteiro\n");
        return ExitUsage;
    }
    options.days = parser.value(daysOption).toInt(&ok);
    if (!ok) {
        err << QStringLiteral("phmap demo-db: --days recebe um número inteiro\n");
        return ExitUsage;
    }
    options.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        err << QStringLiteral("phmap demo-db: --seed recebe um número inteiro não negativo\n");
        return ExitUsage;
    }
    if (parser.isSet(firstDateOption)) {
        options.firstDate = QDate::fromString(parser.value(firstDateOption), Qt::ISODate);
        if (!options.firstDate.isValid()) {
            err << "phmap demo-db: --first-date recebe uma data como YYYY-MM-DD\n";
            return ExitUsage;
        }
    }
    const QString userName = parser.value(userOption).trimmed().toUpper();
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (!identifier.match(userName).hasMatch()) {
        err << QStringLiteral("phmap demo-db: --user recebe um nome de letras, dígitos e _ (até 30, começando por letra)\n");
        return ExitUsage;
    }
    try {
        platform::hostdb::validate(options);
    } catch (const platform::db::DbError &e) {
        err << "phmap demo-db: " << e.message() << '\n';
        return ExitUsage;
    }

    const QString databasePath = QFileInfo(parser.value(outOption)).absoluteFilePath();
    const QString settingsPath
        = QFileInfo(parser.isSet(settingsOption) ? parser.value(settingsOption) : defaultSettingsPath(databasePath))
              .absoluteFilePath();
    const bool force = parser.isSet(forceOption);
    for (const QString &path : { databasePath, settingsPath }) {
        if (QFileInfo::exists(path) && !force) {
            err << "phmap demo-db: " << path << QStringLiteral(" já existe (use --force para substituí-lo)\n");
            return ExitFailure;
        }
    }
    if (force)
        removeDatabaseFiles(databasePath);

    platform::hostdb::DatabaseAccount account;
    account.userName = userName;
    account.password = platform::hostdb::generatePassword(16);
    account.rolePassword = platform::hostdb::generatePassword(29);

    const platform::hostdb::DemoSummary summary = platform::hostdb::createDemoDatabase(databasePath, options, account);

    Settings settings;
    settings.setValue(QLatin1String(Settings::ServerName), databasePath);
    settings.setValue(QLatin1String(Settings::UserName), account.userName);
    settings.setValue(QLatin1String(Settings::Password), account.password);
    settings.setValue(QLatin1String(Settings::DefaultCompany), QString::number(platform::hostdb::kDemoCompanyMain));
    settings.setValue(QLatin1String(Settings::Driver), QStringLiteral("sqlite"));
    settings.setValue(QLatin1String(Settings::OdbcDriver), QString());
    settings.setValue(QLatin1String(Settings::RolePassword), account.rolePassword);
    try {
        settings.save(settingsPath);
    } catch (...) {
        // A database whose passwords nobody knows is of no use.
        removeDatabaseFiles(databasePath);
        throw;
    }

    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    out << QStringLiteral("Banco de demonstração gravado em ") << databasePath << '\n'
        << "  " << summary.companies << " empresas, " << summary.productionLines << QStringLiteral(" linhas de produção\n")
        << "  " << options.days << " dias de abate de " << summary.firstDate.toString(dateFormat) << " a "
        << summary.lastDate.toString(dateFormat) << '\n'
        << "  " << summary.lots << " lotes, " << summary.animals << " animais, " << summary.readings << " leituras de pH, "
        << summary.anomalies << " registros de anomalia\n"
        << QStringLiteral("Configuração (usuário ") << account.userName << ", senhas, empresa) gravada em " << settingsPath
        << QStringLiteral(" (legível só pelo dono)\n");
    return ExitOk;
}

} // namespace phmap::cli
