// Page cache tables and its memory estimate.
#include "platform/reporting/DisplayList.h"

#include "platform/reporting/ReportError.h"

#include <set>

namespace platform::reporting {

uint16_t Document::fontIndex(const FontSpec &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font)
            return uint16_t(i);
    }
    if (m_fonts.size() >= 0xffff)
        throw ReportError(QStringLiteral("Fontes demais no relatório"));
    m_fonts.push_back(font);
    return uint16_t(m_fonts.size() - 1);
}

uint16_t Document::imageIndex(const QImage &image)
{
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].cacheKey() == image.cacheKey())
            return uint16_t(i);
    }
    if (m_images.size() >= 0xffff)
        throw ReportError(QStringLiteral("Imagens demais no relatório"));
    m_images.push_back(image);
    return uint16_t(m_images.size() - 1);
}

size_t Document::approximateBytes() const
{
    // QString's shared header (reference count, allocation size) besides the UTF-16 units.
    constexpr size_t StringHeader = 16;
    size_t bytes = sizeof(*this) + m_pages.capacity() * sizeof(m_pages[0]);
    // Texts repeated on every page (captions) share one buffer: count it once.
    std::set<const QChar *> seen;
    for (const auto &page : m_pages) {
        bytes += sizeof(Page) + page->items.capacity() * sizeof(DisplayItem);
        for (const DisplayItem &item : page->items) {
            if (!item.text.isEmpty() && seen.insert(item.text.constData()).second)
                bytes += StringHeader + size_t(item.text.capacity()) * sizeof(QChar);
        }
    }
    for (const QImage &image : m_images)
        bytes += size_t(image.sizeInBytes());
    return bytes;
}

} // namespace platform::reporting
