// The engine's PDF writer against Qt's writer (the reference it replaced):
// the same words where text extraction reads them, the same pixels but for
// anti-aliasing, sound structure, embedded subsets that map back to Unicode,
// the archive form, and the same bytes for the same document.
#include "PdfFixture.h"
#include "PdfStructure.h"
#include "QtPdfReference.h"

#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Fonts.h"
#include "platform/reporting/pdf/PdfWriter.h"

#include <QFile>
#include <QPrinter>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <numeric>

using namespace platform::reporting;
using namespace pdftest;

namespace {

// Every test that runs a tool skips unless all five are found, so a partial installation skips
// them all.
const QStringList kTools { QStringLiteral("pdftotext"), QStringLiteral("pdftoppm"), QStringLiteral("pdffonts"),
    QStringLiteral("pdfinfo"), QStringLiteral("qpdf") };

QByteArray engineBytes(const Document &document, bool archive = false)
{
    pdf::WriteOptions options;
    options.archive = archive;
    // A document without a creation time gets a fixed one, so that writing the same document twice
    // gives the same bytes.
    options.created = document.info().created.isValid()
        ? document.info().created
        : QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc());
    options.target = QStringLiteral("teste.pdf");
    // Zero-based indices of every page, in order.
    std::vector<int> pages(size_t(document.pageCount()));
    std::iota(pages.begin(), pages.end(), 0);
    return pdf::write(document, pages, options);
}

// Runs of spaces as one: pdftotext's -layout columns come from average
// character widths and move by a space where a word's end sits on a column
// edge (the engine's glyph widths are its own advances, Qt's whole units).
QString collapsed(QString text)
{
    // Static so the expression is compiled once for all calls.
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    return text.replace(spaces, QStringLiteral(" "));
}

// A handmade page: every kind of item, the map's accents, a dashed rule.
std::shared_ptr<Document> handmade(const QString &text)
{
    auto document = std::make_shared<Document>();
    // The author set here is what the archive test expects to find in the XMP metadata.
    document->setInfo({ QStringLiteral("Título – teste"), QStringLiteral("OPERADOR"), QStringLiteral("phmap 0.1"),
        QDateTime(QDate(2024, 3, 6), QTime(9, 30), QTimeZone::utc()) });
    auto page = std::make_shared<Page>();
    page->number = 1;
    page->paperSize = QSizeF(297, 210);
    DisplayItem label;
    label.kind = DisplayItem::Kind::Text;
    label.resource = document->fontIndex(FontSpec::arial(9, true));
    label.box = QRectF(20, 20, 200, 5);
    label.clip = false;
    label.text = text;
    page->items.push_back(label);
    DisplayItem cell;
    cell.kind = DisplayItem::Kind::Rect;
    cell.box = QRectF(20, 30, 60, 10);
    cell.penWidth = 0.5f;
    // Opaque red in ARGB, with a 0.5 border; the dashed-rule test expects this cell to be stroked
    // solid.
    cell.fill = 0xffff0000;
    page->items.push_back(cell);
    DisplayItem rule;
    rule.kind = DisplayItem::Kind::Line;
    rule.box = QRectF(20, 50, 200, 0);
    rule.penWidth = 0.5f;
    rule.dashed = true;
    page->items.push_back(rule);
    QImage logo(30, 10, QImage::Format_ARGB32);
    // Half-transparent green, so a plain file needs a soft mask and an archive must flatten it.
    logo.fill(qRgba(0, 128, 0, 128));
    DisplayItem image;
    image.kind = DisplayItem::Kind::Image;
    image.resource = document->imageIndex(logo);
    image.box = QRectF(20, 60, 30, 10);
    page->items.push_back(image);
    document->addPage(page);
    return document;
}

// Parameter: the number of animals per day and the day the map is drawn for.
class PdfDays : public ::testing::TestWithParam<std::pair<int, QDate>>
{
protected:
    void SetUp() override
    {
        if (!haveTools(kTools))
            GTEST_SKIP() << "poppler-utils or qpdf not installed";
    }
};

TEST_P(PdfDays, TheWordsReadAsInQtsWriterAndTheStructureHolds)
{
    const auto [animals, day] = GetParam();
    const auto document = demoMap(animals, day);
    ASSERT_GT(document->pageCount(), 0);
    Files files;
    // Both writers render the same document into the same folder, so their outputs can be compared
    // by the tools.
    const QString engine = files.write(QStringLiteral("engine.pdf"), engineBytes(*document));
    const QString qt = files.write(QStringLiteral("qt.pdf"), renderWithQPdfWriter(*document));

    // Reading order and words exactly; the laid-out text line by line, to a
    // run of spaces.
    const QString engineText = pdfText(engine, false);
    EXPECT_FALSE(engineText.trimmed().isEmpty());
    // Without -layout the text must match byte for byte; only the laid-out text below is allowed
    // to differ in runs of spaces.
    EXPECT_EQ(engineText, pdfText(qt, false));
    const QStringList engineLines = pdfText(engine, true).split(QLatin1Char('\n'));
    const QStringList qtLines = pdfText(qt, true).split(QLatin1Char('\n'));
    // The line counts must agree before lines are compared by index.
    ASSERT_EQ(engineLines.size(), qtLines.size());
    for (qsizetype i = 0; i < engineLines.size(); ++i)
        ASSERT_EQ(collapsed(engineLines[i]), collapsed(qtLines[i])) << "line " << i + 1;

    const ToolRun check = runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), engine });
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found"));
    EXPECT_TRUE(check.err.isEmpty()) << check.err.toStdString();
    const QByteArray bytes = [&] {
        QFile file(engine);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_EQ(structureProblem(bytes), QString());

    // Every font embedded as a subset with its map to Unicode.
    const QStringList fonts = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), { engine }).out)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(fonts.size(), 3) << "heading, rule and a font";
    for (qsizetype i = 2; i < fonts.size(); ++i) {
        const QStringList columns = fonts[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7);
        // A subset's name starts with a tag of six capitals and a plus sign.
        EXPECT_TRUE(columns[0].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")))) << fonts[i].toStdString();
        // The type column may contain spaces, so columns are counted from the end: the last five
        // are emb, sub, uni and the two numbers of the object ID, and the first three of those
        // must be "yes".
        EXPECT_EQ(columns.mid(columns.size() - 5, 3), QStringList({ "yes", "yes", "yes" })) << fonts[i].toStdString();
    }
}

// The demo day (1,200 animals, the demo's default), the 1,600-animal day and
// a day without slaughter.
INSTANTIATE_TEST_SUITE_P(DemoPlant, PdfDays,
    ::testing::Values(std::make_pair(1200, kDemoDay), std::make_pair(1600, kDemoDay),
        std::make_pair(300, kDemoDay.addDays(1))));

TEST(PdfWriter, PagesRasteriseAsQtsWriterButForAntiAliasing)
{
    if (!haveTools(kTools))
        GTEST_SKIP() << "poppler-utils not installed";
    // 300 animals is enough for at least two pages; the loop checks the first, second and last
    // page, which repeats page 2 when there are only two.
    const auto document = demoMap(300);
    ASSERT_GE(document->pageCount(), 2);
    Files files;
    const QString engine = files.write(QStringLiteral("engine.pdf"), engineBytes(*document));
    const QString qt = files.write(QStringLiteral("qt.pdf"), renderWithQPdfWriter(*document));
    // A pixel differs when a channel is more than 96 of 255 apart (glyph
    // and stroke edges rasterised a little apart stay below that, or touch
    // single pixels at a rule's end); at most 1 in 10,000 may.
    for (const int page : { 1, 2, document->pageCount() }) {
        const Raster ours = rasterise(engine, page, 150), theirs = rasterise(qt, page, 150);
        ASSERT_GT(ours.width, 0);
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        qsizetype differing = 0, inked = 0;
        const auto *a = reinterpret_cast<const uchar *>(ours.rgb.constData());
        const auto *b = reinterpret_cast<const uchar *>(theirs.rgb.constData());
        // Three bytes per pixel; a pixel's difference is its worst channel.
        for (qsizetype i = 0; i < ours.rgb.size(); i += 3) {
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
            differing += worst > 96;
            // Counts pixels of the engine's raster whose red channel is below 128, to prove the
            // page is not blank.
            inked += a[i] < 128;
        }
        const qsizetype pixels = qsizetype(ours.width) * ours.height;
        // At 150 dpi a page of 1754 × 1240 has 2174960 pixels, allowing 217 differing and
        // requiring more than 10874 inked.
        EXPECT_LE(differing, pixels / 10000) << "page " << page;
        EXPECT_GT(inked, pixels / 200) << "page " << page << " shows the map";
    }
}

TEST(PdfWriter, TheMapsAccentsRoundTripThroughTextExtraction)
{
    if (!haveTools(kTools))
        GTEST_SKIP() << "poppler-utils not installed";
    const QString accents = QStringLiteral("á é í ó ú ã õ ç º – Ç Ê â Relatório");
    Files files;
    const QString path = files.write(QStringLiteral("accents.pdf"), engineBytes(*handmade(accents)));
    EXPECT_EQ(pdfText(path, false).trimmed(), accents);
}

TEST(PdfWriter, ACharacterTheFontLacksDrawsItsNotdefGlyph)
{
    if (!haveTools(kTools))
        GTEST_SKIP() << "poppler-utils not installed";
    // A private-use character and an unpaired surrogate: no glyph in the font.
    const QString text = QStringLiteral("antes ") + QChar(0xe000) + QChar(0xd800) + QStringLiteral(" depois");
    Files files;
    // The structure check runs on the bytes before any tool sees them.
    const QByteArray bytes = engineBytes(*handmade(text));
    EXPECT_EQ(structureProblem(bytes), QString());
    const QString path = files.write(QStringLiteral("missing.pdf"), bytes);
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), path }).exitCode, 0);
    // Only the words around the missing characters are checked; what extraction gives for them is
    // left open.
    const QString read = pdfText(path, false);
    EXPECT_TRUE(read.contains(QStringLiteral("antes"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("depois"))) << read.toStdString();
}

TEST(PdfWriter, TheSameDocumentGivesTheSameBytesAndAnotherAnotherIdentifier)
{
    // Needs no external tool, so it runs without a skip check.
    const auto document = handmade(QStringLiteral("Relatório"));
    const QByteArray first = engineBytes(*document), second = engineBytes(*document);
    EXPECT_EQ(first, second);
    const QByteArray other = engineBytes(*handmade(QStringLiteral("Relatorio")));
    // Takes everything from the last /ID entry on; its first 40 bytes include the start of the
    // first identifier string, which must change when the text does.
    const auto identifier = [](const QByteArray &pdf) { return pdf.mid(pdf.lastIndexOf("/ID [")); };
    EXPECT_NE(identifier(first).left(40), identifier(other).left(40));
}

TEST(PdfWriter, TheArchiveFormIdentifiesItselfAndHasNoTransparency)
{
    if (!haveTools(kTools))
        GTEST_SKIP() << "poppler-utils not installed";
    const auto document = handmade(QStringLiteral("Relatório"));
    Files files;
    // The same document written both ways, so any difference comes from the archive option alone.
    const QByteArray archive = engineBytes(*document, true), plain = engineBytes(*document, false);
    const QString path = files.write(QStringLiteral("archive.pdf"), archive);
    const QString meta = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), { QStringLiteral("-meta"), path }).out);
    EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid:part=\"1\" pdfaid:conformance=\"B\""))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("<rdf:li>OPERADOR</rdf:li>")));
    EXPECT_TRUE(archive.contains("/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1"));
    // /Length right after /Subtype /XML means the dictionary has no /Filter entry.
    EXPECT_TRUE(archive.contains("/Type /Metadata /Subtype /XML /Length")) << "metadata not compressed";
    // The half-transparent logo: a soft mask in a plain file, laid on white
    // paper in an archive.
    EXPECT_TRUE(plain.contains("/SMask"));
    // The archive form must contain no soft mask at all.
    EXPECT_FALSE(archive.contains("/SMask"));
    EXPECT_FALSE(plain.contains("pdfaid"));
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), path }).exitCode, 0);
}

TEST(PdfWriter, DashedRulesDashThreePenWidthsOnTwoOff)
{
    if (!haveTools(kTools))
        GTEST_SKIP() << "qpdf not installed";
    Files files;
    const QString path = files.write(QStringLiteral("dashed.pdf"), engineBytes(*handmade(QStringLiteral("x"))));
    const QString plain = files.path(QStringLiteral("plain.pdf"));
    // The --qdf form leaves content streams uncompressed so their operators can be searched as
    // text; a failed run leaves no file and the open below fails.
    runTool(QStringLiteral("qpdf"), { QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, plain });
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The 0.5 pt rule: dashes of 1.5 pt, gaps of 1 pt; the cell before it solid.
    const qsizetype dash = content.indexOf("[1.5 1] 0 d");
    // The dash array comes from the 0.5 pen width: three widths on gives 1.5, two off gives 1.
    ASSERT_GE(dash, 0);
    // A stroked line must follow the dash setting.
    EXPECT_GT(content.indexOf(" l S", dash), dash);
    // The cell's fill-and-stroke rectangle must come earlier in the stream than the dash setting.
    EXPECT_LT(content.indexOf(" re B"), dash) << "the cell's border is drawn solid, before the dash is set";
}

TEST(PdfWriter, PrintingToAFileWritesTheChosenPagesWithTheEnginesWriter)
{
    if (!haveTools(kTools))
        GTEST_SKIP() << "poppler-utils not installed";
    // A copy of the handmade document, with a second page copied from the first and given other
    // text, so the printed page can be told apart.
    auto document = std::make_shared<Document>(*handmade(QStringLiteral("primeira")));
    auto second = std::make_shared<Page>(document->page(0));
    second->number = 2;
    second->items.front().text = QStringLiteral("segunda");
    document->addPage(second);
    Files files;
    const QString path = files.path(QStringLiteral("impresso.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::CurrentPage);
    // With the CurrentPage range and current page 2, only page 2 is printed, and printDocument
    // returns the numbers of the pages it printed.
    EXPECT_EQ(PrinterDevice::printDocument(*document, printer, 2), std::vector<int>({ 2 }));
    EXPECT_EQ(pdfText(path, false).trimmed(), QStringLiteral("segunda"));
    // The engine's subsets carry their tag (Qt's printer names its fonts without one).
    const QString fonts = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), { path }).out);
    // The tag must start a line of pdffonts output, for either of the two sans fonts.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\\n[A-Z]{6}\\+LiberationSans|\\n[A-Z]{6}\\+Arial"))))
        << fonts.toStdString();
}

TEST(PdfWriter, NoPageChosenGivesOneBlankPage)
{
    const auto document = handmade(QStringLiteral("x"));
    pdf::WriteOptions options;
    options.created = QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc());
    // An empty page list.
    const QByteArray bytes = pdf::write(*document, {}, options);
    EXPECT_EQ(structureProblem(bytes), QString());
    // The trailing space keeps a count such as 10 from matching.
    EXPECT_TRUE(bytes.contains("/Count 1 "));
}

} // namespace
