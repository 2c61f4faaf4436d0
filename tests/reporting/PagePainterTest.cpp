// The page painter sets pen, brush and font only when an item needs other
// ones, and draws exactly what a painter setting them for every item draws;
// PNG pages rendered on several threads are the pages rendered one by one.
#include "ReportTestSupport.h"

#include "platform/reporting/Devices.h"
#include "platform/reporting/PagePainter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

using namespace platform::reporting;

// Named, not anonymous: the suite is also built as one unit.
namespace pagepaintertest {

// A device that records which parts of the painter's state reach the engine
// and with what state every primitive is drawn.
class RecordingEngine : public QPaintEngine
{
public:
    // One snapshot per primitive that reaches the engine: the pen, brush and font in effect when
    // it was drawn, plus which of the three were set since the draw before it.
    struct Draw
    {
        // record() also uses 'p' for paths and polygons.
        char kind; // 'r' rect, 'l' line, 't' text, 'i' image
        QColor penColor;
        bool penNone;
        Qt::BrushStyle brushStyle;
        QColor brushColor;
        QString fontFamily;
        // The point size when the font has one, otherwise its pixel size, so fonts set either way
        // can be compared as one number.
        qreal fontSize;
        bool bold;
        QString text;
        QPaintEngine::DirtyFlags changed; // pen, brush, font set since the draw before
    };

    // Claiming every feature stops QPainter from emulating ones the engine lacks, so each
    // primitive arrives at the draw overrides below.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // QPainter calls this before a draw with the parts of its state marked dirty. Only those parts
    // are copied, and the flags are ORed in, so several updates between two draws all show up in
    // the next Draw.
    void updateState(const QPaintEngineState &state) override
    {
        // Other dirty bits, such as transform or clip, are ignored because the tests only count
        // pen, brush and font.
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyFont)
            m_font = state.font();
        m_changed |= flags & (DirtyPen | DirtyBrush | DirtyFont);
    }

    // One record per rectangle and per line, so that draws can be matched one to one against page
    // items.
    void drawRects(const QRectF *, int count) override
    {
        for (int i = 0; i < count; ++i)
            record('r');
    }
    void drawLines(const QLineF *, int count) override
    {
        for (int i = 0; i < count; ++i)
            record('l');
    }
    // The text is kept so that a failing comparison can name the item and texts can be checked in
    // order.
    void drawTextItem(const QPointF &, const QTextItem &item) override { record('t', item.text()); }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { record('i'); }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { record('i'); }
    void drawPath(const QPainterPath &) override { record('p'); }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { record('p'); }

    std::vector<Draw> draws;

private:
    // Takes the snapshot and clears m_changed. Without the reset, a Draw's changed flags would
    // cover every state set since painting began, not just since the previous primitive.
    void record(char kind, const QString &text = {})
    {
        draws.push_back({ kind, m_pen.color(), m_pen.style() == Qt::NoPen, m_brush.style(), m_brush.color(),
            m_font.family(), m_font.pointSizeF() > 0 ? m_font.pointSizeF() : m_font.pixelSize(), m_font.bold(),
            text, m_changed });
        m_changed = {};
    }

    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    // Only DirtyPen, DirtyBrush and DirtyFont are ever stored here.
    QPaintEngine::DirtyFlags m_changed;
};

// A paint device whose only engine is the recorder, so a QPainter opened on it sends every state
// change and primitive there.
class RecordingDevice : public QPaintDevice
{
public:
    // The engine is mutable because paintEngine() is const but QPainter needs a writable engine.
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    // An A4 landscape sheet at 254 dpi: 2970 by 2100 pixels over 297 by 210 mm, which is exactly
    // 10 pixels per mm. That matches the pxPerMm of 10 the tests pass to paintPage.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 2970;
        case PdmHeight:
            return 2100;
        case PdmWidthMM:
            return 297;
        case PdmHeightMM:
            return 210;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 254;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        // The pixel ratio queries are left to the base class defaults.
        case PdmDevicePixelRatio:
        case PdmDevicePixelRatioScaled:
            return QPaintDevice::metric(metric);
        default:
            return 0;
        }
    }
};

// Opaque ARGB colours, with alpha 0xff in the top byte.
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Blue = 0xff0000ff;

// A cell item. A pen width of 0 is the case the tests treat as a cell without border, drawn with
// no pen.
DisplayItem rect(double left, double top, double width, double height, QRgb pen, float points, QRgb fill)
{
    DisplayItem item;
    item.kind = DisplayItem::Kind::Rect;
    item.box = QRectF(left, top, width, height);
    item.color = pen;
    item.penWidth = points;
    item.fill = fill;
    return item;
}

// The font is registered in the document, and the item refers to it by the returned index. That is
// why text items are tied to the Document they were built with. The box is always 4 high.
DisplayItem text(Document &document, const FontSpec &font, double left, double top, double width, QRgb color,
    const QString &content, HAlign align = HAlign::Left)
{
    DisplayItem item;
    item.kind = DisplayItem::Kind::Text;
    item.resource = document.fontIndex(font);
    item.box = QRectF(left, top, width, 4);
    item.color = color;
    item.text = content;
    item.align = align;
    return item;
}

// A horizontal rule with a zero-height box. Here a width of 0 is the thinnest line, not "no pen"
// as for rect.
DisplayItem line(double left, double top, double width, QRgb color, float points)
{
    DisplayItem item;
    item.kind = DisplayItem::Kind::Line;
    item.box = QRectF(left, top, width, 0);
    item.color = color;
    item.penWidth = points;
    return item;
}

// A list page in small: bordered cells with texts, a marked line (red cell,
// white text in a smaller font), a cell without border, a cut text, an
// underlined text, a hairline, a blue rule and an image.
std::shared_ptr<Document> listPage()
{
    auto document = std::make_shared<Document>();
    const FontSpec body = FontSpec::arial(7);
    const FontSpec small = FontSpec::arial(6);
    const FontSpec caption = FontSpec::arial(8, true);
    FontSpec underlined = FontSpec::arial(8);
    underlined.underline = true;
    auto page = std::make_shared<Page>();
    page->number = 1;
    page->paperSize = QSizeF(297, 210);
    auto &items = page->items;
    // The bold 8-point caption goes first, so the page starts with a text.
    items.push_back(text(*document, caption, 10, 4, 60, Black, QStringLiteral("Relatório de Abate")));
    // Three rows of three cells starting at top 10, 14.5 and 19. Only row 1 is marked, which
    // changes fill and text colour in the middle of the run.
    for (int row = 0; row < 3; ++row) {
        const double top = 10 + row * 4.5;
        const bool marked = row == 1;
        items.push_back(rect(10, top, 30, 4.5, Black, 0.5f, White));
        items.push_back(text(*document, body, 10.5, top + 0.5, 29, Black, QStringLiteral("1050%1").arg(row), HAlign::Right));
        items.push_back(rect(40, top, 50, 4.5, Black, 0.5f, marked ? Red : White));
        items.push_back(text(*document, small, 40.5, top + 0.5, 49, marked ? White : Black,
            QStringLiteral("Conforme para UE, Chile"), HAlign::Center));
        // A zero-width pen with a blue fill, so the next text must set a pen again.
        items.push_back(rect(90, top, 20, 4.5, Black, 0, Blue)); // no border
        items.push_back(text(*document, body, 90.5, top + 0.5, 19, Black, QStringLiteral("Mediano")));
    }
    // A box only 6 wide for a long text, so the text is cut at the box.
    items.push_back(text(*document, body, 120, 10, 6, Black, QStringLiteral("um texto longo demais"))); // cut
    items.push_back(text(*document, underlined, 120, 20, 60, Blue, QStringLiteral("sublinhado")));
    items.push_back(line(10, 40, 100, Black, 0)); // the device's thinnest line
    items.push_back(line(10, 42, 100, Blue, 0.75f));
    // A 30 by 10 pixel image is registered in the document and placed in a 30 by 10 box. The text
    // after it checks that state still holds after an image.
    QImage logo(30, 10, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    DisplayItem image;
    image.kind = DisplayItem::Kind::Image;
    image.resource = document->imageIndex(logo);
    image.box = QRectF(200, 10, 30, 10);
    items.push_back(image);
    items.push_back(text(*document, body, 120, 30, 60, Black, QStringLiteral("depois da imagem")));
    document->addPage(page);
    return document;
}

// What a painter that sets every state for every item draws: the page
// painter on one item at a time, each call starting without a state.
void paintItemByItem(QPainter &painter, const Document &document, const Page &page, double pxPerMm)
{
    // Each item goes into its own one-item page copying the number and paper size. Every paintPage
    // call must therefore set all the state that item needs, which makes this the reference for
    // what the painter should draw.
    for (const DisplayItem &item : page.items) {
        Page single;
        single.number = page.number;
        single.paperSize = page.paperSize;
        single.items = { item };
        paintPage(painter, document, single, pxPerMm);
    }
}

// Both images start white and in the same format, so only the painter's output can differ.
QImage white(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(PagePainter, DrawsThePixelsOfAPainterSettingEveryStateForEveryItem)
{
    const auto document = listPage();
    const Page &page = document->page(0);
    // At 300 dpi pxPerMm is about 11.81, giving 297 × 11.81 ≈ 3508 by 210 × 11.81 ≈ 2480 pixels.
    // At 96 dpi it gives 1123 by 794.
    for (const int dpi : { 96, 150, 300 }) {
        const double pxPerMm = dpi / 25.4;
        const QSize size(qRound(297 * pxPerMm), qRound(210 * pxPerMm));
        QImage once = white(size);
        {
            QPainter painter(&once);
            paintPage(painter, *document, page, pxPerMm);
        }
        QImage everyItem = white(size);
        {
            QPainter painter(&everyItem);
            paintItemByItem(painter, *document, page, pxPerMm);
        }
        // QImage equality compares size and every pixel, so any pen, brush or font left over from
        // an earlier item fails the test. The second check requires PngDevice::render to draw
        // those same pixels at that dpi.
        EXPECT_TRUE(once == everyItem) << dpi << " dpi";
        EXPECT_TRUE(once == PngDevice::render(*document, 0, dpi)) << dpi << " dpi";
    }
}

TEST(PagePainter, EachItemIsDrawnWithItsColoursAndFont)
{
    const auto document = listPage();
    const Page &page = document->page(0);
    RecordingDevice once;
    {
        QPainter painter(&once);
        // 10 px per mm is the RecordingDevice's own resolution.
        paintPage(painter, *document, page, 10);
    }
    RecordingDevice everyItem;
    {
        QPainter painter(&everyItem);
        paintItemByItem(painter, *document, page, 10);
    }
    const auto &drawn = once.engine.draws;
    const auto &expected = everyItem.engine.draws;
    // The one underlined text adds a separate primitive for its underline, so there is one draw
    // more than there are items.
    ASSERT_EQ(drawn.size(), page.items.size() + 1); // and the underline
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i << " " << drawn[i].kind << " " << drawn[i].text.toStdString());
        EXPECT_EQ(drawn[i].kind, expected[i].kind);
        EXPECT_EQ(drawn[i].text, expected[i].text);
        // Images are not checked for pen, only rectangles for brush, and only texts for font: each
        // kind is compared on the state it actually uses.
        if (drawn[i].kind != 'i') {
            EXPECT_EQ(drawn[i].penColor, expected[i].penColor); // text: its colour
            EXPECT_EQ(drawn[i].penNone, expected[i].penNone);
        }
        if (drawn[i].kind == 'r') {
            EXPECT_EQ(drawn[i].brushStyle, expected[i].brushStyle);
            EXPECT_EQ(drawn[i].brushColor, expected[i].brushColor);
        }
        if (drawn[i].kind == 't') {
            EXPECT_EQ(drawn[i].fontFamily, expected[i].fontFamily);
            EXPECT_EQ(drawn[i].fontSize, expected[i].fontSize);
            EXPECT_EQ(drawn[i].bold, expected[i].bold);
        }
    }
}

TEST(PagePainter, SetsPenBrushAndFontOnlyWhenTheyChange)
{
    const FontSpec body = FontSpec::arial(7);
    const FontSpec small = FontSpec::arial(6);
    // Short names for the dirty flags, so each case's expected mask fits on its line.
    enum : int { P = QPaintEngine::DirtyPen, B = QPaintEngine::DirtyBrush, F = QPaintEngine::DirtyFont };
    Document document;
    const struct
    {
        DisplayItem item;
        int changes; // what is set before it is drawn
        const char *why;
    } cases[] = {
        { rect(10, 10, 30, 4, Black, 0.5f, White), P | B, "the page's first cell" },
        { text(document, body, 11, 10, 28, Black, QStringLiteral("1")), F, "black text keeps the cells' black pen" },
        { rect(40, 10, 30, 4, Black, 0.5f, White), 0, "the same cell again" },
        { text(document, small, 41, 10, 28, Black, QStringLiteral("2")), F, "another font" },
        { rect(70, 10, 30, 4, Black, 0.5f, Red), B, "a marked cell" },
        { text(document, small, 71, 10, 28, White, QStringLiteral("3")), P, "white text on it" },
        { rect(10, 14, 30, 4, Black, 0.5f, White), P | B, "back to the black cell" },
        { text(document, body, 11, 14, 28, Black, QStringLiteral("4")), F, "the body font again" },
        { rect(40, 14, 30, 4, Black, 0, Blue), P | B, "a cell without border" },
        { text(document, body, 41, 14, 28, Black, QStringLiteral("5")), P, "text needs a pen after none" },
        { line(10, 20, 90, Black, 0.75f), P, "a rule is drawn with its weight" },
        { text(document, body, 11, 21, 28, Black, QStringLiteral("6")), 0, "black text keeps the black rule's pen" },
        { line(10, 26, 90, Blue, 0.75f), P, "a blue rule" },
        { text(document, body, 11, 27, 28, Blue, QStringLiteral("7")), 0, "blue text keeps it" },
        { text(document, small, 41, 27, 28, Black, QStringLiteral("8")), P | F, "black small text" },
        { text(document, small, 71, 27, 28, Black, QStringLiteral("9")), 0, "the same again" },
    };
    // All the cases go on one page in order, so each expectation depends on the state the case
    // before it left.
    Page page;
    page.number = 1;
    page.paperSize = QSizeF(297, 210);
    for (const auto &c : cases)
        page.items.push_back(c.item);

    // The same when the page is painted again by the same painter (the next
    // page of a PDF): the last item's pen and brush are not the first's.
    RecordingDevice device;
    QPainter painter(&device);
    // Draws are cleared at the start of each replay, so any record from this call is dropped. Only
    // the states paintPage itself sets are counted.
    painter.drawRect(QRectF()); // takes the painter's initial state
    // Pass 0 starts from the painter's initial state. Pass 1 starts from whatever paintPage left
    // after the first page.
    for (int replay = 0; replay < 2; ++replay) {
        device.engine.draws.clear();
        paintPage(painter, document, page, 10);
        const auto &draws = device.engine.draws;
        ASSERT_EQ(draws.size(), std::size(cases));
        for (size_t i = 0; i < draws.size(); ++i) {
            // A page ends by giving back the painter's state from before it
            // (its font too), so the next page's first item sets all of it.
            const int expected = replay == 1 && i == 0 ? P | B | F : cases[i].changes;
            EXPECT_EQ(int(draws[i].changed), expected) << "replay " << replay << " item " << i << ": " << cases[i].why;
        }
    }
}

TEST(PngDevice, PagesWrittenOnSeveralThreadsAreThePagesRenderedOneByOne)
{
    // Enough pages for every core to hold several at once.
    const auto model = listPage();
    // The fonts and the image are copied in the model's order, so the indexes inside the copied
    // items point to the same resources here.
    auto document = std::make_shared<Document>();
    for (int f = 0; f < model->fontCount(); ++f)
        document->fontIndex(model->font(f)); // the model's items keep their font indexes
    document->imageIndex(model->image(0));
    // With 8 ideal threads this is 2 × 8 × 2 + 3 = 35 pages.
    const int pages = 2 * QThread::idealThreadCount() * 2 + 3;
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_shared<Page>(model->page(0));
        page->number = i + 1;
        // The page number text makes every page differ, so a page written under the wrong number
        // would fail the pixel comparison.
        page->items.push_back(text(*document, FontSpec::arial(7), 10, 60, 60, Black, QStringLiteral("Página %1").arg(i + 1)));
        document->addPage(page);
    }

    QTemporaryDir dir;
    std::vector<std::pair<int, int>> calls;
    // The callback receives pages written so far and the total. Returning true lets writing go on.
    const QStringList files = PngDevice::write(*document, dir.path(), QStringLiteral("mapa"), 40,
        [&](int written, int total) {
            calls.emplace_back(written, total);
            return true;
        });
    ASSERT_EQ(files.size(), pages);
    // One call before any page is written, then one after each page: written runs 0 through pages,
    // in order, with the same total each time.
    ASSERT_EQ(int(calls.size()), pages + 1);
    for (int i = 0; i <= pages; ++i)
        EXPECT_EQ(calls[size_t(i)], std::make_pair(i, pages));
    for (int i = 0; i < pages; ++i) {
        // Numbers are zero-padded to three digits, for example page 7 becomes mapa-007.png.
        EXPECT_TRUE(files.at(i).endsWith(QStringLiteral("mapa-%1.png").arg(i + 1, 3, 10, QLatin1Char('0'))));
        const QImage written(files.at(i));
        const QImage expected = PngDevice::render(*document, i, 40);
        // The PNG may load in another format, so it is converted to RGB32 before comparing with
        // render's image.
        EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == expected) << "page " << i + 1;
        // 40 dpi is 40 / 0.0254 ≈ 1574.8, stored as 1575 dots per metre on both axes.
        EXPECT_EQ(written.dotsPerMeterX(), qRound(40 / 0.0254)) << "page " << i + 1; // the resolution travels
        EXPECT_EQ(written.dotsPerMeterY(), qRound(40 / 0.0254)) << "page " << i + 1;
    }
}

TEST(PngDevice, CancellingWhilePagesAreInHandLeavesNothing)
{
    const auto model = listPage();
    // A copy of the model with 39 more copies of its page, 40 pages in all, sharing the model's
    // resources.
    auto document = std::make_shared<Document>(*model);
    for (int i = 1; i < 40; ++i)
        document->addPage(std::make_shared<Page>(model->page(0)));
    QTemporaryDir dir;
    // The output folder is a subfolder that does not exist before the first write.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("png"));
    // The callback refuses once written reaches stopAt. That gives stopAt + 1 calls, from written
    // 0 through stopAt. With 40 it refuses only after every page is written, and still nothing may
    // remain.
    for (const int stopAt : { 0, 1, 7, 40 }) {
        int calls = 0;
        const QStringList files = PngDevice::write(*document, folder, QStringLiteral("mapa"), 30, [&](int written, int) {
            ++calls;
            return written < stopAt;
        });
        EXPECT_TRUE(files.isEmpty()) << stopAt;
        EXPECT_EQ(calls, stopAt + 1) << stopAt;
        // Hidden entries are listed too, so no half-written or temporary file can hide in the
        // folder.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << stopAt;
        // Besides the folder itself, which may or may not have been created, nothing is left in
        // the temporary directory.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QDir(folder).exists() ? QStringList { "png" } : QStringList {})
            << stopAt;
    }
}

} // namespace pagepaintertest
