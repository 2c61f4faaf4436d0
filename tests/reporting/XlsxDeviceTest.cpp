// The spreadsheet writer: cells keep their type, format and look when read
// back from the file; the header row is bold, frozen and filtered; widths fit
// the texts; a model beyond the spreadsheet's limits and a target that cannot
// be written are errors naming the file and the reason, leaving no file.
#include "platform/reporting/DisplayFormat.h"
#include "tests/support/DiskFullAfter.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/XlsxDevice.h"

#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace platform::reporting;

namespace xlsxdevicetest {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

CellStyle numberFormat(const char *format)
{
    CellStyle style;
    style.numberFormat = QLatin1String(format);
    return style;
}

// Two sheets: weighings under a header row, with a marked line, and a sheet
// of loose rows with a bold heading.
Workbook sample()
{
    CellStyle marked;
    marked.fill = QColor(255, 0, 0);
    marked.textColor = Qt::white;
    CellStyle bold;
    bold.bold = true;

    Sheet weighings;
    weighings.name = QStringLiteral("Pesagens");
    weighings.captions = QStringList { QStringLiteral("Lote"), QStringLiteral("Brinco"), QStringLiteral("Peso"),
        QStringLiteral("Situação") };
    weighings.rows = {
        { SheetCell::fromNumber(1), SheetCell::fromText(QStringLiteral("000123")),
            SheetCell::fromNumber(1234.5, numberFormat("#,##0.000")), SheetCell::fromText(QStringLiteral("UE, MI")) },
        { SheetCell::fromNumber(12), SheetCell::fromText(QStringLiteral("105500000000001")),
            SheetCell::fromNumber(-0.25, numberFormat("#,##0.000")),
            SheetCell::fromText(QStringLiteral("Fêmea & <filhote> \"A\""), marked) },
        // A marked cell without a value keeps its look; empty texts are empty cells.
        { SheetCell::fromNumber(3), SheetCell::fromText(QString()), SheetCell::blank(), SheetCell::blank(marked) },
    };

    Sheet totals;
    totals.name = QStringLiteral("Totais");
    totals.rows = {
        { SheetCell::fromText(QStringLiteral("Total de Meias Carcaças"), bold) },
        { SheetCell::fromText(QStringLiteral("UE")), SheetCell::fromNumber(4) },
        {},
        { SheetCell::fromText(QStringLiteral("Total"), bold), SheetCell::blank(), SheetCell::fromNumber(6) },
    };
    totals.columnWidths = { 30 };

    Workbook book;
    book.sheets = { weighings, totals };
    book.title = QStringLiteral("Mapa — linha 1");
    book.author = QStringLiteral("OPERADOR");
    book.created = QDateTime(QDate(2024, 3, 6), QTime(8, 15));
    return book;
}

TEST(XlsxDevice, CellsKeepTheirTypeFormatAndLook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pesagens.xlsx"));
    XlsxDevice::write(sample(), path);
    const xlsxtest::Workbook book = xlsxtest::Workbook::load(path);
    EXPECT_EQ(book.malformedParts(), QStringList());
    ASSERT_EQ(book.sheets.size(), 2);
    const xlsxtest::Worksheet &sheet = book.sheets.at(0);
    EXPECT_EQ(sheet.name, QStringLiteral("Pesagens"));

    // The header row: the captions as bold texts, kept in view, filtered.
    EXPECT_EQ(sheet.rowValues(0), sample().sheets.at(0).captions);
    for (int c = 0; c < 4; ++c) {
        ASSERT_NE(sheet.cell(0, c), nullptr);
        EXPECT_TRUE(sheet.cell(0, c)->isText()) << c;
        EXPECT_TRUE(sheet.cell(0, c)->style.bold) << c;
    }
    EXPECT_EQ(sheet.frozenRows, 1);
    EXPECT_EQ(sheet.frozenColumns, 0);
    EXPECT_EQ(sheet.autoFilter, QStringLiteral("A1:D4"));

    struct Expected
    {
        int row, column;
        const char *type; // "n" number, "s" shared string, "" styled and empty
        const char *value;
        const char *format;
        const char *fill;
        const char *text;
    } const cells[] = {
        { 1, 0, "n", "1", "General", "", "" },
        { 1, 1, "s", "000123", "General", "", "" }, // the zeros stay: it is text
        { 1, 2, "n", "1234.5", "#,##0.000", "", "" },
        { 1, 3, "s", "UE, MI", "General", "", "" },
        { 2, 1, "s", "105500000000001", "General", "", "" },
        { 2, 2, "n", "-0.25", "#,##0.000", "", "" },
        { 2, 3, "s", "Fêmea & <filhote> \"A\"", "General", "FFFF0000", "FFFFFFFF" },
        { 3, 3, "", "", "General", "FFFF0000", "FFFFFFFF" },
    };
    for (const Expected &e : cells) {
        const xlsxtest::Cell *cell = sheet.cell(e.row, e.column);
        ASSERT_NE(cell, nullptr) << e.row << "," << e.column;
        EXPECT_EQ(cell->type, QLatin1String(e.type)) << e.row << "," << e.column;
        if (cell->isNumber())
            EXPECT_EQ(cell->number(), QByteArray(e.value).toDouble()) << e.row << "," << e.column;
        else
            EXPECT_EQ(cell->value, QString::fromUtf8(e.value)) << e.row << "," << e.column;
        EXPECT_EQ(cell->style.numberFormat, QLatin1String(e.format)) << e.row << "," << e.column;
        EXPECT_EQ(cell->style.fill, QLatin1String(e.fill)) << e.row << "," << e.column;
        EXPECT_EQ(cell->style.textColor, QLatin1String(e.text)) << e.row << "," << e.column;
        EXPECT_FALSE(cell->style.bold) << e.row << "," << e.column;
    }
    EXPECT_EQ(sheet.cell(3, 1), nullptr) << "an empty text is no string";
    EXPECT_EQ(sheet.cell(3, 2), nullptr) << "a blank without a look is not written";

    // A sheet without captions: no frozen row, no filter, its rows from the top.
    const xlsxtest::Worksheet &totals = book.sheets.at(1);
    EXPECT_EQ(totals.name, QStringLiteral("Totais"));
    EXPECT_EQ(totals.frozenRows, 0);
    EXPECT_TRUE(totals.autoFilter.isEmpty());
    EXPECT_EQ(totals.rowValues(0), QStringList { QStringLiteral("Total de Meias Carcaças") });
    EXPECT_TRUE(totals.cell(0, 0)->style.bold);
    EXPECT_EQ(totals.rowValues(1), (QStringList { QStringLiteral("UE"), QStringLiteral("4") }));
    EXPECT_TRUE(totals.cell(1, 1)->isNumber());
    EXPECT_EQ(totals.rowValues(2), QStringList());
    EXPECT_EQ(totals.rowValues(3), (QStringList { QStringLiteral("Total"), QString(), QStringLiteral("6") }));
    // A given width is kept (the file adds the cell's margins, under a character).
    EXPECT_GE(totals.columnWidths.value(0), 30);
    EXPECT_LT(totals.columnWidths.value(0), 31);

    EXPECT_EQ(book.properties.value(QStringLiteral("dc:title")), QStringLiteral("Mapa — linha 1"));
    EXPECT_EQ(book.properties.value(QStringLiteral("dc:creator")), QStringLiteral("OPERADOR"));
}

TEST(XlsxDevice, ColumnsFitTheirLongestShownText)
{
    Sheet sheet;
    sheet.captions = QStringList { QStringLiteral("Peso"), QStringLiteral("Obs") };
    sheet.rows = {
        { SheetCell::fromNumber(1234567.5, numberFormat("#,##0.000")), SheetCell::fromText(QStringLiteral("ab\ncdef")),
            SheetCell::blank(), SheetCell::fromText(QString(200, QLatin1Char('x'))) },
        { SheetCell::fromNumber(2.5), SheetCell::fromText(QStringLiteral("Hematoma"), CellStyle { {}, true, {}, {} }) },
    };
    const QList<double> widths = XlsxDevice::fittedWidths(sheet);
    ASSERT_EQ(widths.size(), 4);
    // "1.234.567,500" is 13 characters; the bold caption with its filter
    // button is narrower. Two characters of room around the text.
    EXPECT_DOUBLE_EQ(widths.at(0), 13 + 2);
    // The bold "Hematoma" is wider than the longest line of "ab\ncdef".
    EXPECT_DOUBLE_EQ(widths.at(1), 8 * 1.1 + 2);
    EXPECT_DOUBLE_EQ(widths.at(2), 4) << "an empty column keeps a minimum";
    EXPECT_DOUBLE_EQ(widths.at(3), 80) << "a long text does not make a column wider than a screen";

    // In the file, the widths are those.
    QTemporaryDir dir;
    sheet.name = QStringLiteral("Larguras");
    Workbook book;
    book.sheets = { sheet };
    XlsxDevice::write(book, dir.filePath(QStringLiteral("larguras.xlsx")));
    const xlsxtest::Workbook read = xlsxtest::Workbook::load(dir.filePath(QStringLiteral("larguras.xlsx")));
    for (int c = 0; c < 4; ++c) {
        // The file holds the width rounded to whole pixels, plus the cell's margins.
        const double stored = read.sheets.at(0).columnWidths.value(c);
        EXPECT_GE(stored, widths.at(c)) << c;
        EXPECT_LT(stored, widths.at(c) + 1) << c;
    }
}

// Models a spreadsheet program would refuse: the error says which and why,
// and the file that was there stays as it was.
TEST(XlsxDevice, ModelsBeyondTheLimitsAreRefusedAndKeepThePreviousFile)
{
    const auto named = [](std::initializer_list<const char *> names) {
        Workbook book;
        for (const char *name : names) {
            Sheet sheet;
            sheet.name = QString::fromUtf8(name);
            sheet.rows = { { SheetCell::fromNumber(1) } };
            book.sheets << sheet;
        }
        return book;
    };
    Workbook longText = named({ "Textos" });
    longText.sheets[0].rows = { { SheetCell::fromText(QStringLiteral("ok")) },
        { SheetCell::blank(), SheetCell::fromText(QString(32768, QLatin1Char('a'))) } };

    struct Case
    {
        const char *why;
        Workbook book;
        const char *reason;
    } const cases[] = {
        { "32 characters", named({ "Meias Carcaças do dia 05-03-2024" }), "passa de 31 caracteres" },
        { "forbidden character", named({ "Totais [dia]" }), "caractere proibido" },
        { "leading apostrophe", named({ "'Totais" }), "apóstrofo" },
        { "the same name twice, in other case", named({ "Totais", "TOTAIS" }), "mais de uma aba com o nome \"TOTAIS\"" },
        { "no name", named({ "" }), "sem nome" },
        { "a text beyond 32767 characters", longText, "célula B2 da aba \"Textos\" passa de 32.767" },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mapa.xlsx"));
    {
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("the previous workbook");
    }
    for (const Case &c : cases) {
        try {
            XlsxDevice::write(c.book, path);
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(path)) << c.why << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << c.why << ": " << e.message().toStdString();
        }
        EXPECT_EQ(fileBytes(path), QByteArray("the previous workbook")) << c.why;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("mapa.xlsx") })
            << c.why << ": nothing left beside it";
    }
}

// Targets that cannot take the file: the message names it and says why, and
// nothing is left behind.
TEST(XlsxDevice, TargetsThatCannotBeWrittenLeaveNothing)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *why;
        QString path;
        const char *reason;
    } const cases[] = {
        { "a folder that does not exist", dir.filePath(QStringLiteral("nao/existe/mapa.xlsx")), "não existe" },
        { "a folder as the target", dir.path(), "é uma pasta" },
        { "a device that is always full", QStringLiteral("/dev/full"), "/dev/full" },
    };
    for (const Case &c : cases) {
        try {
            XlsxDevice::write(sample(), c.path);
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo")))
                << c.why << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.path))) << c.why;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << c.why << ": " << e.message().toStdString();
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The disk fills up while the workbook is being put together or copied in:
// the previous file stays whole and no temporary file is left beside it.
TEST(XlsxDevice, AFullDiskKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mapa.xlsx"));
    XlsxDevice::write(sample(), path);
    const QByteArray previous = fileBytes(path);
    ASSERT_GT(previous.size(), 2000);

    Workbook bigger = sample();
    for (int i = 0; i < 200; ++i)
        bigger.sheets[0].rows << SheetRow { SheetCell::fromNumber(i), SheetCell::fromText(QStringLiteral("BR%1").arg(i)) };
    for (const rlim_t limit : { rlim_t(512), rlim_t(previous.size()) }) {
        try {
            testsupport::DiskFullAfter full(limit);
            XlsxDevice::write(bigger, path);
            ADD_FAILURE() << "written past a full disk at " << limit;
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            // The system's reason, as it words it.
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.message().toStdString();
        }
        EXPECT_EQ(fileBytes(path), previous) << limit;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("mapa.xlsx") })
            << limit;
    }
}

} // namespace xlsxdevicetest
