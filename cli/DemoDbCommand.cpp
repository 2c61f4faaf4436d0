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
    parser.setApplicationDescription(QStringLiteral("Create a demo stand-in host database."));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Database file to create."), QStringLiteral("FILE"));
    const QCommandLineOption animalsOption(QStringLiteral("animals"),
        QStringLiteral("Animals slaughtered per day on the main line (1-9999, default 1200)."), QStringLiteral("N"),
        QStringLiteral("1200"));
    const QCommandLineOption daysOption(QStringLiteral("days"), QStringLiteral("Days of slaughter (default 30)."),
        QStringLiteral("D"), QStringLiteral("30"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Seed of the generator; the same seed gives the same data (default 1)."), QStringLiteral("S"),
        QStringLiteral("1"));
    const QCommandLineOption firstDateOption(QStringLiteral("first-date"),
        QStringLiteral("First slaughter day (default: the days end today)."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
        QStringLiteral("Settings file to write (default: beside the database, suffix .settings)."),
        QStringLiteral("FILE"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Database user name (default DEMO)."),
        QStringLiteral("NAME"), QStringLiteral("DEMO"));
    const QCommandLineOption forceOption(
        QStringLiteral("force"), QStringLiteral("Replace an existing database and settings file."));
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
        err << "phmap demo-db: unexpected argument '" << parser.positionalArguments().first() << "'\n";
        return ExitUsage;
    }
    if (!parser.isSet(outOption)) {
        err << "phmap demo-db: --out FILE is required\n";
        return ExitUsage;
    }

    platform::hostdb::DemoOptions options;
    bool ok = false;
    options.animalsPerDay = parser.value(animalsOption).toInt(&ok);
    if (!ok) {
        err << "phmap demo-db: --animals takes a whole number\n";
        return ExitUsage;
    }
    options.days = parser.value(daysOption).toInt(&ok);
    if (!ok) {
        err << "phmap demo-db: --days takes a whole number\n";
        return ExitUsage;
    }
    options.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        err << "phmap demo-db: --seed takes a non-negative whole number\n";
        return ExitUsage;
    }
    if (parser.isSet(firstDateOption)) {
        options.firstDate = QDate::fromString(parser.value(firstDateOption), Qt::ISODate);
        if (!options.firstDate.isValid()) {
            err << "phmap demo-db: --first-date takes a date as YYYY-MM-DD\n";
            return ExitUsage;
        }
    }
    const QString userName = parser.value(userOption).trimmed().toUpper();
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (!identifier.match(userName).hasMatch()) {
        err << "phmap demo-db: --user takes a name of letters, digits and _ (up to 30, starting with a letter)\n";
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
            err << "phmap demo-db: " << path << " already exists (use --force to replace it)\n";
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
    out << "Demo database written to " << databasePath << '\n'
        << "  " << summary.companies << " companies, " << summary.productionLines << " production lines\n"
        << "  " << options.days << " slaughter days from " << summary.firstDate.toString(dateFormat) << " to "
        << summary.lastDate.toString(dateFormat) << '\n'
        << "  " << summary.lots << " lots, " << summary.animals << " animals, " << summary.readings << " pH readings, "
        << summary.anomalies << " anomaly records\n"
        << "Settings (user " << account.userName << ", passwords, company) written to " << settingsPath
        << " (readable by its owner only)\n";
    return ExitOk;
}

} // namespace phmap::cli
