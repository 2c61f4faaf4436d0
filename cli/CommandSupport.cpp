/*
 * Sets up what the report commands share and reads their common options. ModuleObjects owns a
 * library object and publishes it as data::Global_Library for exactly its own lifetime, so it must
 * be created before any report code runs and outlive it. listOption and whole read option text
 * strictly, and pinnedClock builds on whole to choose a fixed clock. protectRunInputs registers
 * every file the run reads so that no output may overwrite it.
 */
#include "cli/CommandSupport.h"

#include "cli/Command.h"
#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/compat/Paths.h"
#include "platform/reporting/OutputFile.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace phmap::cli {

ModuleObjects::ModuleObjects(const data::ModuleSettings &settings)
    : m_library(std::make_unique<data::TGlobal_Library>(settings))
{
    data::FormatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    // The global points into m_library, so it is only valid while this object exists.
    data::Global_Library = m_library.get();
}

ModuleObjects::~ModuleObjects()
{
    // Cleared so that code running after the command finds null instead of a freed library.
    data::Global_Library = nullptr;
}

QStringList listOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    QStringList values;
    // Repeated options are joined in order: --x "a, b" --x ",c," gives [a, b, c].
    for (const QString &value : parser.values(option)) {
        for (const QString &item : value.split(QLatin1Char(','))) {
            if (!item.trimmed().isEmpty())
                values << item.trimmed();
        }
    }
    return values;
}

bool whole(const QString &text, const char *pattern)
{
    // \A and \z anchor the whole text, so a trailing newline or extra text fails, and the group
    // makes an alternation in the pattern apply to the whole text.
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(pattern))).match(text).hasMatch();
}

std::optional<QDateTime> pinnedClock(const QCommandLineParser &parser, const QCommandLineOption &clockOption)
{
    if (parser.isSet(clockOption)) {
        const QString text = parser.value(clockOption);
        QDateTime clock;
        // The shape is checked first, so fromString never sees other ISO forms such as offsets. A
        // date alone becomes midnight.
        if (whole(text, "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(:\\d{2})?"))
            clock = QDateTime::fromString(text, Qt::ISODate);
        else if (whole(text, "\\d{4}-\\d{2}-\\d{2}"))
            clock = QDate::fromString(text, Qt::ISODate).startOfDay();
        // A well-shaped but impossible value such as 2026-02-30 passes the pattern but fails here.
        if (!clock.isValid())
            throw UsageError(
                QStringLiteral("--clock recebe exatamente YYYY-MM-DDTHH:MM:SS, YYYY-MM-DDTHH:MM ou YYYY-MM-DD, não '%1'")
                    .arg(text));
        return clock;
    }
    if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH")) {
        const QString text = qEnvironmentVariable("SOURCE_DATE_EPOCH");
        // At most twelve digits, so toLongLong cannot overflow.
        if (!whole(text, "\\d{1,12}"))
            throw UsageError(
                QStringLiteral("SOURCE_DATE_EPOCH deve ser um número inteiro de segundos, não '%1'").arg(text));
        // Shown as the wall clock of UTC, so that every machine prints the same.
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(text.toLongLong(), QTimeZone::utc());
        // Rebuilt from date and time without a zone: 86400 gives 1970-01-02 00:00 on every
        // machine.
        return QDateTime(utc.date(), utc.time());
    }
    return std::nullopt;
}

void protectRunInputs(
    const QString &settingsPath, const data::SettingsText &settings, const data::ModuleSettings &moduleSettings)
{
    platform::reporting::protectInput(settingsPath, QStringLiteral("o arquivo de configuração"));
    const QString database = settings.value(QLatin1String(data::kServerName));
    // Only an SQLite database is a local file that an output could replace.
    if (moduleSettings.driver != QLatin1String("sqlite") || database.isEmpty())
        return;
    platform::reporting::protectInput(database, QStringLiteral("o banco de dados"));
    // The journals lie beside the file SQLite opens: the database's own name
    // and, when that is a link, the file it leads to.
    for (const QString &base : { database, platform::compat::resolveLinks(database) }) {
        for (const char *journal : { "-journal", "-wal", "-shm" })
            platform::reporting::protectInput(base + QLatin1String(journal), QStringLiteral("um diário do banco de dados"));
    }
}

} // namespace phmap::cli
