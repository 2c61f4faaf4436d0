// Produced pages: each page is a display list of positioned items (text runs,
// rectangles, lines, images) in millimetres from the paper's top-left corner.
// A Document is the page cache of one production; devices replay it.
#pragma once

#include "platform/reporting/Fonts.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::reporting {

enum class HAlign : uint8_t { Left, Center, Right };

struct DisplayItem
{
    enum class Kind : uint8_t { Text, Rect, Line, Image };

    Kind kind = Kind::Text;
    HAlign align = HAlign::Left; // text
    bool clip = true; // text: cut at the box (fixed-size texts)
    uint16_t resource = 0; // text: font index; image: image index (Document tables)
    QRgb color = 0xff000000; // text colour or pen colour
    QRgb fill = 0; // rectangles; alpha 0 = no fill
    float penWidth = 0; // pt; 0 = no pen
    bool dashed = false; // lines and rectangle borders: dashes of 3 pen widths, gaps of 2
    QRectF box; // mm. Lines: from box.topLeft() to box.bottomRight()
    QString text;
};

struct Page
{
    int number = 0; // 1-based, over the whole production
    QSizeF paperSize; // mm
    std::vector<DisplayItem> items;
};

// What a written document says about itself (a PDF's title, author, creator
// and creation date).
struct DocumentInfo
{
    QString title;
    QString author;
    QString creator;
    QDateTime created; // invalid: the time of writing
};

class Document
{
public:
    const DocumentInfo &info() const { return m_info; }
    void setInfo(const DocumentInfo &info) { m_info = info; }

    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return *m_pages.at(size_t(index)); } // 0-based
    std::shared_ptr<const Page> pagePtr(int index) const { return m_pages.at(size_t(index)); }
    void addPage(std::shared_ptr<const Page> page) { m_pages.push_back(std::move(page)); }

    const FontSpec &font(int index) const { return m_fonts.at(size_t(index)); }
    const QImage &image(int index) const { return m_images.at(size_t(index)); }
    uint16_t fontIndex(const FontSpec &font); // interned
    uint16_t imageIndex(const QImage &image); // interned by the image's cache key
    int fontCount() const { return int(m_fonts.size()); }
    int imageCount() const { return int(m_images.size()); }

    // Memory held by the cache (items, texts, images), for the budget checks.
    size_t approximateBytes() const;

private:
    DocumentInfo m_info;
    std::vector<std::shared_ptr<const Page>> m_pages;
    std::vector<FontSpec> m_fonts;
    std::vector<QImage> m_images;
};

} // namespace platform::reporting
