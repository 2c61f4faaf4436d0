// The one place that knows which deflate library the build links.
#include "platform/reporting/pdf/Deflate.h"

#include <new>

#ifdef PHMAP_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace platform::reporting::pdf {

namespace {

    // Level 6: zlib's default; higher levels buy a percent or two of a page
    // stream for twice the time.
    constexpr int Level = 6;

#ifdef PHMAP_HAVE_LIBDEFLATE
    // A compressor holds about 1 MB of tables: one per thread, kept.
    struct Compressor
    {
        libdeflate_compressor *handle = libdeflate_alloc_compressor(Level);
        ~Compressor() { libdeflate_free_compressor(handle); }
    };
#endif

} // namespace

QByteArray deflate(const char *data, size_t size)
{
#ifdef PHMAP_HAVE_LIBDEFLATE
    thread_local Compressor compressor;
    if (!compressor.handle)
        throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.handle, size);
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    const size_t written = libdeflate_zlib_compress(compressor.handle, data, size, out.data(), bound);
    if (written == 0)
        throw std::bad_alloc(); // cannot happen with the bound's room
    out.truncate(qsizetype(written));
    return out;
#else
    uLongf bound = compressBound(uLong(size));
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &bound, reinterpret_cast<const Bytef *>(data), uLong(size),
            Level)
        != Z_OK)
        throw std::bad_alloc();
    out.truncate(qsizetype(bound));
    return out;
#endif
}

} // namespace platform::reporting::pdf
