// phmap sql: connects the way the module does (role, national-language
// parameters, default company), runs one statement from a file with typed
// parameters and prints the rows as CSV. For support staff and tests.
#include "cli/Command.h"

#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/compat/QtCompat.h"
#include "platform/compat/SystemReason.h"
#include "platform/db/Connection.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace phmap::cli {

namespace {

    using platform::db::Connection;
    using platform::db::DbError;
    using platform::db::Param;
    using platform::db::ParamKind;
    using platform::db::Query;

    // Tries the five date-and-time layouts first, then the two date-only layouts, which give the
    // start of that day. Text that matches none gives an invalid QDateTime, and bindParam reports
    // that as a usage error.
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

    // Maps a --param type word to a ParamKind, ignoring case. int and integer mean Int32, float
    // means Double and text means String. Any word not in the table, null included, throws
    // UsageError, so the command ends with ExitUsage.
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
        throw UsageError(QStringLiteral("tipo de parâmetro desconhecido '%1' (int8, int16, int32, double, currency, "
                                        "date, datetime, string, ou null:TIPO)")
                             .arg(name));
    }

    // NAME=KIND:VALUE, or NAME=null:KIND for a typed null.
    void bindParam(Query &query, const QString &assignment)
    {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        const qsizetype colon = assignment.indexOf(QLatin1Char(':'), eq + 1);
        // With no '=', eq is -1 and the colon search starts at 0, but eq <= 0 still rejects the
        // text, as it does an empty name. The first ':' after '=' ends the kind, so the value
        // itself may hold colons, as a time does.
        if (eq <= 0 || colon < 0)
            throw UsageError(QStringLiteral("--param recebe NOME=TIPO:VALOR, não '%1'").arg(assignment));
        const QString name = assignment.left(eq).trimmed();
        const QString kindText = assignment.mid(eq + 1, colon - eq - 1).trimmed();
        const QString value = assignment.mid(colon + 1);
        // A leading ':' on the name is dropped, so "id=int32:5" and ":id=int32:5" bind the same
        // parameter.
        Param *found = query.findParam(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name);
        if (!found)
            throw UsageError(QStringLiteral("o comando não tem o parâmetro :%1").arg(name));
        Param &p = *found;
        if (kindText.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            // "x=null:" with nothing after the colon binds a String null, and "x=null:int32" binds
            // an Int32 null.
            p.setNull(value.isEmpty() ? ParamKind::String : kindNamed(value));
            return;
        }
        const ParamKind kind = kindNamed(kindText);
        auto invalid = [&] {
            return UsageError(QStringLiteral("--param %1: '%2' não é um valor %3 válido").arg(name, value, kindText));
        };
        bool ok = true;
        switch (kind) {
        case ParamKind::Int8:
        case ParamKind::Int16:
        case ParamKind::Int32: {
            const qlonglong v = value.trimmed().toLongLong(&ok);
            // Each integer kind accepts -limit-1 through limit, so int8 takes -128..127.
            // "int8:200" or a non-number fails before any setter runs.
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
            // The bound keeps the product under the int64 maximum: 9.0e14 times 10000 is 9.0e18,
            // below about 9.22e18. The value is bound in ten-thousandths, so "12.5" becomes
            // 125000.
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
            // A date parameter keeps only the day of the parsed text and drops any time given with
            // it; a datetime keeps both.
            if (kind == ParamKind::Date)
                p.setDate(platform::db::toDays(dt.date()));
            else
                p.setDateTime(platform::db::toDays(dt));
            return;
        }
        default:
            // kindNamed yields only the kinds handled above or String, so this branch binds
            // strings. It is the only branch whose value is not trimmed, so spaces around the text
            // reach the database as typed.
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
        // Binary values print as hex with a 0x prefix, so the CSV stays plain text.
        case QMetaType::QByteArray:
            text = QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
            break;
        default:
            text = value.toString();
            break;
        }
        // A field holding a quote, comma, CR or LF is wrapped in quotes with inner quotes doubled:
        // a"b,c prints as "a""b,c".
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
        // A statement that starts with select, with or an opening parenthesis, in any case, counts
        // as a query; BEGIN, INSERT or UPDATE do not.
        static const QRegularExpression query(
            QStringLiteral("^(?:select|with|\\()"), QRegularExpression::CaseInsensitiveOption);
        return query.match(rest).hasMatch();
    }

} // namespace

int runSql(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Executa um comando no banco de dados do sistema e imprime o resultado em CSV."));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("Arquivo de configuração (linhas NOME=VALOR)."), QStringLiteral("FILE"));
    const QCommandLineOption sqlOption(
        QStringLiteral("sql-file"), QStringLiteral("Arquivo com o comando SQL."), QStringLiteral("FILE"));
    const QCommandLineOption paramOption(QStringLiteral("param"),
        QStringLiteral("Parâmetro NOME=TIPO:VALOR (int8, int16, int32, double, currency, date, datetime, string) "
                       "ou NOME=null:TIPO; pode repetir."),
        QStringLiteral("NOME=TIPO:VALOR"));
    const QCommandLineOption writeOption(QStringLiteral("write"),
        QStringLiteral("Permite um comando que altera o banco (INSERT, UPDATE, DELETE, bloco PL/SQL...); sem esta "
                       "opção só consultas rodam."));
    parser.addOptions({ settingsOption, sqlOption, paramOption, writeOption });
    parser.addHelpOption();
    // QCommandLineParser takes the first element as the program name, so one is put before the
    // subcommand's arguments. parse, unlike process, returns on an error instead of ending the
    // program, so this function keeps control of the exit code.
    if (!parser.parse(QStringList { QStringLiteral("phmap sql") } + args)) {
        err << "phmap sql: " << parser.errorText() << '\n';
        return ExitUsage;
    }
    // Help is handled here by hand because parse only records the option.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return ExitOk;
    }
    // Both files are required, and any stray positional word is a usage error.
    if (!parser.isSet(settingsOption) || !parser.isSet(sqlOption) || !parser.positionalArguments().isEmpty()) {
        err << QStringLiteral("phmap sql: --settings ARQUIVO e --sql-file ARQUIVO são obrigatórios\n");
        return ExitUsage;
    }

    try {
        // The module's own reader and data module: the same parsing, private-
        // file check, driver choice, session set-up and messages.
        const data::SettingsText settings = data::readSettingsFile(parser.value(settingsOption));
        QFile sqlFile(parser.value(sqlOption));
        if (!sqlFile.open(QIODevice::ReadOnly)) {
            err << QStringLiteral("phmap sql: não foi possível ler ") << sqlFile.fileName() << ": "
                << platform::compat::portugueseReason(sqlFile.errorString()) << '\n';
            return ExitFailure;
        }
        const QString sql = platform::compat::fromUtf8(sqlFile.readAll());
        // Read-only unless asked: a mistyped file cannot change the business
        // tables or the grants. A query that turns out to return no rows is
        // refused by the drivers before it runs.
        if (!parser.isSet(writeOption) && !returnsRows(sql))
            throw UsageError(QStringLiteral(
                "o comando não é uma consulta (SELECT ou WITH) e phmap sql só lê o banco; use --write para alterá-lo"));

        // The read-only check above runs before this object is built, so a refused statement never
        // opens a connection. An unknown DRIVER throws std::runtime_error here, and a failed open
        // throws DbError; both end below with ExitFailure.
        data::TGlobal_Library library(data::ModuleSettings::fromText(settings));
        library.applySettingsAndOpen(settings);
        // The connection comes from this local object, not from dbConnection(), which reads
        // Global_Library; this command never sets that global. The object's destructor closes the
        // connection on every return path.
        Connection &connection = library.DBXConnection;

        Query query(connection);
        query.setSql(sql);
        // Each --param is bound as it comes, and the first bad one stops the command with a usage
        // error before anything runs.
        for (const QString &assignment : parser.values(paramOption))
            bindParam(query, assignment);
        // Oracle refuses a statement with a variable left unbound (ORA-01008).
        for (const Param &p : query.params())
            if (p.kind() == ParamKind::Unset)
                throw UsageError(QStringLiteral("o parâmetro :%1 não tem valor (--param %1=TIPO:VALOR)").arg(p.name()));
        // returnsRows is asked again here. With --write, a query still goes through open and
        // prints CSV, while anything else runs through execute. The count goes to err, so out
        // receives nothing for a statement without rows.
        if (!returnsRows(sql)) {
            const int64_t rows = query.execute();
            err << rows << (rows == 1 ? " linha afetada" : " linhas afetadas") << '\n';
            return ExitOk;
        }
        query.open();
        QStringList header;
        // Column names go through csvField too, so a name with a comma or quote is quoted like a
        // cell.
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
        // UsageError and DbError are caught before std::runtime_error, so each keeps its own exit
        // code and message whatever its base class.
        err << "phmap sql: " << QString::fromUtf8(e.what()) << '\n';
        return ExitUsage;
    } catch (const DbError &e) {
        err << "phmap sql: " << e.message() << '\n';
        return ExitFailure;
    } catch (const std::runtime_error &e) {
        // Settings and data-module failures, worded as the module words them.
        err << "phmap sql: " << QString::fromUtf8(e.what()) << '\n';
        return ExitFailure;
    }
}

} // namespace phmap::cli
