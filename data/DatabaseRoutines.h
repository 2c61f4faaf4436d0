// Small database routines shared by the module's windows: the company logo,
// the server clock, and the selection lists of NEXOR.CLAUSULA_IN through
// which chosen values reach the report statements' IN conditions.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace data {

// A tagged value carrying the type codes of OLE variants (up to 17) and the
// run time's own string kinds (256, 258). Only the kinds listed in
// InsereClausulaIn are accepted there; the rest exist so that a caller's
// wrong kind is refused by code, not silently converted.
class TaggedValue
{
public:
    enum Code : uint16_t {
        Empty = 0,
        Null = 1,
        SmallInt = 2,
        Integer = 3,
        Single = 4,
        Double = 5,
        Currency = 6,
        Date = 7,
        OleStr = 8,
        Boolean = 11,
        ShortInt = 16,
        Byte = 17,
        Word = 18,
        LongWord = 19,
        Int64 = 20,
        UInt64 = 21,
        String = 256, // 8-bit (ANSI) string
        UString = 258, // Unicode string
        ArrayFlag = 0x2000,
        ByRefFlag = 0x4000,
    };

    TaggedValue() = default;
    static TaggedValue smallInt(int16_t v) { return TaggedValue(SmallInt, v); }
    static TaggedValue integer(int32_t v) { return TaggedValue(Integer, v); }
    static TaggedValue single(float v) { return TaggedValue(Single, 0, v); }
    static TaggedValue dbl(double v) { return TaggedValue(Double, 0, v); }
    static TaggedValue currency(int64_t tenThousandths) { return TaggedValue(Currency, tenThousandths); }
    static TaggedValue byte(uint8_t v) { return TaggedValue(Byte, v); }
    static TaggedValue date(double days) { return TaggedValue(Date, 0, days); }
    static TaggedValue ansiString(const QString &v) { return TaggedValue(String, 0, 0, v); }
    static TaggedValue unicodeString(const QString &v) { return TaggedValue(UString, 0, 0, v); }
    static TaggedValue null() { return TaggedValue(Null); }
    static TaggedValue boolean(bool v) { return TaggedValue(Boolean, v ? -1 : 0); }
    static TaggedValue int64(int64_t v) { return TaggedValue(Int64, v); }
    // Any code, flags included, for the kinds without a named constructor.
    static TaggedValue withCode(uint16_t code, int64_t i = 0, double d = 0, const QString &s = {})
    {
        return TaggedValue(code, i, d, s);
    }

    uint16_t code() const { return m_code; }
    int64_t intValue() const { return m_int; }
    double floatValue() const { return m_float; }
    const QString &text() const { return m_text; }

private:
    TaggedValue(uint16_t code, int64_t i = 0, double d = 0, QString s = {})
        : m_code(code)
        , m_int(i)
        , m_float(d)
        , m_text(std::move(s))
    {
    }
    uint16_t m_code = Empty;
    int64_t m_int = 0;
    double m_float = 0;
    QString m_text;
};

// Decodes a logo BLOB: a Windows bitmap, optionally preceded by an 8-byte
// header (count 1, type 0x0100, size of what follows; little-endian).
// Returns none for anything that does not load.
std::optional<QImage> decodeLogo(const QByteArray &blob);

std::optional<QImage> LogotipoEmpresa(); // never throws
double DataHoraServidor(); // days since 1899-12-30
void LimpaClausulaIn(int32_t chave);
void InsereClausulaIn(int32_t chave, const TaggedValue &valor); // "Tipo de dado inválido!" for other kinds

} // namespace data
