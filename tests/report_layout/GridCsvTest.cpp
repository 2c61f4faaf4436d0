// The CSV writer: RFC 4180 quoting, CRLF records, UTF-8 without a BOM, and the
// file written whole or not at all.
#include "report/GridCsv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A field is quoted only when it holds a comma, a double quote, LF or CR, and inner quotes are
// doubled. Blanks and semicolons are left bare.
TEST(GridCsv, QuotesOnlyFieldsThatNeedIt)
{
    struct Case
    {
        const char *why;
        QString value;
        QString field;
    } const cases[] = {
        { "plain text", "UE, MI", "\"UE, MI\"" },
        { "number with decimal comma", "1.234,500", "\"1.234,500\"" },
        { "no separator", "Hematoma", "Hematoma" },
        { "empty", "", "" },
        { "quote doubled", "a\"b", "\"a\"\"b\"" },
        { "line feed", "a\nb", "\"a\nb\"" },
        { "carriage return", "a\rb", "\"a\rb\"" },
        { "blanks kept as they are", "  x ", "  x " },
        { "semicolon is no separator here", "a;b", "a;b" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(report::csvField(c.value), c.field) << c.why;
}

TEST(GridCsv, HeaderThenRowsWithCrLfInUtf8)
{
    const QByteArray csv = report::gridCsv({ QStringLiteral("Lote"), QStringLiteral("Habilitação") },
        { { QStringLiteral("1"), QStringLiteral("UE") }, { QStringLiteral("2"), QStringLiteral("Fêmea, \"A\"") } });
    // The second row's field `Fêmea, "A"` is quoted because of its comma, and each of its quotes
    // is doubled.
    EXPECT_EQ(csv, QStringLiteral("Lote,Habilitação\r\n1,UE\r\n2,\"Fêmea, \"\"A\"\"\"\r\n").toUtf8());
    // The check fails if the output starts with the UTF-8 byte order mark.
    EXPECT_FALSE(csv.startsWith("\xEF\xBB\xBF"));
}

TEST(GridCsv, HeaderAloneWhenThereAreNoRows)
{
    EXPECT_EQ(report::gridCsv({ QStringLiteral("A"), QStringLiteral("B") }, {}), QByteArray("A,B\r\n"));
}

TEST(GridCsv, WritesTheFileAndRefusesAnUnwritablePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.csv"));
    report::writeGridCsv(path, { QStringLiteral("Peso Banda") }, { { QStringLiteral("130,500") } });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly what gridCsv gives for the same header and rows. The value 130,500 is
    // quoted because of its comma.
    EXPECT_EQ(file.readAll(), QByteArray("Peso Banda\r\n\"130,500\"\r\n"));

    // The parent folders do not exist, so the write must fail.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/grid.csv"));
    try {
        report::writeGridCsv(missing, { QStringLiteral("A") }, {});
        FAIL() << "an unwritable path was accepted";
    } catch (const std::runtime_error &e) {
        // The runtime_error message must name the path.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(missing));
    }
    // A failed write leaves no file behind.
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
