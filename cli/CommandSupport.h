// What the report commands (render, resumo) share: the module-wide objects
// the report code needs and the reading of their common options.
#pragma once

#include "data/ModuleSettings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace data {
class TGlobal_Library;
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

// No output of this run may replace what the run reads: its settings (the
// passwords) and, on the stand-in, its database and journals.
void protectRunInputs(
    const QString &settingsPath, const data::SettingsText &settings, const data::ModuleSettings &moduleSettings);

} // namespace phmap::cli
