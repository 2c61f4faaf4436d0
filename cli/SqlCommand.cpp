// phmap sql: connects the way the module does (role, national-language
// parameters, default company), runs one statement from a file with typed
// parameters and prints the rows as CSV. For support staff and tests.
#include "cli/Command.h"

#include "platform/compat/QtCompat.h"
#include "platform/db/Connection.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/hostdb/Settings.h"
#include "platform/hostdb/StandInDialect.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace phmap::cli {

namespace {

    using platform::db::Connection;
    using platform::db::DataType;
    using platform::db::DbError;
    using platform::db::MapRule;
    using platform::db::Param;
    using platform::db::ParamKind;
    using platform::db::Query;
    using platform::hostdb::Settings;

    // The module's data-type mapping rules (whole numbers of up to 8 digits as
    // small integers, decimals as doubles, dates as time stamps).
    platform::db::MapRules moduleMapRules()
    {
        return {
            MapRule { DataType::FmtBCD, 0, 38, 1, 38, DataType::Double },
            MapRule { DataType::BCD, 0, 2, 0, 0, DataType::SByte },
            MapRule { DataType::BCD, 3, 4, 0, 0, DataType::Int16 },
            MapRule { DataType::BCD, 5, 8, 0, 0, DataType::Int32 },
            MapRule { DataType::DateTime, {}, {}, {}, {}, DataType::DateTimeStamp },
        };
    }

    QDateTime parseDateTime(const QString &text)
    {
        for (const char *format : { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd/MM/yyyy HH:mm:ss",
                 "yyyy-MM-dd HH:mm", "dd/MM/yyyy HH:mm" }) {
            const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
            if (dt.isValid())
                return dt;
        }
        for (const char *format : { "yyyy-MM-dd", "dd/MM/yyyy" }) {
            const QDate d = QDate::fromString(text, QLatin1String(format));
            if (d.isValid())
                return d.startOfDay();
        }
        return {};
    }

    ParamKind kindNamed(const QString &name)
    {
        static const struct
        {
            const char *name;
            ParamKind kind;
        } kinds[] = { { "int8", ParamKind::Int8 }, { "int16", ParamKind::Int16 }, { "int32", ParamKind::Int32 },
            { "int", ParamKind::Int32 }, { "integer", ParamKind::Int32 }, { "double", ParamKind::Double },
            { "float", ParamKind::Double }, { "currency", ParamKind::Currency }, { "date", ParamKind::Date },
            { "datetime", ParamKind::DateTime }, { "string", ParamKind::String }, { "text", ParamKind::String } };
        for (const auto &k : kinds)
            if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
                return k.kind;
        throw UsageError(QStringLiteral("unknown parameter kind '%1' (int8, int16, int32, double, currency, date, "
                                        "datetime, string, or null:KIND)")
                             .arg(name));
    }

    // NAME=KIND:VALUE, or NAME=null:KIND for a typed null.
    void bindParam(Query &query, const QString &assignment)
    {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        const qsizetype colon = assignment.indexOf(QLatin1Char(':'), eq + 1);
        if (eq <= 0 || colon < 0)
            throw UsageError(QStringLiteral("--param takes NAME=KIND:VALUE, not '%1'").arg(assignment));
        const QString name = assignment.left(eq).trimmed();
        const QString kindText = assignment.mid(eq + 1, colon - eq - 1).trimmed();
        const QString value = assignment.mid(colon + 1);
        Param *found = query.findParam(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name);
        if (!found)
            throw UsageError(QStringLiteral("the statement has no parameter :%1").arg(name));
        Param &p = *found;
        if (kindText.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            p.setNull(value.isEmpty() ? ParamKind::String : kindNamed(value));
            return;
        }
        const ParamKind kind = kindNamed(kindText);
        auto invalid = [&] {
            return UsageError(QStringLiteral("--param %1: '%2' is not a valid %3").arg(name, value, kindText));
        };
        bool ok = true;
        switch (kind) {
        case ParamKind::Int8:
        case ParamKind::Int16:
        case ParamKind::Int32: {
            const qlonglong v = value.trimmed().toLongLong(&ok);
            const qlonglong limit = kind == ParamKind::Int8 ? 127 : kind == ParamKind::Int16 ? 32767 : 2147483647;
            if (!ok || v > limit || v < -limit - 1)
                throw invalid();
            if (kind == ParamKind::Int8)
                p.setInt8(int8_t(v));
            else if (kind == ParamKind::Int16)
                p.setInt16(int16_t(v));
            else
                p.setInt32(int32_t(v));
            return;
        }
        case ParamKind::Double: {
            const double v = value.trimmed().toDouble(&ok);
            if (!ok)
                throw invalid();
            p.setDouble(v);
            return;
        }
        case ParamKind::Currency: {
            const double v = value.trimmed().toDouble(&ok);
            if (!ok || std::fabs(v) > 9.0e14)
                throw invalid();
            p.setCurrency(int64_t(std::llround(v * 10000.0)));
            return;
        }
        case ParamKind::Date:
        case ParamKind::DateTime: {
            const QDateTime dt = parseDateTime(value.trimmed());
            if (!dt.isValid())
                throw invalid();
            if (kind == ParamKind::Date)
                p.setDate(platform::db::toDays(dt.date()));
            else
                p.setDateTime(platform::db::toDays(dt));
            return;
        }
        default:
            p.setString(value);
            return;
        }
    }

    QString csvField(const QVariant &value)
    {
        QString text;
        switch (value.userType()) {
        case QMetaType::UnknownType:
            return {};
        case QMetaType::Double:
            // 15 significant digits, all a double holds exactly: a decimal such
            // as 301.066 reads back as written, not as 301.06600000000003.
            text = QString::number(value.toDouble(), 'g', 15);
            break;
        case QMetaType::QDateTime:
            text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        case QMetaType::QByteArray:
            text = QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
            break;
        default:
            text = value.toString();
            break;
        }
        static const QRegularExpression special(QStringLiteral("[\",\r\n]"));
        if (text.contains(special))
            text
                = QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return text;
    }

    // True when the statement's first word (after blanks and comments) starts a query.
    bool returnsRows(const QString &sql)
    {
        static const QRegularExpression lead(QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*"),
            QRegularExpression::DotMatchesEverythingOption);
        const QString rest = sql.mid(lead.match(sql).capturedLength());
        static const QRegularExpression query(
            QStringLiteral("^(?:select|with|\\()"), QRegularExpression::CaseInsensitiveOption);
        return query.match(rest).hasMatch();
    }

    // The session set-up of the module, run after every opening.
    void setUpSession(Connection &connection, const QString &rolePassword)
    {
        Query q(connection);
        // SET ROLE takes no bind variables: the password goes into the text, so
        // it must be a plain Oracle password of letters and digits.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_$#]+$"));
        if (!plain.match(rolePassword).hasMatch())
            throw DbError(QStringLiteral("The setting ROLE PASSWORD is missing or holds characters other than letters "
                                         "and digits."));
        q.setSql(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ") + rolePassword);
        q.execute();
        q.setSql(QStringLiteral("BEGIN NEXOR.SET_NLS_PARAMETERS; END;"));
        q.execute();
        q.setSql(QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"));
        bool ok = false;
        const double company = connection.param(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
        q.param(QStringLiteral("empresa")).setDouble(ok ? company : 0.0);
        q.execute();
    }

} // namespace

int runSql(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Run one statement on the host database and print CSV."));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("Settings file (NAME=VALUE lines)."), QStringLiteral("FILE"));
    const QCommandLineOption sqlOption(
        QStringLiteral("sql-file"), QStringLiteral("File holding the statement."), QStringLiteral("FILE"));
    const QCommandLineOption paramOption(QStringLiteral("param"),
        QStringLiteral("Parameter NAME=KIND:VALUE (int8, int16, int32, double, currency, date, datetime, string) "
                       "or NAME=null:KIND; repeatable."),
        QStringLiteral("NAME=KIND:VALUE"));
    parser.addOptions({ settingsOption, sqlOption, paramOption });
    parser.addHelpOption();
    if (!parser.parse(QStringList { QStringLiteral("phmap sql") } + args)) {
        err << "phmap sql: " << parser.errorText() << '\n';
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return ExitOk;
    }
    if (!parser.isSet(settingsOption) || !parser.isSet(sqlOption) || !parser.positionalArguments().isEmpty()) {
        err << "phmap sql: --settings FILE and --sql-file FILE are required\n";
        return ExitUsage;
    }

    try {
        const Settings settings = Settings::load(parser.value(settingsOption));
        QFile sqlFile(parser.value(sqlOption));
        if (!sqlFile.open(QIODevice::ReadOnly)) {
            err << "phmap sql: cannot read " << sqlFile.fileName() << ": " << sqlFile.errorString() << '\n';
            return ExitFailure;
        }
        const QString sql = platform::compat::fromUtf8(sqlFile.readAll());

        const QString driver = settings.value(QLatin1String(Settings::Driver)).trimmed().toLower();
        Connection connection(driver.isEmpty() ? QStringLiteral("sqlite") : driver);
        if (connection.driverId() == QLatin1String("sqlite"))
            connection.setDialect(platform::hostdb::makeStandInDialect());
        else if (connection.driverId() == QLatin1String("odbc"))
            connection.setOdbcDriver(settings.value(QLatin1String(Settings::OdbcDriver)));
        else
            throw UsageError(QStringLiteral("the setting DRIVER must be sqlite or odbc, not '%1'").arg(driver));
        connection.setConnectionName(QStringLiteral("OracleConnection"));
        connection.setDatabase(settings.value(QLatin1String(Settings::ServerName)));
        connection.setUserName(settings.value(QLatin1String(Settings::UserName)));
        connection.setPassword(settings.value(QLatin1String(Settings::Password)));
        const QString company = settings.value(QLatin1String(Settings::DefaultCompany));
        if (!company.isEmpty())
            connection.setParam(QStringLiteral("DEFAULT COMPANY"), company);
        connection.setMapRules(moduleMapRules());
        const QString rolePassword = settings.value(QLatin1String(Settings::RolePassword));
        connection.setAfterConnect([rolePassword](Connection &c) { setUpSession(c, rolePassword); });
        connection.open();

        Query query(connection);
        query.setSql(sql);
        for (const QString &assignment : parser.values(paramOption))
            bindParam(query, assignment);
        // Oracle refuses a statement with a variable left unbound (ORA-01008).
        for (const Param &p : query.params())
            if (p.kind() == ParamKind::Unset)
                throw UsageError(QStringLiteral("parameter :%1 has no value (--param %1=KIND:VALUE)").arg(p.name()));
        if (!returnsRows(sql)) {
            const int64_t rows = query.execute();
            err << rows << (rows == 1 ? " row" : " rows") << " affected\n";
            return ExitOk;
        }
        query.open();
        QStringList header;
        for (const QString &name : query.fieldNames())
            header << csvField(name);
        out << header.join(QLatin1Char(',')) << '\n';
        for (int row = 0; row < query.recordCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < query.fieldCount(); ++col)
                cells << csvField(query.cell(row, col));
            out << cells.join(QLatin1Char(',')) << '\n';
        }
        return ExitOk;
    } catch (const UsageError &e) {
        err << "phmap sql: " << QString::fromUtf8(e.what()) << '\n';
        return ExitUsage;
    } catch (const platform::hostdb::SettingsError &e) {
        err << "phmap sql: " << e.message() << '\n';
        return ExitFailure;
    } catch (const DbError &e) {
        err << "phmap sql: " << e.message() << '\n';
        return ExitFailure;
    }
}

} // namespace phmap::cli
