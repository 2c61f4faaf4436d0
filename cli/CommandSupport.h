// What the report commands (render, resumo) share: the module-wide objects
// the report code needs and the reading of their common options.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace data {
class TGlobal_Library;
struct ModuleSettings;
}

namespace phmap::cli {

// The module-wide objects the report code needs, as the module's start-up
// creates them, released when the command ends.
class ModuleObjects
{
public:
    explicit ModuleObjects(const data::ModuleSettings &settings);
    ~ModuleObjects();
    ModuleObjects(const ModuleObjects &) = delete;
    ModuleObjects &operator=(const ModuleObjects &) = delete;

private:
    std::unique_ptr<data::TGlobal_Library> m_library;
};

// A comma-separated option as memo lines; blanks around a value are kept
// out, empty items dropped.
QStringList listOption(const QCommandLineParser &parser, const QCommandLineOption &option);

// Typed options are read whole: "2026-12-16 garbage" is no date, and a
// number is digits, not whatever a lenient parser makes of the text.
bool whole(const QString &text, const char *pattern);

// --clock ISO, else SOURCE_DATE_EPOCH (seconds, UTC), else the real clock
// (nullopt). Throws UsageError.
std::optional<QDateTime> pinnedClock(const QCommandLineParser &parser, const QCommandLineOption &clockOption);

} // namespace phmap::cli
