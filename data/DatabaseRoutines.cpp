// The four database routines; each runs its own statement and releases it on
// every path (the Query's destructor).
#include "data/DatabaseRoutines.h"

#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QtEndian>
#include <stdexcept>

namespace data {

std::optional<QImage> decodeLogo(const QByteArray &blob)
{
    QByteArray bitmap = blob;
    // Only a blob longer than 8 bytes can carry the header. It is stripped only when count is 1,
    // type is 0x0100 and the size field equals the bytes after it, as in a 1008-byte blob whose
    // size reads 1000; otherwise the whole blob is read as the bitmap.
    if (blob.size() > 8) {
        const auto *p = reinterpret_cast<const uchar *>(blob.constData());
        const quint16 count = qFromLittleEndian<quint16>(p);
        const quint16 type = qFromLittleEndian<quint16>(p + 2);
        const quint32 size = qFromLittleEndian<quint32>(p + 4);
        if (count == 1 && type == 0x0100 && size == quint32(blob.size() - 8))
            bitmap = blob.mid(8);
    }
    QImage image;
    // Naming "BMP" fixes the format instead of letting Qt guess it; an empty or unreadable bitmap
    // gives no image.
    if (bitmap.isEmpty() || !image.loadFromData(bitmap, "BMP") || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> LogotipoEmpresa()
{
    // The catch also covers dbConnection(), so a call after LibExit also returns no logo.
    try {
        platform::db::Query q(dbConnection());
        q.addLine(QStringLiteral("SELECT LOGOTIPO FROM NEXOR_FIS.EMPRESA"));
        q.addLine(QStringLiteral(" WHERE CODIGO_EMPRESA = NEXOR.PKG_NEXOR.GET_EMPRESA"));
        q.open();
        if (q.eof())
            return std::nullopt;
        platform::db::Field &logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return std::nullopt;
        return decodeLogo(logo.asBytes());
    } catch (...) {
        // The report prints without a logo; nothing reaches the caller.
        return std::nullopt;
    }
}

double DataHoraServidor()
{
    platform::db::Query q(dbConnection());
    // The quoted alias keeps the column name as "Data" in exactly that case, which fieldByName
    // then looks up.
    q.addLine(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    const double value = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return value;
}

void LimpaClausulaIn(int32_t chave)
{
    platform::db::Query q(dbConnection());
    // Removes every row with this key; rows under other keys stay.
    q.addLine(QStringLiteral("DELETE NEXOR.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.param(QStringLiteral("Chave")).setInt32(chave);
    q.execute();
}

void InsereClausulaIn(int32_t chave, const TaggedValue &valor)
{
    const TaggedValue v = valor; // the routine works on its own copy
    QString column;
    // Kinds are checked before any statement is built. Any refused code, such as Null, Boolean,
    // Int64 or a code with a flag bit set, throws without touching the database.
    switch (v.code()) {
    case TaggedValue::SmallInt:
    case TaggedValue::Integer:
    case TaggedValue::Single:
    case TaggedValue::Double:
    case TaggedValue::Currency:
    case TaggedValue::Byte:
        // Each column text carries the list's closing parenthesis, so the three lines read INSERT
        // INTO NEXOR.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
        column = QStringLiteral("NUMERO ) ");
        break;
    case TaggedValue::Date:
        column = QStringLiteral("DATA )");
        break;
    case TaggedValue::String:
    case TaggedValue::UString:
        column = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw std::runtime_error("Tipo de dado inválido!");
    }

    platform::db::Query q(dbConnection());
    q.addLine(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , "));
    q.addLine(column);
    q.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.param(QStringLiteral("CHAVE")).setInt32(chave);
    platform::db::Param &dados = q.param(QStringLiteral("DADOS"));
    switch (v.code()) {
    case TaggedValue::SmallInt:
        dados.setInt16(int16_t(v.intValue()));
        break;
    case TaggedValue::Integer:
        dados.setInt32(int32_t(v.intValue()));
        break;
    case TaggedValue::Byte:
        dados.setInt16(int16_t(v.intValue())); // 0..255 needs more than 8 signed bits
        break;
    case TaggedValue::Single:
    case TaggedValue::Double:
        dados.setDouble(v.floatValue());
        break;
    case TaggedValue::Currency:
        // Currency is passed in ten-thousandths, as TaggedValue::currency stores it, so 12.5
        // arrives as 125000.
        dados.setCurrency(v.intValue());
        break;
    case TaggedValue::Date:
        dados.setDateTime(v.floatValue());
        break;
    default:
        // Only String and UString reach here, since the first switch threw for every other kind.
        dados.setString(v.text());
        break;
    }
    q.execute();
}

} // namespace data

namespace data {
FormatSettingsT &FormatSettings()
{
    static FormatSettingsT settings;
    return settings;
}
} // namespace data
