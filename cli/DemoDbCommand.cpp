// phmap demo-db: creates a demo stand-in host database and writes the
// settings file (NAME=VALUE lines, owner-only) through which the host program,
// this command line and the module reach it.
#include "cli/Command.h"

#include "platform/compat/Files.h"
#include "platform/compat/Paths.h"
#include "platform/compat/Staging.h"
#include "platform/db/Error.h"
#include "platform/hostdb/Database.h"
#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>

namespace phmap::cli {

namespace {

    using platform::hostdb::Settings;

    // "/x/demo.db" and "/x/demo" both give "/x/demo.settings". completeBaseName keeps inner dots,
    // so "a.b.db" gives "a.b.settings".
    QString defaultSettingsPath(const QString &databasePath)
    {
        const QFileInfo info(databasePath);
        const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
        return info.dir().filePath(base + QStringLiteral(".settings"));
    }

    void removeDatabaseFiles(const QString &path)
    {
        for (const char *suffix : { "", "-wal", "-shm", "-journal" }) {
            const QString file = path + QLatin1String(suffix);
            // Checked without following links (the same call reports a Link elsewhere), so only
            // plain files of the old database are deleted, never what a link leads to.
            if (platform::compat::fileKind(file, false).kind == platform::compat::FileKind::Regular)
                QFile::remove(file);
        }
    }

    // A target the user named, with its links followed: `file` is what gets
    // replaced (the link stays and points to the new file).
    struct Target
    {
        // Kept for messages and for the path written into the settings.
        QString named; // as the user gave it, absolute
        // The file that is actually written or replaced.
        QString file; // links followed
        // What the named path reaches with links followed, used for the identity comparisons with
        // sameFile.
        platform::compat::FileKind kind;
    };

    // Refuses what must not be replaced. `replaceable` says which existing
    // regular files --force may replace. Returns the reason, empty when fine.
    QString checkTarget(Target &target, bool force, const std::function<bool(const QString &)> &replaceable,
        const QString &replaceableText)
    {
        using platform::compat::FileKind;
        target.file = platform::compat::resolveLinks(target.named);
        target.kind = platform::compat::fileKind(target.named);
        // A missing target is fine only when its folder exists and the name is not a dangling
        // link.
        if (target.kind.kind == FileKind::Missing) {
            if (platform::compat::fileKind(target.named, false).kind == FileKind::Link)
                return QStringLiteral("%1 é um link para %2, que não existe").arg(target.named, target.file);
            if (!QFileInfo(QFileInfo(target.file).absolutePath()).isDir())
                return QStringLiteral("a pasta %1 não existe").arg(QFileInfo(target.file).absolutePath());
            return {};
        }
        if (target.kind.kind == FileKind::Directory)
            return QStringLiteral("%1 é uma pasta").arg(target.named);
        // Devices, FIFOs and sockets are refused even with --force.
        if (target.kind.kind == FileKind::Special)
            return QStringLiteral("%1 não é um arquivo comum (um dispositivo, uma FIFO ou um soquete) e nunca é substituído")
                .arg(target.named);
        // The resolved path must be the same file the name reaches. Otherwise replacing `file`
        // would not change what `named` opens.
        if (!platform::compat::fileKind(target.file).sameFile(target.kind))
            return QStringLiteral("%1 não pode ser substituído: o link não leva a um arquivo com nome").arg(target.named);
        // Existing regular files need --force, and then they must also pass the caller's test.
        if (!force)
            return QStringLiteral("%1 já existe (use --force para substituí-lo)").arg(target.named);
        if (!replaceable(target.file))
            return QStringLiteral("%1 não é %2; --force não o substitui (apague-o você mesmo, se for o caso)")
                .arg(target.named, replaceableText);
        return {};
    }

    bool emptyFile(const QString &path)
    {
        // Only called on paths that exist, so a size of zero means an empty file.
        return QFileInfo(path).size() == 0;
    }

    // A settings file of ours: NAME=VALUE lines naming a server.
    bool settingsFile(const QString &path)
    {
        // An empty file is treated as ours, which lets --force fill a placeholder.
        if (emptyFile(path))
            return true;
        QFile file(path);
        // Files over 64 KiB, or files that cannot be opened, are never read whole and count as not
        // ours.
        if (QFileInfo(path).size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
            return false;
        // The file is ours only when the parsed lines contain the server-name key.
        return Settings::fromText(QString::fromUtf8(file.readAll())).contains(QLatin1String(Settings::ServerName));
    }

    // The hidden name beside `target` under which the new database is built
    // (".phmap-<host>-<pid>-XXXXXX.part"); a dead run's is cleared by the next.
    QString stagingFor(const QString &target)
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
        return QFileInfo(target).dir().filePath(platform::compat::stagingPrefix() + random + QStringLiteral(".part"));
    }

    // The staging database and its journals, removed when the command ends
    // without moving it into place, or when a signal stops it.
    class StagedDatabase
    {
    public:
        explicit StagedDatabase(const QString &path)
            : m_path(path)
        {
            const QString folder = QFileInfo(path).absolutePath();
            for (const char *suffix : { "", "-wal", "-shm", "-journal" })
                m_tokens << platform::compat::registerStaging(folder, QFileInfo(path).fileName() + QLatin1String(suffix), false);
        }
        ~StagedDatabase()
        {
            // Any return before keep() removes the staging database and its journals.
            if (!m_kept)
                removeDatabaseFiles(m_path);
            for (const int token : std::as_const(m_tokens))
                platform::compat::unregisterStaging(token);
        }
        StagedDatabase(const StagedDatabase &) = delete;
        StagedDatabase &operator=(const StagedDatabase &) = delete;
        // Called only after the move, so the destructor just unregisters the names.
        void keep() { m_kept = true; }

    private:
        QString m_path;
        QList<int> m_tokens;
        bool m_kept = false;
    };

} // namespace

// Parses and validates options, then checks both targets. It builds the database under a staging
// name, saves the settings, clears old journals and moves the database into place, then prints a
// summary. Every failure before the move leaves the old files untouched.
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

    // QCommandLineParser treats the first element as the program name, so one is prepended to the
    // subcommand's own arguments.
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
    // toInt only checks that the text is an integer. Ranges are left to validate() below.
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
    // An unsigned parse rejects a leading minus sign.
    options.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        err << QStringLiteral("phmap demo-db: --seed recebe um número inteiro não negativo\n");
        return ExitUsage;
    }
    if (parser.isSet(firstDateOption)) {
        // Any text that does not parse as an ISO date gives an invalid QDate.
        options.firstDate = QDate::fromString(parser.value(firstDateOption), Qt::ISODate);
        if (!options.firstDate.isValid()) {
            err << "phmap demo-db: --first-date recebe uma data como YYYY-MM-DD\n";
            return ExitUsage;
        }
    }
    // " demo " becomes "DEMO", which matches. The pattern is a letter followed by up to 29 more
    // characters, so at most 30.
    const QString userName = parser.value(userOption).trimmed().toUpper();
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (!identifier.match(userName).hasMatch()) {
        err << QStringLiteral("phmap demo-db: --user recebe um nome de letras, dígitos e _ (até 30, começando por letra)\n");
        return ExitUsage;
    }
    try {
        // Errors from validate() describe the options, so they are reported as usage errors.
        platform::hostdb::validate(options);
    } catch (const platform::db::DbError &e) {
        err << "phmap demo-db: " << e.message() << '\n';
        return ExitUsage;
    }

    // Absolute, so the path saved in the settings does not depend on the working directory.
    const QString databasePath = QFileInfo(parser.value(outOption)).absoluteFilePath();
    const QString settingsPath
        = QFileInfo(parser.isSet(settingsOption) ? parser.value(settingsOption) : defaultSettingsPath(databasePath))
              .absoluteFilePath();
    const bool force = parser.isSet(forceOption);
    // --force replaces a demonstration database or an empty file, never
    // whatever else the name leads to (a device, a FIFO, someone's data);
    // links are followed and stay links.
    Target database { databasePath, {}, {} };
    Target settingsTarget { settingsPath, {}, {} };
    const QString databaseProblem = checkTarget(database, force,
        [](const QString &path) { return emptyFile(path) || platform::hostdb::isStandInDatabase(path); },
        QStringLiteral("um banco de demonstração nem um arquivo vazio"));
    // The settings file is checked only when the database target is acceptable, so just one reason
    // is printed.
    const QString settingsProblem = databaseProblem.isEmpty()
        ? checkTarget(settingsTarget, force, settingsFile, QStringLiteral("um arquivo de configuração nem um arquivo vazio"))
        : QString();
    if (!databaseProblem.isEmpty() || !settingsProblem.isEmpty()) {
        err << "phmap demo-db: " << (databaseProblem.isEmpty() ? settingsProblem : databaseProblem) << '\n';
        return ExitFailure;
    }
    // Comparing both the resolved paths and the file identities catches two names or links that
    // lead to one file.
    if (database.file == settingsTarget.file || database.kind.sameFile(settingsTarget.kind)) {
        err << QStringLiteral("phmap demo-db: o banco e o arquivo de configuração não podem ser o mesmo arquivo\n");
        return ExitFailure;
    }

    platform::hostdb::DatabaseAccount account;
    account.userName = userName;
    // The account password and the role password are generated with different lengths, 16 and 29.
    account.password = platform::hostdb::generatePassword(16);
    account.rolePassword = platform::hostdb::generatePassword(29);

    // Built beside the target under a hidden name and moved into place only
    // when complete: a full disk or a stop leaves the old file as it was.
    platform::compat::clearStaleStaging(QFileInfo(database.file).absolutePath());
    // The staging file sits beside the resolved target, so the final replace stays within one
    // folder.
    const QString staging = stagingFor(database.file);
    StagedDatabase staged(staging);
    // This prints the reason and returns ExitFailure. The StagedDatabase destructor then removes
    // the partial build.
    const auto failed = [&](const QString &reason) {
        err << QStringLiteral("phmap demo-db: não foi possível criar o banco de demonstração %1: %2\n")
                   .arg(databasePath, reason);
        return ExitFailure;
    };
    platform::hostdb::DemoSummary summary;
    try {
        summary = platform::hostdb::createDemoDatabase(staging, options, account);
    } catch (const platform::db::DbError &e) {
        return failed(e.message());
    } catch (const std::exception &e) {
        return failed(QString::fromUtf8(e.what()));
    }
    // A leftover -wal file holds writes not yet in the main file, and moving only the main file
    // would lose them.
    if (QFileInfo::exists(staging + QStringLiteral("-wal")))
        return failed(QStringLiteral("o diário do banco não foi incorporado ao arquivo"));

    Settings settings;
    // The named path is recorded, so a link keeps leading to the new database.
    settings.setValue(QLatin1String(Settings::ServerName), databasePath);
    settings.setValue(QLatin1String(Settings::UserName), account.userName);
    settings.setValue(QLatin1String(Settings::Password), account.password);
    settings.setValue(QLatin1String(Settings::DefaultCompany), QString::number(platform::hostdb::kDemoCompanyMain));
    settings.setValue(QLatin1String(Settings::Driver), QStringLiteral("sqlite"));
    settings.setValue(QLatin1String(Settings::OdbcDriver), QString());
    settings.setValue(QLatin1String(Settings::RolePassword), account.rolePassword);
    try {
        // A database whose passwords nobody knows is of no use: the settings
        // first, then the database.
        settings.save(settingsTarget.file);
    } catch (const platform::hostdb::SettingsError &e) {
        err << "phmap demo-db: " << e.message() << '\n';
        return ExitFailure;
    }
    // Journals of the old database would be applied to the new one.
    for (const char *suffix : { "-wal", "-shm", "-journal" }) {
        const QString journal = database.file + QLatin1String(suffix);
        // Only plain files are removed, with the same rule as removeDatabaseFiles.
        if (platform::compat::fileKind(journal, false).kind == platform::compat::FileKind::Regular)
            QFile::remove(journal);
    }
    // An empty result means the move succeeded. Otherwise it is the reason for the failure.
    const QString moved = platform::compat::replaceFile(staging, database.file);
    if (!moved.isEmpty())
        return failed(moved);
    staged.keep();

    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // The summary's own first and last dates are printed, since without --first-date the days end
    // today.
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
