// The printed pH summary: layout in millimetres (A4 landscape), one body
// band per page whose charts and figures the band's handler fills from the
// page's row, and the tables of the exports.
#include "report/summary/SummaryReport.h"

#include "platform/reporting/Chart.h"
#include "platform/reporting/DataPipeline.h"
#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/Fonts.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/XlsxDevice.h"

#include <algorithm>
#include <cmath>

namespace report::summary {

namespace {

    using namespace platform::reporting;

    // Measures of the layout, mm.
    constexpr double kPrintableWidth = 284.30;
    // kPrintableWidth above is A4 landscape's 297 mm less the two 6.35 mm margins set in
    // buildPage. Down the page, 210 − 12.70 leaves 197.30 mm, and header, footer and body together
    // take 37.00 + 9.53 + 150.00 = 196.53 mm, so exactly one body band fits on each page.
    constexpr double kHeaderHeight = 37.00;
    constexpr double kFooterHeight = 9.53;
    constexpr double kBodyHeight = 150.00;
    // Width of each filter value in the header, and the width fittedList cuts a filter list down
    // to.
    constexpr double kFilterValueWidth = 110.00;

    // Six breakdowns at three per page make two breakdown pages in refillPages.
    constexpr int kGroupsPerPage = 3;
    constexpr int kTopRows = 10; // of each breakdown printed
    constexpr int kTopReasons = 20; // printed over the range
    constexpr int kDailyReasons = 6; // reasons with a colour of their own per day; the rest together
    // This many FigureRows are built once in buildBody; fillHead takes them in order through its
    // `used` counter and leaves the unused ones hidden.
    constexpr int kFigureLines = 30; // lines of the head page's lists, as many as its height holds
    constexpr double kLineHeight = 4.20;
    // A list line is placed only while its bottom stays at or above this, which is also the
    // histogram's height, so the lists never run below the chart.
    constexpr double kListBottom = 146.00; // of the head page's lists

    // Conforming and non-conforming colours are shared by the histogram, the breakdown bars and
    // the spreadsheet charts.
    const QColor kConforming(0x4e, 0x9a, 0x3f);
    const QColor kNonConforming(0xd6, 0x3a, 0x3a);
    const QColor kDayLine(0x1f, 0x4e, 0x79);
    const QColor kCentreLine(0x55, 0x55, 0x55);
    const QColor kLimitLine(0xc0, 0x00, 0x00);
    const QColor kReasonBar(0x2f, 0x6d, 0xa3);
    const QColor kRule(0x99, 0x99, 0x99);
    const QColor kHeadFill(238, 238, 238);
    const QColor kNoteText(0x44, 0x44, 0x44);
    // Told apart in print and by readers with the common colour blindness.
    const QColor kPalette[] = { QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f) };

    // Indexed by SummaryRequest::situacao; beforeReport sends any value other than 0 or 1 to the
    // last entry.
    const char *const kSituacoes[] = { "Conforme", "Não Conforme", "Todas" };
    const QString kTodas = QStringLiteral("<Todas>");
    const QString kTodos = QStringLiteral("<Todos>");

    // Every font in the layout is Arial; only the size, bold and italic vary.
    FontSpec arial(double points, bool bold = false, bool italic = false)
    {
        return FontSpec::arial(points, bold, italic);
    }

    // Built on the first call and reused by every formatter here, so all printed numbers share one
    // Brazilian locale.
    const DisplayLocale &brazilian()
    {
        static const DisplayLocale locale = DisplayLocale::brazilian();
        return locale;
    }

    // NaN, which the figures use for "no value", prints as a dash rather than as a number.
    QString number(double value, const char *format)
    {
        if (std::isnan(value))
            return QStringLiteral("–");
        return formatFloat(QLatin1String(format), value, brazilian());
    }

    // Whole counts with thousands grouping in the Brazilian locale.
    QString count(int64_t value)
    {
        return formatFloat(QStringLiteral("#,0"), double(value), brazilian());
    }

    // Turns a 0..1 share into a percent with one decimal, e.g. 0.1234 gives "12,3 %"; NaN prints a
    // dash.
    QString percent(double share)
    {
        if (std::isnan(share))
            return QStringLiteral("–");
        // A few halves of many are not none.
        if (share > 0 && share < 0.0005)
            return QStringLiteral("< 0,1 %");
        return formatFloat(QStringLiteral("0.0"), share * 100.0, brazilian()) + QStringLiteral(" %");
    }

    // Share to percent for charts and cells; NaN stays NaN so the point or cell is left blank.
    double percentValue(double share)
    {
        return std::isnan(share) ? share : share * 100.0;
    }

    // A list of the header cut to what fits beside its caption, saying how
    // many values it holds when cut.
    QString fittedList(const QStringList &values, const QString &none, const FontSpec &font, double width)
    {
        // An empty filter list prints `none`, such as "<Todas>".
        if (values.isEmpty())
            return none;
        const QString whole = values.join(QStringLiteral(", "));
        if (fonts::textWidth(font, whole) <= width)
            return whole;
        // The tail is measured with every trial prefix, so the cut text plus its count always
        // fits, e.g. forty lots become "1, 2, 3, … (40 valores)".
        const QString tail = QStringLiteral(", … (%1 valores)").arg(values.size());
        QString text;
        for (const QString &value : values) {
            const QString next = text.isEmpty() ? value : text + QStringLiteral(", ") + value;
            if (fonts::textWidth(font, next + tail) > width)
                break;
            text = next;
        }
        // If not even the first value fits beside the tail, only the ellipsis and the count are
        // printed.
        return (text.isEmpty() ? QStringLiteral("…") : text) + tail;
    }

    // Numeric filter lists become text so fittedList can join and measure them.
    template <class T> QStringList texts(const QList<T> &values)
    {
        QStringList out;
        for (const T &v : values)
            out << QString::number(v);
        return out;
    }

    // Fixed order: 0 lot, 1 chamber, 2 age, 3 sex, 4 finish, 5 destination; the same order as
    // kTitles in breakdownTitle. Any index outside 0..4 falls through to the destination
    // breakdown.
    const Breakdown &breakdown(const SummaryData &data, int index)
    {
        switch (index) {
        case 0:
            return data.byLot;
        case 1:
            return data.byChamber;
        case 2:
            return data.byAge;
        case 3:
            return data.bySex;
        case 4:
            return data.byFinish;
        default:
            break;
        }
        return data.byDestination;
    }
    constexpr int kBreakdowns = 6;

    // A breakdown's rows by the lower end of their interval, highest first:
    // the groups whose share is high for certain come first, so that 2 of 4
    // halves does not outrank 50 of 120. Ties keep the figures' order.
    QList<GroupShare> rankedRows(const Breakdown &b)
    {
        QList<GroupShare> ranked = b.rows;
        std::stable_sort(ranked.begin(), ranked.end(), [](const GroupShare &x, const GroupShare &y) {
            // A group with no halves has a NaN low end; counting it as −1 sorts it below every
            // group with halves. With the stated 95 % Wilson limits, 2 of 4 halves has a low end
            // near 15 % and 50 of 120 near 33 %, so the larger group ranks first.
            const double lx = std::isnan(x.nonConforming.low) ? -1 : x.nonConforming.low;
            const double ly = std::isnan(y.nonConforming.low) ? -1 : y.nonConforming.low;
            return lx > ly;
        });
        return ranked;
    }

    // The title of a breakdown when the figures came without one.
    QString breakdownTitle(const SummaryData &data, int index)
    {
        // Indexed directly by `index`, so callers must pass 0..5; every caller loops over
        // kBreakdowns.
        static const char *const kTitles[kBreakdowns]
            = { "Lote", "Câmara", "Classe de idade", "Sexo", "Acabamento", "Habilitação" };
        const QString title = breakdown(data, index).title;
        return title.isEmpty() ? QString::fromUtf8(kTitles[index]) : title;
    }

    // Makes a CSV file name from a sheet title. NFD splits each accented letter into its base
    // letter and a combining mark; the mark is not ASCII and is dropped. Spaces and hyphens become
    // hyphens and everything else goes, so "Câmara" gives "camara" and "Classe de idade" gives
    // "classe-de-idade".
    QString fileKey(const QString &title)
    {
        QString key = title.normalized(QString::NormalizationForm_D).toLower();
        QString out;
        for (const QChar c : key) {
            if (c.isLetterOrNumber() && c.unicode() < 128)
                out += c;
            else if (c.isSpace() || c == QLatin1Char('-'))
                out += QLatin1Char('-');
        }
        return out;
    }

    // Day labels of a long range: one in `step` days, so that they never overlap.
    QStringList dayLabels(const std::vector<DayPoint> &days)
    {
        // One label every ceil(n / 31) days keeps at most about 31 labels: 31 days gives step 1,
        // 32 days gives (32 + 30) / 31 = 2, and 90 days gives 3, for 30 labels. The days in
        // between get empty labels so the label list still has one entry per day.
        const int step = std::max<int>(1, int((days.size() + 30) / 31));
        QStringList labels;
        for (size_t i = 0; i < days.size(); ++i)
            labels << (i % size_t(step) == 0 ? days[i].day.toString(QStringLiteral("dd/MM")) : QString());
        return labels;
    }

    // A cell of a table: a number with the spreadsheet's format and its
    // printed text, or a text.
    struct Cell
    {
        // Set only by num; the workbook writes a number cell only when this is true.
        bool isNumber = false;
        double value = 0;
        QString text;
        QString sheetFormat;

        // A NaN value returns the default cell, which is neither a number nor a text; workbookOf
        // writes it as a blank cell and tables() as empty text. The printed text uses printFormat
        // and the spreadsheet uses sheetFormat.
        static Cell num(double v, const char *printFormat, const char *sheetFormat)
        {
            Cell c;
            if (std::isnan(v))
                return c; // blank
            c.isNumber = true;
            c.value = v;
            c.text = formatFloat(QLatin1String(printFormat), v, brazilian());
            c.sheetFormat = QLatin1String(sheetFormat);
            return c;
        }
        // Counts print without grouping in the text tables but take "#,##0" in the spreadsheet.
        static Cell integer(int64_t v) { return num(double(v), "0", "#,##0"); }
        // Stores the percent (0..100), not the share, so 0.123 becomes 12.3, matching the "(%)"
        // column captions.
        static Cell pct(double share) { return num(percentValue(share), "0.0", "0.0"); }
        static Cell ph(double v) { return num(v, "0.00", "0.00"); }
        static Cell str(const QString &t)
        {
            Cell c;
            c.text = t;
            return c;
        }
    };

    // One sheet of the workbook and one CSV file of tables(); the charts are used only by the
    // workbook.
    struct Table
    {
        QString sheetName;
        QString fileName;
        QStringList captions;
        QList<QList<Cell>> rows;
        QList<SheetChart> charts;
    };

} // namespace

// Both dates are printed and days are counted with both ends included: from the 1st to the 10th of
// a month, daysTo is 9, giving "(10 dias)". A one-day range prints a single date, and an invalid
// date gives empty text.
QString periodText(const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (!from.isValid() || !to.isValid())
        return QString();
    if (from == to)
        return from.toString(format);
    const qint64 days = from.daysTo(to) + 1;
    return QStringLiteral("%1 a %2 (%3 dias)").arg(from.toString(format), to.toString(format)).arg(days);
}

// E.g. 50 of 120 halves prints "50/120 · 41,7 %"; used as the value label of each breakdown bar.
QString shareText(const Proportion &p)
{
    return QStringLiteral("%1/%2 · %3").arg(count(p.count), count(p.total), percent(p.share));
}

// Owns the whole layout. The constructor builds every element once, and the before-print hooks
// then only fill, move and show them.
struct SummaryReport::Private
{
    // The pipeline's two columns name each page's part and its index within that part; refillPages
    // adds the rows.
    Private()
        : pages(QStringList { QStringLiteral("PARTE"), QStringLiteral("INDICE") })
    {
        buildPage();
        buildHeader();
        buildFooter();
        buildBody();
        buildEmpty();
    }

    // Replaced by SummaryReport::setData; read by every fill and table method when the report
    // prints or exports.
    SummaryData data;
    QImage logo;
    // One row per printed page. The detail band prints once per row, and beforeBody reads the row
    // to pick the page's content.
    MemoryPipeline pages;
    // Calls workbookOf when the preview exports, so the workbook reflects the data held at export
    // time rather than at construction.
    FunctionWorkbookProvider sheets { [this] { return workbookOf(); } };
    Report report;

    // Header elements made by buildHeader and given their captions by beforeReport on each print.
    Image *logoImage = nullptr;
    Label *lineText = nullptr;
    Label *periodLabel = nullptr;
    Label *situacaoText = nullptr;
    Label *destinosText = nullptr;
    Label *lotesText = nullptr;
    Label *camarasText = nullptr;
    Label *idadesText = nullptr;

    // The head page: figures at the left, the histogram at the right.
    std::vector<Element *> headElements;
    // One line of a head-page list: a shading band with caption, value and share labels, placed
    // vertically by fillHead.
    struct FigureRow
    {
        Label *caption = nullptr;
        Label *value = nullptr;
        Label *share = nullptr;
        Shape *band = nullptr;
    };
    // The lists flow down the page: their lines and titles are placed by
    // fillHead, so a list of few lines leaves no gap before the next.
    std::vector<FigureRow> lines;
    // A list's title with a thin rule below it; buildBody makes three, one per list on the head
    // page.
    struct Section
    {
        Label *title = nullptr;
        Line *rule = nullptr;
    };
    std::vector<Section> sections;
    Chart *histogram = nullptr;

    // The breakdown pages.
    std::vector<Element *> groupElements;
    // Three chart slots reused by both breakdown pages; fillGroups fills each slot from the page
    // index.
    Chart *groupCharts[kGroupsPerPage] = {};
    Label *groupNotes[kGroupsPerPage] = {};

    // The days page.
    std::vector<Element *> dayElements;
    // The p-chart at the top of the days page, with the daily reasons chart below it.
    Chart *pChart = nullptr;
    Chart *dailyReasons = nullptr;

    // The reasons page.
    std::vector<Element *> reasonElements;
    // The period's reasons as bars, with a note counting the reasons left off the page.
    Chart *reasonChart = nullptr;
    Label *reasonNote = nullptr;

    void buildPage();
    void buildHeader();
    void buildFooter();
    void buildBody();
    void buildEmpty();
    FigureRow figureRow(Band &band);

    void refillPages();
    void beforeReport();
    void beforeBody();
    void fillHead();
    void fillGroups(int page);
    void fillDays();
    void fillReasons();

    QList<Table> tableList() const;
    QString fileStem() const;
    Workbook workbookOf() const;
};

// Fixes the paper and the report's hooks: the page pipeline, the before-print refill, the file
// name and the workbook export.
void SummaryReport::Private::buildPage()
{
    PageSetup &setup = report.pageSetup();
    setup.paper = QPageSize(QPageSize::A4);
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    setup.documentName = QStringLiteral("Resumo de pH");
    // Charts drawn for the landscape width: a portrait printer gets landscape.
    setup.fixedPaper = true;
    // The report prints its detail band once per row of `pages`.
    report.setPipeline(&pages);
    // Each print rebuilds the page rows and the header captions from the current data.
    report.setBeforePrint([this] { beforeReport(); });
    report.setFileNameProvider([this] { return fileStem(); });
    // The preview's spreadsheet export; its CSV export stays off, the
    // summary being ten tables rather than one (the command line writes
    // them as a folder of files).
    report.setWorkbookProvider(&sheets);
}

void SummaryReport::Private::buildHeader()
{
    Band &header = report.pageHeader();
    header.setHeight(kHeaderHeight);

    // The logo is cleared or set in beforeReport, depending on whether setLogo gave an image.
    logoImage = &header.addImage({ 0.00, 0.17, 44.98, 16.40 });
    logoImage->setName(QStringLiteral("ImgLogo"));
    header.addLabel(QStringLiteral("Resumo de pH"), { 200.82, 11.11, 82.82, 5.82 }, arial(14, true), HAlign::Right)
        .setName(QStringLiteral("LblTitulo"));
    header.addShape({ 0.00, 17.49, kPrintableWidth, 17.00 });

    // The caption's width is its measured text plus 1 mm, right-aligned so it ends at rightEdge.
    // Left-column captions end at 26.99 mm and their values start at 28.05 mm.
    const auto caption = [&header](const QString &text, double rightEdge, double top) {
        const double width = fonts::textWidth(arial(8, true), text) + 1.0;
        header.addLabel(text, { rightEdge - width, top, width, 3.44 }, arial(8, true), HAlign::Right);
    };
    const auto value = [&header](const char *name, double left, double top) {
        Label &label = header.addLabel(QString(), { left, top, kFilterValueWidth, 3.44 }, arial(8));
        label.setName(QLatin1String(name));
        return &label;
    };
    // Header rows 4 mm apart. The left column uses three of them and the right column all four.
    const double rows[] = { 18.60, 22.60, 26.60, 30.60 };
    caption(QStringLiteral("Linha Produção:"), 26.99, rows[0]);
    lineText = value("LblLinha", 28.05, rows[0]);
    caption(QStringLiteral("Período:"), 26.99, rows[1]);
    periodLabel = value("LblPeriodo", 28.05, rows[1]);
    caption(QStringLiteral("Situação:"), 26.99, rows[2]);
    situacaoText = value("LblSituacao", 28.05, rows[2]);
    caption(QStringLiteral("Habilitação:"), 170.00, rows[0]);
    destinosText = value("LblHabilitacao", 171.06, rows[0]);
    caption(QStringLiteral("Lote:"), 170.00, rows[1]);
    lotesText = value("LblLote", 171.06, rows[1]);
    caption(QStringLiteral("Câmara:"), 170.00, rows[2]);
    camarasText = value("LblCamara", 171.06, rows[2]);
    caption(QStringLiteral("Idade:"), 170.00, rows[3]);
    idadesText = value("LblIdade", 171.06, rows[3]);
}

void SummaryReport::Private::buildFooter()
{
    Band &footer = report.pageFooter();
    footer.setHeight(kFooterHeight);
    footer.addLine({ 0.00, 5.91, kPrintableWidth, 0.00 }, Line::Position::Top);
    footer.addLabel(QStringLiteral("KORVELIN Software"), { 0.79, 5.91, 25.82, 3.30 }, arial(8));
    footer.addLabel(QStringLiteral("Emissão:"), { 214.00, 5.91, 11.64, 3.18 }, arial(8));
    // The print date and time, formatted by the report's own codes (day/month/year hour:minute).
    SystemVariable &issued
        = footer.addSystemVariable(SystemVariable::Type::PrintDateTime, { 226.43, 5.91, 24.00, 3.18 }, arial(8));
    issued.setName(QStringLiteral("SvEmissao"));
    issued.setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    // Page text filled by the report, e.g. "Página 2".
    SystemVariable &page = footer.addSystemVariable(
        SystemVariable::Type::PageText, { 258.30, 5.91, 26.00, 3.18 }, arial(8), HAlign::Right);
    page.setName(QStringLiteral("SvPagina"));
    page.setPageTextForm(QStringLiteral("Página %1"));
}

// Builds one list line at the band's top. The 92 mm shade spans the list's width; the caption runs
// from 1.5 to 47.5 mm, the value right-aligned from 48 to 70 mm, and the share from 71 to 90.5 mm.
// The line's elements join headElements so other pages hide them.
SummaryReport::Private::FigureRow SummaryReport::Private::figureRow(Band &band)
{
    FigureRow row;
    row.band = &band.addShape({ 0.00, 0.00, 92.00, kLineHeight });
    row.band->setPenWidth(0);
    row.band->setFillColor(kHeadFill);
    row.caption = &band.addLabel(QString(), { 1.50, 0.45, 46.00, 3.30 }, arial(8));
    row.value = &band.addLabel(QString(), { 48.00, 0.45, 22.00, 3.30 }, arial(8, true), HAlign::Right);
    row.share = &band.addLabel(QString(), { 71.00, 0.45, 19.50, 3.30 }, arial(8), HAlign::Right);
    headElements.insert(headElements.end(), { row.band, row.caption, row.value, row.share });
    return row;
}

void SummaryReport::Private::buildBody()
{
    Band &body = report.detail();
    body.setHeight(kBodyHeight);
    // One detail per page. The elements of all four page kinds sit on this one band, overlapping,
    // and beforeBody shows only the kind the row names.
    body.setMaxLinesPerPage(1);
    body.setBeforePrint([this] { beforeBody(); });

    // Head page, left: three lists of figures under their titles.
    for (int i = 0; i < 3; ++i) {
        Section section;
        section.title = &body.addLabel(QString(), { 0.00, 0.00, 92.00, 3.90 }, arial(9, true));
        section.rule = &body.addLine({ 0.00, 0.00, 92.00, 0.00 }, Line::Position::Top);
        section.rule->setColor(kRule);
        section.rule->setWeight(0.5);
        headElements.insert(headElements.end(), { section.title, section.rule });
        sections.push_back(section);
    }
    // The list lines are made ahead of time because elements are added here, before any data is
    // known.
    for (int i = 0; i < kFigureLines; ++i)
        lines.push_back(figureRow(body));

    // The histogram starts 6 mm to the right of the 92 mm lists and takes the rest of the width,
    // 186.3 mm.
    histogram = &body.addChart({ 98.00, 0.00, kPrintableWidth - 98.00, 146.00 });
    histogram->setName(QStringLiteral("ChHistograma"));
    headElements.push_back(histogram);

    // Breakdown pages: three charts side by side, each with its note.
    const double gap = 4.00;
    // (284.30 − 2 × 4) / 3 ≈ 92.1 mm per chart, so the slots start at 0, 96.1 and 192.2 mm.
    const double width = (kPrintableWidth - gap * (kGroupsPerPage - 1)) / kGroupsPerPage;
    for (int i = 0; i < kGroupsPerPage; ++i) {
        const double left = i * (width + gap);
        groupCharts[i] = &body.addChart({ left, 0.00, width, 136.00 });
        groupCharts[i]->setName(QStringLiteral("ChGrupo%1").arg(i + 1));
        groupNotes[i] = &body.addLabel(QString(), { left, 137.00, width, 3.30 }, arial(7, false, true));
        groupNotes[i]->setTextColor(kNoteText);
        groupElements.insert(groupElements.end(), { groupCharts[i], groupNotes[i] });
    }
    // Shown once at the bottom of each breakdown page, below the three charts' notes.
    Label &groupKey = body.addLabel(
        QStringLiteral("Barras: parcela das meias carcaças do grupo que não são conformes. Traço: intervalo de "
                       "confiança de 95 % (Wilson) — um grupo pequeno tem um intervalo largo. Os dez grupos "
                       "de maior limite inferior do intervalo; todas as linhas na planilha."),
        { 0.00, 143.00, kPrintableWidth, 3.30 }, arial(7));
    groupKey.setTextColor(kNoteText);
    groupElements.push_back(&groupKey);

    // The days page: the p-chart above the daily reasons.
    pChart = &body.addChart({ 0.00, 0.00, kPrintableWidth, 80.00 });
    pChart->setName(QStringLiteral("ChGraficoP"));
    dailyReasons = &body.addChart({ 0.00, 84.00, kPrintableWidth, 62.00 });
    dailyReasons->setName(QStringLiteral("ChMotivosDia"));
    dayElements = { pChart, dailyReasons };

    // The reasons page.
    reasonChart = &body.addChart({ 0.00, 0.00, kPrintableWidth, 140.00 });
    reasonChart->setName(QStringLiteral("ChMotivos"));
    reasonNote = &body.addLabel(QString(), { 0.00, 142.00, kPrintableWidth, 3.30 }, arial(7, false, true));
    reasonNote->setTextColor(kNoteText);
    reasonElements = { reasonChart, reasonNote };
}

// The report's no-data band. It prints when `pages` has no rows, which refillPages arranges when
// the data holds no readings.
void SummaryReport::Private::buildEmpty()
{
    Band &band = report.noData();
    band.setHeight(30.00);
    band.addLabel(QStringLiteral("Nenhuma leitura de pH na linha, no período e com os filtros escolhidos."),
            { 0.00, 12.00, kPrintableWidth, 5.00 }, arial(11, true), HAlign::Center)
        .setName(QStringLiteral("LblSemLeituras"));
    band.addLabel(QStringLiteral("Escolha outro período ou outros filtros para ver o resumo."),
            { 0.00, 18.50, kPrintableWidth, 4.00 }, arial(9), HAlign::Center)
        .setName(QStringLiteral("LblSemLeiturasDica"));
}

// The page rows: the parts each page prints, in order.
void SummaryReport::Private::refillPages()
{
    // Cleared first because both setData and beforeReport call this, so rows never pile up.
    pages.clear();
    // Empty data leaves no rows, so only the no-data band prints.
    if (data.empty())
        return;
    pages.addRow({ QStringLiteral("cabeca"), 0 });
    // Page 0 (0 < 6) and page 1 (3 < 6) are added; page 2 stops the loop at 6, which matches the
    // breakdowns exactly.
    for (int page = 0; page * kGroupsPerPage < kBreakdowns; ++page)
        pages.addRow({ QStringLiteral("grupos"), page });
    // A range of a single day gets no days page: the data then holds only one day.
    if (data.days.size() > 1)
        pages.addRow({ QStringLiteral("dias"), 0 });
    // The full plan is head, two breakdown pages, days when there is more than one, and reasons:
    // four or five pages.
    pages.addRow({ QStringLiteral("motivos"), 0 });
}

void SummaryReport::Private::beforeReport()
{
    // Keeps the page rows in step with the data held when printing starts.
    refillPages();
    if (logo.isNull())
        logoImage->clear();
    else
        logoImage->setImage(logo);
    const SummaryRequest &r = data.request;
    const FontSpec font = arial(8);
    // An empty line description passes an empty list with an empty `none`, so the caption stays
    // blank.
    lineText->setCaption(
        fittedList(data.lineDescription.isEmpty() ? QStringList() : QStringList { data.lineDescription }, QString(),
            font, kFilterValueWidth));
    periodLabel->setCaption(periodText(r.from, r.to));
    // Anything other than 0 or 1 prints as "Todas", as situacao 2 does.
    situacaoText->setCaption(QString::fromUtf8(kSituacoes[r.situacao == 0 || r.situacao == 1 ? r.situacao : 2]));
    destinosText->setCaption(fittedList(r.destinos, kTodas, font, kFilterValueWidth));
    lotesText->setCaption(fittedList(texts(r.lotes), kTodos, font, kFilterValueWidth));
    camarasText->setCaption(fittedList(texts(r.camaras), kTodas, font, kFilterValueWidth));
    idadesText->setCaption(fittedList(texts(r.idades), kTodas, font, kFilterValueWidth));

    // The PDF's title repeats the line and period, like the workbook's title in workbookOf.
    DocumentInfo info;
    info.title = QStringLiteral("Resumo de pH — %1 — %2").arg(data.lineDescription, periodText(r.from, r.to));
    info.creator = QStringLiteral("phmap %1").arg(QLatin1String(PHMAP_VERSION));
    report.setDocumentInfo(info);
}

void SummaryReport::Private::beforeBody()
{
    // All kinds share the band, so every element is hidden first; the fill method then shows only
    // what its page uses.
    for (auto *list : { &headElements, &groupElements, &dayElements, &reasonElements }) {
        for (Element *e : *list)
            e->setVisible(false);
    }
    // The row's PARTE picks the fill; "motivos", or any part not named above, goes to fillReasons.
    const QString part = pages.value(QStringLiteral("PARTE")).toString();
    if (part == QLatin1String("cabeca"))
        fillHead();
    else if (part == QLatin1String("grupos"))
        fillGroups(pages.value(QStringLiteral("INDICE")).toInt());
    else if (part == QLatin1String("dias"))
        fillDays();
    else
        fillReasons();
}

void SummaryReport::Private::fillHead()
{
    // Lines and section titles are shown one by one as they are used, so the FigureRows left over
    // stay hidden.
    histogram->setVisible(true);
    // Lines flow from the top; each list shades every second line.
    double top = 2.00;
    size_t used = 0;
    int shade = 0;
    // Places a list's title at `top`, with its rule 4.4 mm below, and puts a 4 mm gap before every
    // section but the first. The list's first line starts 5.4 mm below the title, and shading
    // restarts.
    const auto section = [&](int index, const QString &title) {
        if (index > 0)
            top += 4.00;
        Section &s = sections[size_t(index)];
        s.title->setCaption(title);
        s.title->setTop(top);
        s.rule->setTop(top + 4.40);
        s.title->setVisible(true);
        s.rule->setVisible(true);
        top += 5.40;
        shade = 0;
    };
    // True while a FigureRow is left and a 4.2 mm line still ends at or above kListBottom.
    const auto room = [&]() { return used < lines.size() && top + kLineHeight <= kListBottom; };
    // Takes the next FigureRow and moves it to `top`. Only the 2nd, 4th and later lines of each
    // list show their shade. `indent` moves the caption right and narrows it by the same amount,
    // so its right edge stays at 47.5 mm.
    const auto line = [&](const QString &caption, const QString &value, const QString &share, bool heading = false,
                          double indent = 0) {
        FigureRow &row = lines[used++];
        row.band->setTop(top);
        row.band->setVisible(shade++ % 2 == 1);
        row.caption->setCaption(caption);
        row.caption->setFont(arial(8, heading));
        row.caption->setLeft(1.50 + indent);
        row.caption->setWidth(46.00 - indent);
        row.value->setCaption(value);
        row.share->setCaption(share);
        for (Label *label : { row.caption, row.value, row.share }) {
            label->setTop(top + 0.45);
            label->setVisible(true);
        }
        top += kLineHeight;
    };

    // With top starting at 2, the title sits at 2, the first line at 7.4, and the eight lines end
    // at 7.4 + 8 × 4.2 = 41.0 mm.
    section(0, QStringLiteral("Números do período"));
    line(QStringLiteral("Leituras de pH"), count(data.readings), QString());
    line(QStringLiteral("Meias carcaças"), count(data.halves), QString());
    line(QStringLiteral("Meias carcaças não conformes"), count(data.nonConforming.count),
        percent(data.nonConforming.share));
    line(QStringLiteral("Animais"), count(data.animals), QString());
    line(QStringLiteral("pH médio"), number(data.mean, "0.00"), QString());
    line(QStringLiteral("pH mediano"), number(data.median, "0.00"), QString());
    line(QStringLiteral("Percentil 10 (P10)"), number(data.p10, "0.00"), QString());
    line(QStringLiteral("Percentil 90 (P90)"), number(data.p90, "0.00"), QString());

    // A list that does not fit ends with one line for the rest.
    const auto list = [&](const QList<NamedCount> &counts, int first, int last, double indent) {
        for (int i = first; i < last; ++i) {
            if (!room())
                return;
            // The line about to be drawn is the last one if no FigureRow or no height would remain
            // for another after it.
            const bool lastLine = !(used + 1 < lines.size() && top + 2 * kLineHeight <= kListBottom);
            // If more than one item is still waiting, one "Outros (n)" line sums them all. With
            // room for one line and five results left, it prints "Outros (5)" with their summed
            // count and share. A single waiting item is printed as itself.
            if (lastLine && i + 1 < last) {
                int64_t rest = 0;
                double restShare = 0;
                for (int k = i; k < last; ++k) {
                    rest += counts.at(k).count;
                    // NaN shares add nothing to the summed share.
                    restShare += std::isnan(counts.at(k).share) ? 0 : counts.at(k).share;
                }
                line(QStringLiteral("Outros (%1)").arg(last - i), count(rest), percent(restShare), false, indent);
                return;
            }
            const NamedCount &c = counts.at(i);
            // The label is printed when there is one, otherwise the stored code.
            line(c.label.isEmpty() ? c.code : c.label, count(c.count), percent(c.share), false, indent);
        }
    };
    section(1, QStringLiteral("Resultado das leituras"));
    list(data.readingResults, 0, int(data.readingResults.size()), 0);

    // The statuses under the totals block's captions ("Número de Carcaças
    // Aprovadas"), each caption with its sum.
    // Approved first, as the totals block; the most frequent first in each.
    section(2, QStringLiteral("Meias carcaças por status"));
    // A copy, because the status rows are merged and reordered for print only; the tables keep
    // data.statuses unchanged.
    QList<NamedCount> statuses = data.statuses;
    QStringList order;
    // Distinct captions in the order they first appear.
    for (const NamedCount &c : statuses) {
        if (!order.contains(c.situacao))
            order << c.situacao;
    }
    // Puts captions containing "Aprovadas" ahead of those that do not.
    std::sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
        return a.contains(QLatin1String("Aprovadas")) > b.contains(QLatin1String("Aprovadas"));
    });
    // Groups the rows by caption, with the larger count first within each caption.
    std::stable_sort(statuses.begin(), statuses.end(), [&order](const NamedCount &a, const NamedCount &b) {
        const qsizetype ga = order.indexOf(a.situacao);
        const qsizetype gb = order.indexOf(b.situacao);
        return ga != gb ? ga < gb : a.count > b.count;
    });
    // One line per status text in each caption: the totals count a status
    // once per reading result, which the caption already tells apart.
    for (int i = 0; i < statuses.size(); ++i) {
        for (int k = int(statuses.size()) - 1; k > i; --k) {
            if (statuses.at(k).situacao == statuses.at(i).situacao && statuses.at(k).label == statuses.at(i).label) {
                statuses[i].count += statuses.at(k).count;
                if (!std::isnan(statuses.at(k).share))
                    statuses[i].share
                        = (std::isnan(statuses.at(i).share) ? 0 : statuses.at(i).share) + statuses.at(k).share;
                statuses.removeAt(k);
            }
        }
    }
    // Sorted again because the merged counts can change the order within a caption.
    std::stable_sort(statuses.begin(), statuses.end(), [&order](const NamedCount &a, const NamedCount &b) {
        const qsizetype ga = order.indexOf(a.situacao);
        const qsizetype gb = order.indexOf(b.situacao);
        return ga != gb ? ga < gb : a.count > b.count;
    });
    // Each pass prints the rows first..last−1 that share one caption, until the statuses or the
    // room run out.
    for (int first = 0; first < statuses.size() && room();) {
        int last = first + 1;
        while (last < statuses.size() && statuses.at(last).situacao == statuses.at(first).situacao)
            ++last;
        // The caption, trimmed and without a trailing colon, becomes a bold heading, e.g. "Número
        // de Carcaças Aprovadas:" gives "Número de Carcaças Aprovadas". Its rows are indented 3 mm
        // beneath it. Rows with an empty caption get no heading and no indent.
        QString heading = statuses.at(first).situacao.trimmed();
        if (heading.endsWith(QLatin1Char(':')))
            heading.chop(1);
        double indent = 0;
        if (!heading.isEmpty()) {
            int64_t sum = 0;
            double share = 0;
            for (int k = first; k < last; ++k) {
                sum += statuses.at(k).count;
                share += std::isnan(statuses.at(k).share) ? 0 : statuses.at(k).share;
            }
            line(heading, count(sum), percent(share), true);
            indent = 3.00;
        }
        list(statuses, first, last, indent);
        first = last;
    }

    // One category per bin, labelled with the bin's lower end to one decimal, holding its
    // conforming and non-conforming counts.
    ChartSpec spec;
    spec.type = ChartSpec::Type::Columns;
    spec.title = QStringLiteral("Distribuição do pH das leituras");
    ChartSeries conforming { QStringLiteral("Conformes"), kConforming, {} };
    ChartSeries nonConforming { QStringLiteral("Não conformes"), kNonConforming, {} };
    for (const HistogramBin &bin : data.histogram) {
        spec.categories << formatFloat(QStringLiteral("0.0"), bin.from, brazilian());
        conforming.values.push_back(double(bin.conforming));
        nonConforming.values.push_back(double(bin.nonConforming));
    }
    spec.series = { conforming, nonConforming };
    spec.valueAxisTitle = QStringLiteral("Leituras");
    spec.categoryAxisTitle = QStringLiteral("pH (faixas de 0,1: 5,5 = de 5,50 a 5,59)");
    spec.valueFormat = QStringLiteral("#,0");
    spec.emptyText = QStringLiteral("Sem leituras");
    spec.font = arial(7);
    histogram->setSpec(spec);
}

void SummaryReport::Private::fillGroups(int page)
{
    // All group elements are shown first; slots whose index passes the six breakdowns are hidden
    // again, which only a page after the last breakdowns would reach.
    for (Element *e : groupElements)
        e->setVisible(true);
    for (int slot = 0; slot < kGroupsPerPage; ++slot) {
        // E.g. page 1, slot 2 gives index 5, the destination breakdown.
        const int index = page * kGroupsPerPage + slot;
        if (index >= kBreakdowns) {
            groupCharts[slot]->setVisible(false);
            groupNotes[slot]->setVisible(false);
            continue;
        }
        const Breakdown &b = breakdown(data, index);
        ChartSpec spec;
        spec.type = ChartSpec::Type::Bars;
        spec.title = QStringLiteral("%1: meias carcaças não conformes").arg(breakdownTitle(data, index));
        ChartSeries share { QStringLiteral("Não conformes (%)"), kNonConforming, {} };
        // Only the ten rows with the highest low ends are charted; every row goes to the
        // spreadsheet.
        const QList<GroupShare> ranked = rankedRows(b);
        const int shown = std::min<int>(kTopRows, int(ranked.size()));
        for (int i = 0; i < shown; ++i) {
            const GroupShare &g = ranked.at(i);
            spec.categories << (g.label.isEmpty() ? g.key : g.label);
            // Each bar is the share as a percent, with the Wilson interval drawn as a whisker and
            // shareText as its value label.
            share.values.push_back(percentValue(g.nonConforming.share));
            spec.intervals.push_back({ percentValue(g.nonConforming.low), percentValue(g.nonConforming.high) });
            spec.valueLabels << shareText(g.nonConforming);
        }
        spec.series = { share };
        spec.valueMin = 0;
        spec.valueAxisTitle = QStringLiteral("% das meias carcaças do grupo");
        spec.valueFormat = QStringLiteral("0.#");
        spec.valueSuffix = QStringLiteral(" %");
        spec.legend = false;
        spec.emptyText = QStringLiteral("Sem meias carcaças");
        spec.font = arial(7);
        groupCharts[slot]->setSpec(spec);
        // E.g. 14 rows leave "Mais 4 linhas na planilha." and 11 rows leave "Mais 1 linha …"; ten
        // rows or fewer leave no note.
        const int rest = int(b.rows.size()) - shown;
        groupNotes[slot]->setCaption(rest > 0 ? QStringLiteral("Mais %1 %2 na planilha.")
                                                    .arg(rest)
                                                    .arg(rest == 1 ? QStringLiteral("linha") : QStringLiteral("linhas"))
                                              : QString());
    }
}

void SummaryReport::Private::fillDays()
{
    for (Element *e : dayElements)
        e->setVisible(true);
    // One label list for both charts, so each day sits in the same column in both.
    const QStringList labels = dayLabels(data.days);

    ChartSpec p;
    p.type = ChartSpec::Type::Line;
    p.title = QStringLiteral(
        "Meias carcaças não conformes por dia (gráfico p, limites de 3 sigmas; dias fora dos limites em vermelho)");
    p.categories = labels;
    ChartSeries share { QStringLiteral("Não conformes no dia (%)"), kDayLine, {} };
    ChartReference centre { QStringLiteral("Média do período"), kCentreLine, false, {} };
    ChartReference upper { QStringLiteral("Limite superior (3σ)"), kLimitLine, true, {} };
    ChartReference lower { QStringLiteral("Limite inferior (3σ)"), kLimitLine, true, {} };
    for (const DayPoint &day : data.days) {
        // Days without halves get no point, leaving a gap in the line rather than a 0 %.
        share.values.push_back(day.nonConforming.total > 0 ? percentValue(day.nonConforming.share) : NoValue);
        centre.values.push_back(percentValue(day.centre));
        upper.values.push_back(percentValue(day.upperLimit));
        lower.values.push_back(percentValue(day.lowerLimit));
        // Days outside their limits are flagged, and markColor draws them in the limit red.
        p.marked.push_back(day.outOfControl);
    }
    p.series = { share };
    p.references = { centre, upper, lower };
    p.markColor = kLimitLine;
    // Around the shares and limits: a day's rise stays visible.
    p.valueAxisTitle = QStringLiteral("% não conformes");
    p.valueFormat = QStringLiteral("0.#");
    p.valueSuffix = QStringLiteral(" %");
    p.emptyText = QStringLiteral("Sem meias carcaças no período");
    p.font = arial(7);
    pChart->setSpec(p);

    // The day's occurrences stacked by reason: the most frequent reasons in
    // colours of their own, the rest together in grey; every reason's days
    // are in the tables.
    ChartSpec r;
    r.type = ChartSpec::Type::Columns;
    r.title = QStringLiteral("Motivos de desclassificação por dia");
    r.categories = labels;
    // At most six reasons get a series of their own; data.reasons comes most frequent first.
    const int own = std::min<int>(kDailyReasons, int(data.reasons.size()));
    for (int i = 0; i < own; ++i) {
        const ReasonCount &reason = data.reasons.at(i);
        ChartSeries series;
        series.name
            = reason.description.isEmpty() ? reason.code : QStringLiteral("%1 %2").arg(reason.code, reason.description);
        // The modulus leaves out the palette's last colour, the grey, so it is kept for the
        // "Outros" series; with six own series and six other colours, reason i gets colour i.
        series.color = kPalette[size_t(i) % (std::size(kPalette) - 1)];
        for (size_t d = 0; d < data.days.size(); ++d)
            series.values.push_back(d < reason.daily.size() ? double(reason.daily[d]) : 0.0);
        r.series.push_back(series);
    }
    // The remaining reasons are summed day by day into one grey series, e.g. nine reasons give
    // "Outros 3 motivos".
    if (data.reasons.size() > own) {
        ChartSeries rest { QStringLiteral("Outros %1 motivos").arg(data.reasons.size() - own),
            kPalette[std::size(kPalette) - 1], {} };
        rest.values.assign(data.days.size(), 0.0);
        for (int i = own; i < data.reasons.size(); ++i) {
            const ReasonCount &reason = data.reasons.at(i);
            for (size_t d = 0; d < data.days.size() && d < reason.daily.size(); ++d)
                rest.values[d] += double(reason.daily[d]);
        }
        r.series.push_back(rest);
    }
    r.valueAxisTitle = QStringLiteral("Ocorrências");
    r.valueFormat = QStringLiteral("#,0");
    r.emptyText = QStringLiteral("Nenhum motivo de desclassificação no período");
    r.font = arial(7);
    dailyReasons->setSpec(r);
}

void SummaryReport::Private::fillReasons()
{
    for (Element *e : reasonElements)
        e->setVisible(true);
    ChartSpec spec;
    spec.type = ChartSpec::Type::Bars;
    spec.title = QStringLiteral("Motivos de desclassificação no período");
    ChartSeries counts { QStringLiteral("Ocorrências"), kReasonBar, {} };
    // The total runs over every reason, not only the twenty charted, so the shares are shares of
    // all occurrences.
    int64_t total = 0;
    for (const ReasonCount &reason : data.reasons)
        total += reason.count;
    const int shown = std::min<int>(kTopReasons, int(data.reasons.size()));
    for (int i = 0; i < shown; ++i) {
        const ReasonCount &reason = data.reasons.at(i);
        QString label = reason.description.isEmpty() ? reason.code
                                                     : QStringLiteral("%1 – %2").arg(reason.code, reason.description);
        // Labels are cut to 47 characters plus an ellipsis, 48 in all.
        if (label.size() > 48)
            label = label.left(47) + QStringLiteral("…");
        spec.categories << label;
        counts.values.push_back(double(reason.count));
        // E.g. 30 occurrences out of 200 give "30 (15,0 %)"; a zero total leaves the share as a
        // dash.
        spec.valueLabels << QStringLiteral("%1 (%2)").arg(
            count(reason.count), percent(total > 0 ? double(reason.count) / double(total) : NoValue));
    }
    spec.series = { counts };
    spec.valueMin = 0;
    spec.valueAxisTitle = QStringLiteral("Ocorrências (parcela do total de ocorrências)");
    spec.valueFormat = QStringLiteral("#,0");
    spec.legend = false;
    spec.emptyText = QStringLiteral("Nenhum motivo de desclassificação no período");
    spec.font = arial(7);
    reasonChart->setSpec(spec);
    const int rest = int(data.reasons.size()) - shown;
    reasonNote->setCaption(rest > 0 ? QStringLiteral("Mais %1 motivos na planilha.").arg(rest) : QString());
}

// ---- tables ---------------------------------------------------------------

QList<Table> SummaryReport::Private::tableList() const
{
    // Ten tables in this order: the head figures, the histogram, the six breakdowns, the days and
    // the reasons. They feed both the CSV texts of tables() and the sheets of workbookOf.
    QList<Table> tables;

    Table head;
    head.sheetName = QStringLiteral("Resumo");
    head.fileName = QStringLiteral("resumo.csv");
    head.captions = QStringList { QStringLiteral("Grupo"), QStringLiteral("Item"), QStringLiteral("Valor"),
        QStringLiteral("Parcela (%)") };
    const QString numeros = QStringLiteral("Números do período");
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("Leituras de pH")),
        Cell::integer(data.readings), Cell() };
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("Meias carcaças")),
        Cell::integer(data.halves), Cell() };
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("Animais")), Cell::integer(data.animals),
        Cell() };
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("pH médio")), Cell::ph(data.mean), Cell() };
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("pH mediano")), Cell::ph(data.median),
        Cell() };
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("Percentil 10 (P10)")), Cell::ph(data.p10),
        Cell() };
    head.rows << QList<Cell> { Cell::str(numeros), Cell::str(QStringLiteral("Percentil 90 (P90)")), Cell::ph(data.p90),
        Cell() };
    for (const NamedCount &c : data.readingResults)
        head.rows << QList<Cell> { Cell::str(QStringLiteral("Resultado das leituras")),
            Cell::str(c.label.isEmpty() ? c.code : c.label), Cell::integer(c.count), Cell::pct(c.share) };
    // The statuses unmerged: one row per reading result and status, unlike the head page's merged
    // lines.
    for (const NamedCount &c : data.statuses)
        head.rows << QList<Cell> { Cell::str(QStringLiteral("Meias carcaças por status")),
            Cell::str(c.label.isEmpty() ? c.code : c.label), Cell::integer(c.count), Cell::pct(c.share) };
    tables << head;

    Table bins;
    bins.sheetName = QStringLiteral("Histograma");
    bins.fileName = QStringLiteral("histograma.csv");
    bins.captions = QStringList { QStringLiteral("Faixa de pH"), QStringLiteral("pH de"), QStringLiteral("pH até"),
        QStringLiteral("Conformes"), QStringLiteral("Não conformes"), QStringLiteral("Leituras") };
    for (const HistogramBin &bin : data.histogram) {
        // The first column repeats the printed bin label; it is the category column of the sheet's
        // chart.
        bins.rows << QList<Cell> { Cell::str(formatFloat(QStringLiteral("0.0"), bin.from, brazilian())),
            Cell::num(bin.from, "0.00", "0.00"), Cell::num(bin.to, "0.00", "0.00"), Cell::integer(bin.conforming),
            Cell::integer(bin.nonConforming), Cell::integer(bin.conforming + bin.nonConforming) };
    }
    // A stacked chart of the Conformes and Não conformes columns (3 and 4) over every bin row,
    // placed from column 7, to the right of the six data columns.
    if (!bins.rows.isEmpty()) {
        SheetChart chart;
        chart.type = SheetChart::Type::StackedColumns;
        chart.title = QStringLiteral("Distribuição do pH das leituras");
        chart.firstRow = 0;
        chart.lastRow = int(bins.rows.size()) - 1;
        chart.categoryColumn = 0;
        chart.valueColumns = { 3, 4 };
        chart.colors = { kConforming, kNonConforming };
        chart.categoryAxisTitle = QStringLiteral("pH");
        chart.valueAxisTitle = QStringLiteral("Leituras");
        chart.anchorRow = 1;
        chart.anchorColumn = 7;
        chart.width = 720;
        bins.charts << chart;
    }
    tables << bins;

    for (int index = 0; index < kBreakdowns; ++index) {
        const Breakdown &b = breakdown(data, index);
        Table t;
        // Sheet names are cut to 31 characters, the spreadsheet limit for a sheet name; the CSV
        // name comes from the cut title.
        t.sheetName = breakdownTitle(data, index).left(31);
        t.fileName = fileKey(t.sheetName) + QStringLiteral(".csv");
        t.captions = QStringList { t.sheetName, QStringLiteral("Não conformes"), QStringLiteral("Meias carcaças"),
            QStringLiteral("Não conformes (%)"), QStringLiteral("IC 95% inferior (%)"),
            QStringLiteral("IC 95% superior (%)") };
        // All rows, in the same ranking as the printed charts, so the spreadsheet's first ten are
        // the printed ten.
        for (const GroupShare &g : rankedRows(b)) {
            const Proportion &p = g.nonConforming;
            t.rows << QList<Cell> { Cell::str(g.label.isEmpty() ? g.key : g.label), Cell::integer(p.count),
                Cell::integer(p.total), Cell::pct(p.share), Cell::pct(p.low), Cell::pct(p.high) };
        }
        if (!t.rows.isEmpty()) {
            SheetChart chart;
            chart.type = SheetChart::Type::Bars;
            chart.title = QStringLiteral("%1: meias carcaças não conformes (%), dez maiores").arg(t.sheetName);
            chart.firstRow = 0;
            // The chart covers only the first ten ranked rows.
            chart.lastRow = std::min<int>(kTopRows, int(t.rows.size())) - 1;
            chart.categoryColumn = 0;
            chart.valueColumns = { 3 };
            chart.colors = { kNonConforming };
            chart.valueAxisTitle = QStringLiteral("% não conformes");
            chart.anchorRow = 1;
            chart.anchorColumn = 7;
            t.charts << chart;
        }
        tables << t;
    }

    Table days;
    days.sheetName = QStringLiteral("Dias");
    days.fileName = QStringLiteral("dias.csv");
    days.captions = QStringList { QStringLiteral("Dia"), QStringLiteral("Não conformes"),
        QStringLiteral("Meias carcaças"), QStringLiteral("Não conformes (%)"), QStringLiteral("Linha central (%)"),
        QStringLiteral("Limite inferior (%)"), QStringLiteral("Limite superior (%)"),
        QStringLiteral("Fora de controle") };
    // One count column per reason after the eight fixed columns, so reason i sits in column 8 + i,
    // the columns the reasons chart uses below.
    for (const ReasonCount &reason : data.reasons)
        days.captions << QStringLiteral("Motivo %1").arg(reason.code);
    for (size_t d = 0; d < data.days.size(); ++d) {
        const DayPoint &day = data.days[d];
        QList<Cell> row { Cell::str(day.day.toString(QStringLiteral("dd/MM/yyyy"))),
            Cell::integer(day.nonConforming.count), Cell::integer(day.nonConforming.total),
            Cell::pct(day.nonConforming.share), Cell::pct(day.centre), Cell::pct(day.lowerLimit),
            Cell::pct(day.upperLimit), Cell::str(day.outOfControl ? QStringLiteral("Sim") : QString()) };
        for (const ReasonCount &reason : data.reasons)
            row << Cell::integer(d < reason.daily.size() ? reason.daily[d] : 0);
        days.rows << row;
    }
    // Days without a reading draw nothing worth a chart.
    if (!days.rows.isEmpty() && !data.empty()) {
        SheetChart p;
        p.type = SheetChart::Type::Line;
        p.title = QStringLiteral("Meias carcaças não conformes por dia (gráfico p)");
        p.firstRow = 0;
        p.lastRow = int(days.rows.size()) - 1;
        p.categoryColumn = 0;
        // Columns 3 to 6: the day's percent, the centre line, the lower limit and the upper limit.
        p.valueColumns = { 3, 4, 5, 6 };
        p.colors = { kDayLine, kCentreLine, kLimitLine, kLimitLine };
        p.valueAxisTitle = QStringLiteral("% não conformes");
        p.anchorRow = 1;
        // Anchored one column past the last caption, to the right of every reason column.
        p.anchorColumn = int(days.captions.size()) + 1;
        p.width = 800;
        days.charts << p;
        if (!data.reasons.isEmpty()) {
            // Copies the p-chart's rows, category and anchor column, then swaps in the reason
            // columns and moves down to row 18, below the p-chart.
            SheetChart r = p;
            r.type = SheetChart::Type::StackedColumns;
            r.title = QStringLiteral("Motivos de desclassificação por dia");
            r.valueColumns.clear();
            r.colors.clear();
            for (int i = 0; i < data.reasons.size(); ++i) {
                r.valueColumns << 8 + i;
                // Here the whole palette cycles, grey included, since every reason has its own
                // column.
                r.colors << kPalette[i % std::size(kPalette)];
            }
            r.valueAxisTitle = QStringLiteral("Ocorrências");
            r.anchorRow = 18;
            days.charts << r;
        }
    }
    tables << days;

    Table reasons;
    reasons.sheetName = QStringLiteral("Motivos");
    reasons.fileName = QStringLiteral("motivos.csv");
    reasons.captions
        = QStringList { QStringLiteral("Código"), QStringLiteral("Motivo"), QStringLiteral("Ocorrências") };
    for (const ReasonCount &reason : data.reasons)
        reasons.rows << QList<Cell> { Cell::str(reason.code), Cell::str(reason.description),
            Cell::integer(reason.count) };
    if (!reasons.rows.isEmpty()) {
        SheetChart chart;
        chart.type = SheetChart::Type::Bars;
        chart.title = QStringLiteral("Motivos de desclassificação no período");
        chart.firstRow = 0;
        chart.lastRow = int(reasons.rows.size()) - 1;
        chart.categoryColumn = 1;
        chart.valueColumns = { 2 };
        chart.colors = { kReasonBar };
        chart.valueAxisTitle = QStringLiteral("Ocorrências");
        chart.anchorRow = 1;
        chart.anchorColumn = 4;
        // 22 units of height per reason plus 40, at least 320: twenty reasons give 480.
        chart.height = std::max(320, 40 + 22 * int(reasons.rows.size()));
        reasons.charts << chart;
    }
    tables << reasons;
    return tables;
}

// ---- SummaryReport ----------------------------------------------------------

SummaryReport::SummaryReport()
    : d(std::make_unique<Private>())
{ }

SummaryReport::~SummaryReport() = default;

// The Report the preview and the printer run; its hooks were set in buildPage.
Report &SummaryReport::report()
{
    return d->report;
}

// Page rows are rebuilt at once, so plannedPages is right before any print.
void SummaryReport::setData(SummaryData data)
{
    d->data = std::move(data);
    d->refillPages();
}

const SummaryData &SummaryReport::data() const
{
    return d->data;
}

// Applied by beforeReport at the next print; a null image clears the header's logo.
void SummaryReport::setLogo(const QImage &logo)
{
    d->logo = logo;
}

// The clock goes to the report; workbookOf also takes the workbook's creation time from it.
void SummaryReport::setClock(std::function<QDateTime()> clock)
{
    d->report.setClock(std::move(clock));
}

// At least 1: data without readings has no rows but still prints the no-data page.
int SummaryReport::plannedPages() const
{
    return std::max(1, d->pages.rowCount());
}

// Text only: each cell's printed text, so numbers keep their Brazilian formatting and blank cells
// are empty strings.
QList<SummaryTable> SummaryReport::tables() const
{
    QList<SummaryTable> out;
    for (const Table &t : d->tableList()) {
        SummaryTable table { t.sheetName, t.fileName, t.captions, {} };
        for (const QList<Cell> &row : t.rows) {
            QStringList texts;
            for (const Cell &cell : row)
                texts << cell.text;
            table.rows << texts;
        }
        out << table;
    }
    return out;
}

Workbook SummaryReport::workbook() const
{
    return d->workbookOf();
}

Workbook SummaryReport::Private::workbookOf() const
{
    Workbook book;
    const SummaryRequest &r = data.request;
    book.title = QStringLiteral("Resumo de pH — %1 — %2").arg(data.lineDescription, periodText(r.from, r.to));
    // Without a clock set on the report, the creation time is left empty.
    book.created = report.hasClock() ? report.now() : QDateTime();
    for (const Table &t : tableList()) {
        Sheet sheet;
        sheet.name = t.sheetName;
        sheet.captions = t.captions;
        for (const QList<Cell> &row : t.rows) {
            SheetRow cells;
            // Numbers keep their value and spreadsheet format; a text cell with empty text, which
            // includes a NaN number cell, becomes a blank cell.
            for (const Cell &cell : row) {
                if (cell.isNumber) {
                    CellStyle style;
                    style.numberFormat = cell.sheetFormat;
                    cells << SheetCell::fromNumber(cell.value, style);
                } else if (cell.text.isEmpty()) {
                    cells << SheetCell::blank();
                } else {
                    cells << SheetCell::fromText(cell.text);
                }
            }
            sheet.rows << cells;
        }
        sheet.charts = t.charts;
        book.sheets << sheet;
    }
    return book;
}

QString SummaryReport::fileStem() const
{
    return d->fileStem();
}

// Joins "Resumo pH", the trimmed line description when there is one, and the period as yyyy-MM-dd,
// with " a " and the end day when it differs from the start, using " - " between the parts.
// Without a valid start date, no period is added.
QString SummaryReport::Private::fileStem() const
{
    const SummaryRequest &r = data.request;
    QStringList parts { QStringLiteral("Resumo pH") };
    if (!data.lineDescription.trimmed().isEmpty())
        parts << data.lineDescription.trimmed();
    if (r.from.isValid()) {
        QString days = r.from.toString(QStringLiteral("yyyy-MM-dd"));
        if (r.to.isValid() && r.to != r.from)
            days += QStringLiteral(" a ") + r.to.toString(QStringLiteral("yyyy-MM-dd"));
        parts << days;
    }
    return parts.join(QStringLiteral(" - "));
}

} // namespace report::summary
