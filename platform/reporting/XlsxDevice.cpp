// The .xlsx writer of the workbook model, on libxlsxwriter. The library writes
// a file by name (a zip whose parts it may seek back into), so it writes into a
// private temporary folder and the finished bytes go through OutputFile: the
// target is replaced only by a whole workbook, and a device or a pipe as the
// target gets the bytes in order.
#include "platform/reporting/XlsxDevice.h"

#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/ReportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace platform::reporting {

// Only the style is set; the type and the values keep SheetCell's defaults.
SheetCell SheetCell::blank(const CellStyle &style)
{
    SheetCell cell;
    cell.style = style;
    return cell;
}

// write() stores this with worksheet_write_number and the style's format, so numberFormat decides
// how the number shows.
SheetCell SheetCell::fromNumber(double value, const CellStyle &style)
{
    SheetCell cell;
    cell.type = Type::Number;
    cell.number = value;
    cell.style = style;
    return cell;
}

// write() turns an empty text into a blank cell and fails on texts over kMaxText characters.
SheetCell SheetCell::fromText(const QString &text, const CellStyle &style)
{
    SheetCell cell;
    cell.type = Type::Text;
    cell.text = text;
    cell.style = style;
    return cell;
}

namespace XlsxDevice {

namespace {

    // Fitted widths are counted in characters and kept between kMinWidth and kMaxWidth.
    constexpr double kMinWidth = 4;
    constexpr double kMaxWidth = 80;
    constexpr double kPadding = 2; // characters around the text, as the program's own fitting leaves
    constexpr double kFilterButton = 3; // the drop-down of an auto-filtered caption
    // Bold text is counted 10% wider: 10 bold characters measure 11.
    constexpr double kBoldWidening = 1.1;
    constexpr int kMaxText = 32767; // characters of one cell

    // The text a cell shows, for measuring: numbers as their format prints
    // them (the report engine reads the same notation).
    QString shownText(const SheetCell &cell)
    {
        // Built once on first use and shared by every later call. Numbers with no numberFormat go
        // through formatPlain, all others through formatFloat with the cell's format.
        static const DisplayLocale locale = DisplayLocale::brazilian();
        switch (cell.type) {
        case SheetCell::Type::Number:
            return cell.style.numberFormat.isEmpty() ? formatPlain(cell.number, locale)
                                                     : formatFloat(cell.style.numberFormat, cell.number, locale);
        case SheetCell::Type::Text:
            return cell.text;
        // A blank cell measures as an empty text, so it never widens a column.
        case SheetCell::Type::Blank:
            break;
        }
        return {};
    }

    double textWidth(const QString &text, bool bold)
    {
        // The longest line of a text that holds line breaks.
        qsizetype longest = 0;
        // Only '\n' splits lines; a '\r' counts as one more character.
        for (const QString &line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, qsizetype(line.size()));
        // "Total\nGeral" measures 5, or 5.5 when bold.
        return double(longest) * (bold ? kBoldWidening : 1.0);
    }

    lxw_color_t color(const QColor &c)
    {
        // Packs the 8-bit channels as 0xRRGGBB and drops alpha: QColor(255, 128, 0) gives
        // 0xFF8000.
        const lxw_color_t rgb = (lxw_color_t(c.red()) << 16) | (lxw_color_t(c.green()) << 8) | lxw_color_t(c.blue());
        // The library takes 0 for "no colour": black has its own value.
        return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
    }

    QString cellName(int row, int column)
    {
        // The buffer is sized by the library's longest cell name. lxw_rowcol_to_cell fills in the
        // A1-style name, so row 0, column 27 gives "AB1".
        char name[LXW_MAX_CELL_NAME_LENGTH] = {};
        lxw_rowcol_to_cell(name, lxw_row_t(row), lxw_col_t(column));
        return QString::fromLatin1(name);
    }

    // The library's failures in the user's words; `system` is the system's
    // reason of a failed file operation, when there is one.
    QString reason(lxw_error error, const QString &sheet, const QString &system = {})
    {
        // The system reason is appended only to the file, temporary-file and zip failures;
        // sheet-name failures quote the sheet instead.
        const QString because = system.isEmpty() ? QString() : QStringLiteral(": ") + system;
        switch (error) {
        case LXW_NO_ERROR:
            return {};
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("memória insuficiente para montar a planilha");
        case LXW_ERROR_CREATING_XLSX_FILE:
            return QStringLiteral("não foi possível criar o arquivo da planilha") + because;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return QStringLiteral("falha nos arquivos temporários da planilha") + because;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return QStringLiteral("falha ao compactar a planilha") + because;
        case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
            return QStringLiteral("o nome da aba \"%1\" passa de 31 caracteres").arg(sheet);
        case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
            return QStringLiteral("o nome da aba \"%1\" tem um caractere proibido ([ ] : * ? / \\)").arg(sheet);
        case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
            return QStringLiteral("o nome da aba \"%1\" começa ou termina com apóstrofo").arg(sheet);
        case LXW_ERROR_SHEETNAME_ALREADY_USED:
            return QStringLiteral("há mais de uma aba com o nome \"%1\"").arg(sheet);
        default:
            break;
        }
        // Any other code is reported with its number and the library's own lxw_strerror text.
        return QStringLiteral("erro %1 da biblioteca de planilhas (%2)")
            .arg(int(error))
            .arg(QString::fromUtf8(lxw_strerror(error)));
    }

    // This deleter frees a workbook that never reached close(), for example after a failure, when
    // the Writer goes away.
    struct WorkbookFree
    {
        void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
    };

    // One libxlsxwriter workbook being filled; its formats are made once per
    // distinct look.
    class Writer
    {
    public:
        Writer(const QString &file, const QString &tmpdir, const OutputFile &target)
            : m_target(target)
            , m_tmpdir(QFile::encodeName(tmpdir))
        {
            // options.tmpdir points into m_tmpdir, which lives as long as the Writer.
            lxw_workbook_options options {};
            options.tmpdir = m_tmpdir.data();
            m_workbook.reset(workbook_new_opt(QFile::encodeName(file).constData(), &options));
            // A null workbook is reported as a memory failure, and the steps after it use
            // m_workbook with no further null check.
            if (!m_workbook)
                m_target.fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED, {}));
        }

        void properties(const Workbook &model)
        {
            // The UTF-8 copies stay alive across workbook_set_properties, which reads through
            // these pointers. Empty texts are passed as null, and an invalid created date is
            // passed as 0.
            const QByteArray title = model.title.toUtf8();
            const QByteArray author = model.author.toUtf8();
            lxw_doc_properties properties {};
            properties.title = title.isEmpty() ? nullptr : const_cast<char *>(title.constData());
            properties.author = author.isEmpty() ? nullptr : const_cast<char *>(author.constData());
            properties.created = model.created.isValid() ? time_t(model.created.toSecsSinceEpoch()) : 0;
            check(workbook_set_properties(m_workbook.get(), &properties), {});
        }

        void sheet(const Sheet &model)
        {
            // An empty name is refused before the library's own name check. A name the library
            // rejects fails through check(), with reason() quoting it.
            if (model.name.isEmpty())
                m_target.fail(QStringLiteral("uma aba da planilha está sem nome"));
            const QByteArray name = model.name.toUtf8();
            check(workbook_validate_sheet_name(m_workbook.get(), name.constData()), model.name);
            // Spreadsheet programs take "Totais" and "TOTAIS" for one sheet.
            for (const QString &taken : std::as_const(m_names)) {
                // Each new name is compared, ignoring case, with every name accepted earlier in
                // this workbook, and the first clash fails with the duplicate-name text.
                if (taken.compare(model.name, Qt::CaseInsensitive) == 0)
                    m_target.fail(reason(LXW_ERROR_SHEETNAME_ALREADY_USED, model.name));
            }
            // The name is recorded before the sheet is added, so every later sheet is checked
            // against it.
            m_names << model.name;
            lxw_worksheet *sheet = workbook_add_worksheet(m_workbook.get(), name.constData());
            if (!sheet)
                m_target.fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED, model.name));

            // With captions, row 0 holds them and data row r goes to sheet row r + 1.
            const int header = model.captions.isEmpty() ? 0 : 1;
            // The captions and the longest row set the column count: 3 captions and a row of 5
            // cells give 5 columns.
            int columns = int(model.captions.size());
            for (const SheetRow &row : model.rows)
                columns = std::max(columns, int(row.size()));
            // The caption row counts toward the library's row limit, so with captions one data row
            // fewer fits.
            if (model.rows.size() + header > LXW_ROW_MAX)
                m_target.fail(QStringLiteral("a aba \"%1\" passa de 1.048.576 linhas").arg(model.name));
            if (columns > LXW_COL_MAX)
                m_target.fail(QStringLiteral("a aba \"%1\" passa de 16.384 colunas").arg(model.name));

            const QList<double> fitted = fittedWidths(model);
            for (int c = 0; c < columns; ++c) {
                const double given = c < model.columnWidths.size() ? model.columnWidths.at(c) : 0;
                // Every column up to the count is set. A width given in columnWidths above 0 wins;
                // a zero, a negative or a missing width means the fitted one.
                check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), given > 0 ? given : fitted.value(c), nullptr),
                    model.name);
            }

            if (header) {
                CellStyle bold;
                bold.bold = true;
                // Captions are written as bold text cells, so an empty caption becomes a bold
                // blank cell.
                for (int c = 0; c < model.captions.size(); ++c)
                    write(sheet, model.name, 0, c, SheetCell::fromText(model.captions.at(c), bold));
            }
            for (int r = 0; r < model.rows.size(); ++r) {
                const SheetRow &row = model.rows.at(r);
                // Each row writes only its own cells, so a short row leaves the rest of its sheet
                // row empty.
                for (int c = 0; c < row.size(); ++c)
                    write(sheet, model.name, r + header, c, row.at(c));
            }
            if (header) {
                // Freezes the caption row so it stays in view while the rows scroll.
                worksheet_freeze_panes(sheet, 1, 0);
                // The filter runs from the caption row down to sheet row rows.size(), which is the
                // last data row: 10 data rows cover rows 0..10, across every column.
                check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(model.rows.size()), lxw_col_t(std::max(columns, 1) - 1)),
                    model.name);
            }
            // Charts come after all cells, each one checked against the column count computed
            // above.
            for (int k = 0; k < model.charts.size(); ++k)
                chart(sheet, model, k, columns);
        }

        // Writes the file and releases the workbook, whatever the outcome.
        void close()
        {
            // errno is cleared first so that a value left by earlier calls is not taken as the
            // reason for this close.
            errno = 0;
            // release() hands the workbook to workbook_close, which frees it, so the deleter does
            // not free it a second time.
            const lxw_error error = workbook_close(m_workbook.release());
            const int system = errno;
            if (error != LXW_NO_ERROR)
                m_target.fail(reason(error, {}, system ? QString::fromLocal8Bit(std::strerror(system)) : QString()));
        }

    private:
        // A native chart over columns of the sheet's rows. Ranges out of the
        // sheet are the caller's fault and fail the whole workbook, naming
        // the chart; a chart without rows (lastRow below firstRow) is left out,
        // as the program would draw an empty frame.
        void chart(lxw_worksheet *sheet, const Sheet &model, int index, int columns)
        {
            const SheetChart &spec = model.charts.at(index);
            // An untitled chart is named by its 1-based position (the third chart is 3); a titled
            // one by its title in quotes.
            const QString which = spec.title.isEmpty() ? QStringLiteral("%1").arg(index + 1)
                                                       : QStringLiteral("\"%1\"").arg(spec.title);
            const auto bad = [&](const QString &why) {
                m_target.fail(QStringLiteral("o gráfico %1 da aba \"%2\" %3").arg(which, model.name, why));
            };
            const int rows = int(model.rows.size());
            // Rows here count data rows only. A firstRow below 0 fails; a lastRow below firstRow
            // skips the chart before any of the later checks; lastRow must be below the row count.
            if (spec.firstRow < 0)
                bad(QStringLiteral("começa antes da primeira linha de dados (linha %1)").arg(spec.firstRow));
            if (spec.lastRow < spec.firstRow)
                return;
            if (spec.lastRow >= rows)
                bad(QStringLiteral("vai até a linha de dados %1, mas a aba tem %2").arg(spec.lastRow + 1).arg(rows));
            // Category and value columns must lie in 0..columns-1, the width computed in sheet().
            const auto checkColumn = [&](int column) {
                if (column < 0 || column >= columns)
                    bad(QStringLiteral("usa a coluna %1, mas a aba tem %2").arg(column + 1).arg(columns));
            };
            checkColumn(spec.categoryColumn);
            if (spec.valueColumns.isEmpty())
                bad(QStringLiteral("não tem nenhuma coluna de valores"));
            for (const int column : spec.valueColumns)
                checkColumn(column);
            // The anchor is a sheet cell, so it is checked against the library's limits, not
            // against the data.
            if (spec.anchorRow < 0 || spec.anchorColumn < 0 || spec.anchorRow >= LXW_ROW_MAX
                || spec.anchorColumn >= LXW_COL_MAX)
                bad(QStringLiteral("está fora da aba (linha %1, coluna %2)").arg(spec.anchorRow + 1).arg(spec.anchorColumn + 1));
            if (spec.width <= 0 || spec.height <= 0)
                bad(QStringLiteral("tem tamanho inválido (%1 x %2 pixels)").arg(spec.width).arg(spec.height));

            // A column chart to start with; each SheetChart type then picks its own library type.
            uint8_t type = LXW_CHART_COLUMN;
            switch (spec.type) {
            case SheetChart::Type::Columns:
                type = LXW_CHART_COLUMN;
                break;
            case SheetChart::Type::StackedColumns:
                type = LXW_CHART_COLUMN_STACKED;
                break;
            case SheetChart::Type::Bars:
                type = LXW_CHART_BAR;
                break;
            case SheetChart::Type::Line:
                type = LXW_CHART_LINE;
                break;
            }
            lxw_chart *chart = workbook_add_chart(m_workbook.get(), type);
            if (!chart)
                m_target.fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED, model.name));

            const QByteArray sheetName = model.name.toUtf8();
            const int header = model.captions.isEmpty() ? 0 : 1;
            // Data rows shift down by the header: with captions, data rows 0..4 become sheet rows
            // 1..5.
            const auto first = lxw_row_t(spec.firstRow + header);
            const auto last = lxw_row_t(spec.lastRow + header);
            for (int s = 0; s < spec.valueColumns.size(); ++s) {
                const int column = spec.valueColumns.at(s);
                // One series per value column, each with the category column as its labels.
                lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
                if (!series)
                    m_target.fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED, model.name));
                // The library quotes the sheet's name in the ranges it writes
                // ('Lote''s'!$A$2:$A$9).
                chart_series_set_categories(series, sheetName.constData(), first, lxw_col_t(spec.categoryColumn), last,
                    lxw_col_t(spec.categoryColumn));
                chart_series_set_values(series, sheetName.constData(), first, lxw_col_t(column), last, lxw_col_t(column));
                // A series takes its name from its column's caption cell in row 0, when the column
                // has a caption.
                if (header && column < model.captions.size())
                    chart_series_set_name_range(series, sheetName.constData(), 0, lxw_col_t(column));
                // Past the end of colors, value() gives an invalid colour, and then no colour is
                // set for the series.
                const QColor seriesColor = spec.colors.value(s);
                if (seriesColor.isValid()) {
                    // Line charts put the colour on the line and on square markers; every other
                    // type gets it as a solid fill.
                    if (spec.type == SheetChart::Type::Line) {
                        lxw_chart_line line {};
                        line.color = color(seriesColor);
                        chart_series_set_line(series, &line);
                        lxw_chart_fill marker {};
                        marker.color = color(seriesColor);
                        chart_series_set_marker_type(series, LXW_CHART_MARKER_SQUARE);
                        chart_series_set_marker_fill(series, &marker);
                        chart_series_set_marker_line(series, &line);
                    } else {
                        lxw_chart_fill fill {};
                        fill.color = color(seriesColor);
                        chart_series_set_fill(series, &fill);
                    }
                }
            }
            // Texts starting with '=' would be taken for cell references.
            const auto literal = [](const QString &text) {
                // Turns "=Total" into " =Total".
                return (text.startsWith(QLatin1Char('=')) ? QStringLiteral(" ") + text : text).toUtf8();
            };
            const QByteArray title = literal(spec.title);
            const QByteArray categoryTitle = literal(spec.categoryAxisTitle);
            const QByteArray valueTitle = literal(spec.valueAxisTitle);
            // A title is set only when it is not empty; the same goes for both axis titles below.
            if (!title.isEmpty())
                chart_title_set_name(chart, title.constData());
            // The library's x axis is the horizontal one: for bars, the values'.
            const bool bars = spec.type == SheetChart::Type::Bars;
            lxw_chart_axis *categoryAxis = bars ? chart->y_axis : chart->x_axis;
            lxw_chart_axis *valueAxis = bars ? chart->x_axis : chart->y_axis;
            if (!categoryTitle.isEmpty())
                chart_axis_set_name(categoryAxis, categoryTitle.constData());
            if (!valueTitle.isEmpty())
                chart_axis_set_name(valueAxis, valueTitle.constData());
            if (bars) {
                // The first row on top, as the rows read, with the values'
                // axis kept under the bars.
                chart_axis_set_reverse(categoryAxis);
                chart_axis_set_crossing_max(categoryAxis);
            }
            // A legend is shown only when there is more than one series.
            if (spec.valueColumns.size() > 1)
                chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
            else
                chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);

            lxw_chart_options options {};
            options.x_scale = spec.width / 480.0; // the library's default size: 480 x 288 pixels
            // A 960 x 576 chart is scaled by 2.0 both ways.
            options.y_scale = spec.height / 288.0;
            check(worksheet_insert_chart_opt(sheet, lxw_row_t(spec.anchorRow), lxw_col_t(spec.anchorColumn), chart, &options),
                model.name);
        }

        // Every library result goes through here. reason() turns the code into text, quoting sheet
        // where the text names one.
        void check(lxw_error error, const QString &sheet) const
        {
            if (error != LXW_NO_ERROR)
                m_target.fail(reason(error, sheet));
        }

        lxw_format *format(const CellStyle &style)
        {
            // The default style needs no format; null leaves the cell with the library's default
            // look.
            if (style == CellStyle())
                return nullptr;
            // A linear search by equality reuses the format made for an equal style, so each
            // distinct look is added to the workbook once.
            for (const auto &[known, made] : m_formats) {
                if (known == style)
                    return made;
            }
            lxw_format *made = workbook_add_format(m_workbook.get());
            if (!made)
                m_target.fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED, {}));
            // Only the parts of the style that differ from the default are set on the new format.
            if (!style.numberFormat.isEmpty())
                format_set_num_format(made, style.numberFormat.toUtf8().constData());
            if (style.bold)
                format_set_bold(made);
            if (style.fill.isValid()) {
                format_set_pattern(made, LXW_PATTERN_SOLID);
                format_set_bg_color(made, color(style.fill));
            }
            if (style.textColor.isValid())
                format_set_font_color(made, color(style.textColor));
            // Stored together with its style, for the search above.
            m_formats.emplace_back(style, made);
            return made;
        }

        void write(lxw_worksheet *sheet, const QString &sheetName, int row, int column, const SheetCell &cell)
        {
            lxw_format *look = format(cell.style);
            switch (cell.type) {
            // A blank cell, like an empty text below, is written only when it carries a style, as
            // a formatted blank; with the default style nothing is written.
            case SheetCell::Type::Blank:
                if (look)
                    check(worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(column), look), sheetName);
                return;
            case SheetCell::Type::Number:
                check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), cell.number, look), sheetName);
                return;
            case SheetCell::Type::Text:
                // The limit is counted in QString (UTF-16) units before anything is written, and
                // the message names the cell in A1 form.
                if (cell.text.size() > kMaxText)
                    m_target.fail(QStringLiteral("o texto da célula %1 da aba \"%2\" passa de 32.767 caracteres")
                                      .arg(cellName(row, column), sheetName));
                // An empty text is no string to a spreadsheet: the cell stays empty.
                if (cell.text.isEmpty()) {
                    if (look)
                        check(worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(column), look), sheetName);
                    return;
                }
                check(worksheet_write_string(
                          sheet, lxw_row_t(row), lxw_col_t(column), cell.text.toUtf8().constData(), look),
                    sheetName);
                return;
            }
        }

        // The OutputFile of write(), which outlives the Writer; every failure goes through its
        // fail().
        const OutputFile &m_target;
        QByteArray m_tmpdir;
        std::unique_ptr<lxw_workbook, WorkbookFree> m_workbook;
        // Pairs of a style and the library format made for it, searched by format().
        std::vector<std::pair<CellStyle, lxw_format *>> m_formats;
        // Sheet names accepted so far, for the case-insensitive duplicate check.
        QStringList m_names;
    };

} // namespace

// Each caption counts as bold plus kFilterButton, and each cell by its shown text and its own
// boldness. Every column takes its widest value, adds kPadding and is then clamped. The caption
// "Nome" gives 4 × 1.1 + 3 = 7.4; with a cell "Ana" (3) under it, the column ends at 9.4.
QList<double> fittedWidths(const Sheet &sheet)
{
    QList<double> widths;
    const auto widen = [&widths](int column, double characters) {
        // Grows the list up to column, so columns before it that have no text get a slot at 0.
        while (widths.size() <= column)
            widths << 0.0;
        widths[column] = std::max(widths.at(column), characters);
    };
    for (int c = 0; c < sheet.captions.size(); ++c)
        widen(c, textWidth(sheet.captions.at(c), true) + kFilterButton);
    for (const SheetRow &row : sheet.rows) {
        for (int c = 0; c < row.size(); ++c)
            widen(c, textWidth(shownText(row.at(c)), row.at(c).style.bold));
    }
    // A column with nothing shown starts at 0 and ends at kMinWidth, because 0 + 2 is clamped up
    // to 4.
    for (double &width : widths)
        width = std::clamp(width + kPadding, kMinWidth, kMaxWidth);
    return widths;
}

void write(const Workbook &workbook, const QString &path)
{
    // A missing folder or a target that cannot be created fails here, before
    // any work.
    OutputFile target(path);
    // The library's work files, in a staging folder of this process: gone
    // on a signal, cleared by a later run if the process dies.
    const StagingFolder work(QDir::tempPath(), path);
    // The library builds the whole zip under this fixed name inside the staging folder, never at
    // path itself.
    const QString built = work.filePath(QStringLiteral("planilha.xlsx"));
    {
        // The braces end the Writer before the built file is read.
        Writer writer(built, work.path(), target);
        writer.properties(workbook);
        for (const Sheet &sheet : workbook.sheets)
            writer.sheet(sheet);
        writer.close();
    }
    // The built file is read whole into memory before any of it reaches target.
    QFile file(built);
    if (!file.open(QIODevice::ReadOnly))
        target.fail(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        target.fail(file.errorString());
    target.writeAll(bytes);
    // commit() is the last step, reached only when every earlier step has passed.
    target.commit();
}

} // namespace XlsxDevice

} // namespace platform::reporting
