// Fuzz target: the engine's PDF writer on random display lists. Input: byte 0
// picks the archive form and the page count, then 24-byte items: kind,
// alignment, clipping, font, colours, pen, dash, a box of four floats (any
// value: huge, negative, NaN, infinite) and a text of random code points,
// unpaired surrogates and characters no font has among them. Every file must
// hold its structure: startxref at the table, every entry at "N 0 obj" of its
// own number, every stream as long as its /Length says.
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/pdf/PdfWriter.h"
#include "tests/support/PdfStructure.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace platform::reporting;

namespace {

float floatAt(const uint8_t *data)
{
    float value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

QRgb rgbAt(const uint8_t *data)
{
    return qRgba(data[0], data[1], data[2], data[3]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer ends with exit(), which tears Qt's globals
    // down in an order the application object does not survive.
    alignas(QGuiApplication) static unsigned char appStorage[sizeof(QGuiApplication)];
    new (appStorage) QGuiApplication(*argc, *argv);
    // Fontconfig keeps what it loads for the process: loaded here, before the
    // leak checks, by one document with every font and a character past
    // Latin-1 (which the measures look up through the font database).
    std::vector<uint8_t> warm { 0 };
    for (uint8_t font = 0; font < 3; ++font) {
        const uint8_t item[24] = { 0, 0, font, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 };
        warm.insert(warm.end(), item, item + 24);
        const uint8_t text[6] = { 0x13, 0x20, 0x41, 0, 0x2d, 0x4e }; // "–A" and a character no font here has
        warm.insert(warm.end(), text, text + 6);
    }
    LLVMFuzzerTestOneInput(warm.data(), warm.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    constexpr size_t ItemSize = 24;
    Document document;
    document.setInfo({ QStringLiteral("Título"), QStringLiteral("A"), QStringLiteral("C"),
        QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc()) });
    const uint16_t fonts[] = { document.fontIndex(FontSpec::arial(7)), document.fontIndex(FontSpec::arial(9, true)),
        document.fontIndex(FontSpec { QStringLiteral("Arial"), 6, false, true, true }) };
    QImage logo(4, 3, QImage::Format_ARGB32);
    logo.fill(qRgba(10, 200, 30, data[0]));
    const uint16_t image = document.imageIndex(logo);
    const bool archive = data[0] & 1;
    const int pageCount = 1 + (data[0] >> 1) % 3;

    std::vector<std::shared_ptr<Page>> pages;
    for (int p = 0; p < pageCount; ++p) {
        auto page = std::make_shared<Page>();
        page->number = p + 1;
        page->paperSize = p == 2 ? QSizeF(double(data[0]) - 100, 50) : QSizeF(297, 210);
        pages.push_back(page);
    }
    size_t at = 1;
    int item = 0;
    while (at + ItemSize <= size) {
        const uint8_t *b = data + at;
        at += ItemSize;
        DisplayItem d;
        d.kind = DisplayItem::Kind(b[0] % 4);
        d.align = HAlign(b[1] % 3);
        d.clip = b[1] & 0x80;
        d.resource = d.kind == DisplayItem::Kind::Image ? (b[2] & 0x80 ? uint16_t(image + 1) : image)
                                                         : fonts[b[2] % 3];
        d.color = rgbAt(b + 3);
        d.fill = qRgba(b[7], b[7] ^ 0x55, b[2], b[1]);
        d.penWidth = float(b[8]) / 16.0f - (b[8] == 255 ? 1000.0f : 0.0f);
        d.dashed = b[9] & 1;
        d.box = QRectF(floatAt(b + 10), floatAt(b + 14), floatAt(b + 18), double(int8_t(b[22])));
        // The text: code points from the bytes after the item, as many as b[23] says.
        const size_t length = std::min<size_t>(b[23] % 32, (size - at) / 2);
        for (size_t i = 0; i < length; ++i) {
            const char16_t unit = char16_t(data[at + 2 * i] | (data[at + 2 * i + 1] << 8));
            d.text += QChar(unit);
        }
        at += 2 * length;
        pages[size_t(item++ % pageCount)]->items.push_back(d);
    }
    for (const auto &page : pages)
        document.addPage(page);

    pdf::WriteOptions options;
    options.archive = archive;
    options.created = document.info().created;
    std::vector<int> chosen;
    for (int i = 0; i < document.pageCount(); ++i)
        chosen.push_back(i);
    const QByteArray pdf = pdf::write(document, chosen, options);
    const QString problem = pdftest::structureProblem(pdf);
    if (!problem.isEmpty()) {
        fprintf(stderr, "structure: %s\n", qPrintable(problem));
        abort();
    }
    return 0;
}
