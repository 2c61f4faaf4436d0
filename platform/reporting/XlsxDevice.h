// Spreadsheet output of a report: a workbook model (sheets of typed cells with
// their looks) that a report fills with what it prints, and the writer that
// turns it into an Office Open XML workbook (.xlsx) through libxlsxwriter.
// Numbers stay numbers and texts stay texts, so a spreadsheet program reads
// them whatever its language's decimal and list separators are.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::reporting {

// How a cell looks. Invalid colours keep the spreadsheet's defaults.
struct CellStyle
{
    // A number format in the spreadsheet's own notation, whatever the user's
    // language: "#,##0.000" shows 1234.5 as 1,234.500 in English and
    // 1.234,500 in Brazilian Portuguese. Empty: General.
    QString numberFormat;
    bool bold = false;
    QColor fill; // solid background
    QColor textColor;

    bool operator==(const CellStyle &other) const
    {
        return numberFormat == other.numberFormat && bold == other.bold && fill == other.fill
            && textColor == other.textColor;
    }
};

struct SheetCell
{
    enum class Type { Blank, Number, Text };
    Type type = Type::Blank;
    double number = 0;
    QString text; // up to 32767 characters
    CellStyle style;

    static SheetCell blank(const CellStyle &style = {});
    static SheetCell fromNumber(double value, const CellStyle &style = {});
    static SheetCell fromText(const QString &text, const CellStyle &style = {});
};

using SheetRow = QList<SheetCell>;

// A native chart of the spreadsheet program drawn from columns of its sheet's
// rows, so it follows the table when the user edits it. Rows and columns are
// 0-based indexes into Sheet::rows (the header row of captions not counted).
// A chart reaching past the sheet's rows or columns fails the writing
// (ReportError naming the chart and the sheet); one without rows is left out.
struct SheetChart
{
    enum class Type { Columns, StackedColumns, Bars, Line };
    Type type = Type::Columns;
    QString title;
    int firstRow = 0; // of the data, inclusive
    int lastRow = -1; // inclusive; below firstRow: no data
    int categoryColumn = 0;
    QList<int> valueColumns; // one series each, named by the column's caption
    QList<QColor> colors; // per series; invalid or missing: the program's own
    QString categoryAxisTitle;
    QString valueAxisTitle;
    // Where the chart's top-left corner sits (0-based row and column of the
    // sheet, the header row counted) and its size in pixels.
    int anchorRow = 0;
    int anchorColumn = 0;
    int width = 640;
    int height = 320;
};

struct Sheet
{
    // 1 to 31 characters, none of []:*?/\, not starting or ending with an
    // apostrophe, unique in the workbook.
    QString name;
    // The captions of a header row above `rows`: bold, kept in view while
    // the rows scroll, with an auto-filter over the columns and rows. None:
    // the sheet is `rows` alone.
    QStringList captions;
    QList<SheetRow> rows;
    // In characters of the spreadsheet's default font. A column without a
    // width here, or with 0, is as wide as its longest text (fittedWidths).
    QList<double> columnWidths;
    QList<SheetChart> charts;
};

struct Workbook
{
    QList<Sheet> sheets;
    // Document properties shown by spreadsheet programs.
    QString title;
    QString author;
    QDateTime created; // invalid: the time of writing
};

// What a report offers as a spreadsheet; the report asks for it after a whole
// production, so the parts that a production fills (summaries) are there.
class WorkbookProvider
{
public:
    virtual ~WorkbookProvider() = default;
    virtual Workbook workbook() const = 0;
};

class FunctionWorkbookProvider : public WorkbookProvider
{
public:
    explicit FunctionWorkbookProvider(std::function<Workbook()> workbook)
        : m_workbook(std::move(workbook))
    { }
    Workbook workbook() const override { return m_workbook ? m_workbook() : Workbook(); }

private:
    std::function<Workbook()> m_workbook;
};

namespace XlsxDevice {
    // Widths, in characters, that show every cell of each column whole:
    // texts as they are, numbers as their format shows them, captions with
    // room for the filter button. Between 4 and 80.
    QList<double> fittedWidths(const Sheet &sheet);

    // Writes the workbook to `path`, replaced only when the whole file is
    // written (OutputFile). Throws ReportError naming the file and the reason:
    // a folder that does not exist, a full disk, a bad sheet name, a text or
    // a sheet beyond the spreadsheet's limits.
    void write(const Workbook &workbook, const QString &path);
} // namespace XlsxDevice

} // namespace platform::reporting
