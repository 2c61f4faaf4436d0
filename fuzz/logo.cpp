// Fuzz target: the company-logo BLOB decoder (bitmap, with or without the
// 8-byte header). The first input byte picks whether a valid header is put in
// front, so both paths are reached from plain bitmap seeds.
#include "data/DatabaseRoutines.h"

#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QByteArray blob;
    if (data[0] & 1) {
        char header[8];
        qToLittleEndian<quint16>(1, header);
        qToLittleEndian<quint16>(0x0100, header + 2);
        qToLittleEndian<quint32>(quint32(body.size()), header + 4);
        blob = QByteArray(header, 8) + body;
    } else {
        blob = body;
    }
    const std::optional<QImage> image = data::decodeLogo(blob);
    if (image && image->isNull())
        std::abort(); // "none" is the answer for what does not load
    return 0;
}
