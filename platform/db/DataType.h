// Field data types and the connection's data-type mapping rules. A driver
// reports each column's source type with precision and scale as Oracle would
// describe it; the connection's rules then pick the field's type.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::db {

enum class DataType {
    Unknown,
    SByte, // 8-bit signed
    Int16,
    Int32,
    Int64,
    BCD, // whole NUMBER(p,0): the driver's default for whole numbers
    FmtBCD, // NUMBER(p,s) with s > 0
    Double,
    Currency, // 64-bit fixed point, four decimals
    String,
    Date, // date without time
    DateTime,
    DateTimeStamp,
    Blob,
};

QString dataTypeName(DataType type);

// Whether `value` holds one of the number types fields and binds carry
// (integers of every width, floating point), null or not.
bool holdsNumber(const QVariant &value);

// A bound left empty matches any value.
struct MapRule
{
    DataType source = DataType::Unknown;
    std::optional<int> precisionMin, precisionMax;
    std::optional<int> scaleMin, scaleMax;
    DataType target = DataType::Unknown;
};

using MapRules = std::vector<MapRule>;

// First matching rule wins; a type no rule matches keeps the driver's default.
DataType applyMapRules(const MapRules &rules, DataType source, int precision, int scale);

// The five rules of the module's Oracle connection, in their order: FmtBCD
// (0-38, 1-38) -> Double; BCD (0-2, 0) -> SByte; BCD (3-4, 0) -> Int16;
// BCD (5-8, 0) -> Int32; DateTime -> DateTimeStamp. Whole numbers of 9 or more
// digits keep the driver's default (BCD).
MapRules oracleMapRules();

} // namespace platform::db
