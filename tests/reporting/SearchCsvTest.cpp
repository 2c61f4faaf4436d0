// Text search over produced pages and the CSV writer of a report's rows.
#include "ReportTestSupport.h"

#include "platform/reporting/DocumentSearch.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/TableRows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace platform::reporting;

namespace {

TEST(SearchFold, IgnoresCaseAndAccents)
{
    const struct
    {
        const char *text;
        const char *folded;
    } cases[] = {
        { "Ação", "acao" },
        { "ÚNICA", "unica" },
        { "Fêmea Çà", "femea ca" },
        { "DIA 123-4", "dia 123-4" },
        { "", "" },
    };
    // Folding lowercases and drops accents, keeps digits, hyphens and blanks, and leaves an empty
    // string empty.
    for (const auto &c : cases)
        EXPECT_EQ(foldForSearch(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

TEST(SearchText, FindsTextItemsInPageOrder)
{
    Document document;
    // Stacks the texts 5 units apart from a top of 10, so a page's second text has its box at y
    // 15; the items keep the default kind, which the matches show is a text.
    const auto addPage = [&document](int number, std::vector<QString> texts) {
        auto page = std::make_shared<Page>();
        page->number = number;
        double top = 10;
        for (const QString &text : texts) {
            DisplayItem item;
            item.text = text;
            item.box = QRectF(10, top, 50, 4);
            top += 5;
            page->items.push_back(item);
        }
        DisplayItem rect; // not a text: never found
        rect.kind = DisplayItem::Kind::Rect;
        rect.text = QStringLiteral("lote");
        page->items.push_back(rect);
        document.addPage(page);
    };
    addPage(1, { QStringLiteral("Lote 12"), QStringLiteral("outro") });
    addPage(2, { QStringLiteral("nada") });
    addPage(3, { QStringLiteral("x"), QStringLiteral("LOTÉ 99") });

    // The query is trimmed and folded, so " lote " finds "Lote 12" and "LOTÉ 99" but not the rect.
    const std::vector<TextMatch> found = findText(document, QStringLiteral(" lote "));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].page, 1);
    EXPECT_EQ(found[0].box, QRectF(10, 10, 50, 4));
    EXPECT_EQ(found[1].page, 3);
    EXPECT_EQ(found[1].box, QRectF(10, 15, 50, 4));
    // A query of blanks alone finds nothing.
    EXPECT_TRUE(findText(document, QStringLiteral("   ")).empty());
    EXPECT_TRUE(findText(document, QStringLiteral("ausente")).empty());
}

TEST(CsvDevice, QuotesOnlyWhatRfc4180Requires)
{
    const struct
    {
        const char *value;
        const char *field;
    } cases[] = {
        { "plain", "plain" },
        { "", "" },
        { "a,b", "\"a,b\"" },
        { "diz \"oi\"", "\"diz \"\"oi\"\"\"" },
        { "duas\nlinhas", "\"duas\nlinhas\"" },
        { "cr\r", "\"cr\r\"" },
        { "ponto;e virgula", "ponto;e virgula" },
    };
    // Quotes only a field that holds a comma, a quote, LF or CR, doubling inner quotes; a
    // semicolon alone is left bare.
    for (const auto &c : cases)
        EXPECT_EQ(CsvDevice::field(QString::fromUtf8(c.value)), QString::fromUtf8(c.field)) << c.value;
}

TEST(CsvDevice, WritesCaptionsThenRowsWithCrlfInUtf8)
{
    QTemporaryDir folder;
    // The provider takes two functions: one for the captions, one for the rows.
    const FunctionRowsProvider provider(
        [] {
            return QStringList { QStringLiteral("Seq"), QStringLiteral("pH") };
        },
        [] {
            return QList<QStringList> { { QStringLiteral("1"), QStringLiteral("5,60") },
                { QStringLiteral("2"), QStringLiteral("Ação") } };
        });
    const QString path = folder.filePath(QStringLiteral("rows.csv"));
    CsvDevice::write(provider, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The captions line comes first, lines end in CRLF, "5,60" is quoted for its comma, and the
    // text is UTF-8 with no leading byte-order mark.
    EXPECT_EQ(file.readAll(), QStringLiteral("Seq,pH\r\n1,\"5,60\"\r\n2,Ação\r\n").toUtf8());

    // The write into a folder that does not exist throws ReportError.
    EXPECT_THROW(CsvDevice::write(provider, folder.filePath(QStringLiteral("missing/rows.csv"))), ReportError);
}

} // namespace
