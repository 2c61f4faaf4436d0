// Stream compression of the PDF writer: zlib-wrapped deflate, the form of a
// FlateDecode stream. libdeflate where it is found (faster than zlib at the
// same ratio); zlib otherwise (the 32-bit Windows build).
#pragma once

#include <QByteArray>
#include <cstddef>

namespace platform::reporting::pdf {

// `size` bytes at `data` as one zlib stream. Safe to call from several
// threads at once. Throws std::bad_alloc when memory runs out.
QByteArray deflate(const char *data, size_t size);
inline QByteArray deflate(const QByteArray &bytes)
{
    return deflate(bytes.constData(), size_t(bytes.size()));
}

} // namespace platform::reporting::pdf
