// Field data types by name, the first-match mapping of source types to field
// types, and the five rules the module's Oracle connection uses.
#include "platform/db/DataType.h"

namespace platform::db {

QString dataTypeName(DataType type)
{
    switch (type) {
    case DataType::Unknown:
        return QStringLiteral("Unknown");
    case DataType::SByte:
        return QStringLiteral("SByte");
    case DataType::Int16:
        return QStringLiteral("Int16");
    case DataType::Int32:
        return QStringLiteral("Int32");
    case DataType::Int64:
        return QStringLiteral("Int64");
    case DataType::BCD:
        return QStringLiteral("BCD");
    case DataType::FmtBCD:
        return QStringLiteral("FmtBCD");
    case DataType::Double:
        return QStringLiteral("Double");
    case DataType::Currency:
        return QStringLiteral("Currency");
    case DataType::String:
        return QStringLiteral("String");
    case DataType::Date:
        return QStringLiteral("Date");
    case DataType::DateTime:
        return QStringLiteral("DateTime");
    case DataType::DateTimeStamp:
        return QStringLiteral("DateTimeStamp");
    case DataType::Blob:
        return QStringLiteral("Blob");
    }
    return QStringLiteral("Unknown");
}

static bool within(int value, const std::optional<int> &low, const std::optional<int> &high)
{
    return (!low || value >= *low) && (!high || value <= *high);
}

DataType applyMapRules(const MapRules &rules, DataType source, int precision, int scale)
{
    for (const MapRule &rule : rules) {
        if (rule.source == source && within(precision, rule.precisionMin, rule.precisionMax)
            && within(scale, rule.scaleMin, rule.scaleMax))
            return rule.target;
    }
    return source;
}

MapRules oracleMapRules()
{
    return {
        // Decimals with at least one decimal place are read as doubles.
        { DataType::FmtBCD, 0, 38, 1, 38, DataType::Double },
        // Whole numbers by their number of digits.
        { DataType::BCD, 0, 2, 0, 0, DataType::SByte },
        { DataType::BCD, 3, 4, 0, 0, DataType::Int16 },
        { DataType::BCD, 5, 8, 0, 0, DataType::Int32 },
        // Oracle DATE (date and time of day) is read as a timestamp.
        { DataType::DateTime, {}, {}, {}, {}, DataType::DateTimeStamp },
    };
}

bool holdsNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

} // namespace platform::db
