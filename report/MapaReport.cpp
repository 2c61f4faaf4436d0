// The printed pH registration map: layout of ppRelatorio in millimetres (A4
// landscape) and the band logic that runs in every production.
#include "report/MapaReport.h"

#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "platform/db/DataType.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/QueryPipeline.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/TableRows.h"
#include "platform/reporting/XlsxDevice.h"
#include "report/AnomalySplit.h"
#include "report/ReportSql.h"

#include <array>

namespace report {

namespace {

    using namespace platform::reporting;

    const QString kBlankCaption = QStringLiteral("    ");

    // Measures of the layout, mm.
    constexpr double kPrintableWidth = 284.30;
    constexpr double kHeaderHeight = 54.50;
    constexpr double kDetailHeight = 4.23;
    constexpr double kFooterHeight = 9.53;
    constexpr double kSummaryHeight = 39.69;
    constexpr int kLinesPerPage = 30;

    // Spacing of the summary's blocks, measured from the end of the block above.
    constexpr double kLegendBelowTotals = 1.96;
    constexpr double kSignaturesBelowLegend = 4.77;
    constexpr double kSignaturesBelowTotals = 11.76;

    const QColor kLightGrey(238, 238, 238);
    const QColor kSilver(192, 192, 192);
    const QColor kMarkRed(255, 0, 0);

    const QString kNoRows = QStringLiteral("Nenhuma meia-carcaça registrada para os filtros escolhidos.");
    const char *const kSituacoes[] = { "Conforme", "Não Conforme", "Todas" };

    // One column of the grid: its caption in the page header, the cell and the
    // text box of the detail line.
    struct GridColumn
    {
        const char *caption;
        double captionLeft, captionWidth, captionTop;
        HAlign captionAlign;
        double headLeft, headWidth;
        double cellLeft, cellWidth;
        double textLeft, textWidth;
        const char *field;
        HAlign textAlign;
        double fontSize;
        bool wordWrap;
        const char *displayFormat;
    };

    // Left to right. Column 12 ("Conforme Para") is the region recoloured per line.
    // Captions are 2.91 high; those of the last two columns stand a little lower.
    constexpr int kConformeParaColumn = 11;
    const std::array<GridColumn, 13> kGrid { {
        { "Lote", 0.79, 5.29, 50.21, HAlign::Right, 0.00, 6.88, 0.00, 6.88, 0.53, 5.56, "LOTE", HAlign::Right, 7, false,
            "" },
        { "Seq.", 9.00, 5.29, 50.21, HAlign::Right, 6.62, 8.20, 6.62, 8.20, 7.14, 7.14, "SEQUENCIAL", HAlign::Center, 7,
            false, "" },
        { "Banda", 15.08, 7.67, 50.21, HAlign::Center, 14.55, 8.73, 14.55, 8.73, 15.08, 7.41, "BANDA", HAlign::Center,
            7, false, "" },
        { "Habilitação", 24.08, 13.49, 50.21, HAlign::Center, 23.02, 15.58, 23.02, 15.58, 24.34, 12.96, "PROCEDENCIA",
            HAlign::Center, 7, false, "" },
        { "SISBOV", 42.68, 18.10, 50.21, HAlign::Center, 38.33, 26.77, 38.37, 26.69, 39.42, 23.96, "NUMERO_DIA",
            HAlign::Center, 7, false, "" },
        { "D.I.A.", 72.58, 15.19, 50.21, HAlign::Center, 64.47, 28.74, 64.82, 28.52, 66.67, 23.74, "NUMERO_DIA",
            HAlign::Center, 7, false, "" },
        { "Idade", 105.11, 8.38, 50.21, HAlign::Center, 92.94, 30.27, 92.87, 29.61, 94.72, 25.51, "IDADE",
            HAlign::Center, 7, false, "" },
        { "Sexo", 127.95, 5.82, 50.21, HAlign::Center, 122.51, 17.93, 122.50, 18.07, 124.35, 13.83, "SEXO",
            HAlign::Center, 7, false, "" },
        { "Peso Banda", 143.17, 14.29, 50.21, HAlign::Center, 139.73, 21.96, 139.70, 21.96, 141.82, 17.16, "PESO_BANDA",
            HAlign::Right, 7, false, "#,0.000;-#,0.000" },
        { "Peso Total", 165.66, 12.44, 50.21, HAlign::Center, 161.16, 21.96, 161.13, 21.96, 163.51, 17.16, "PESO_TOTAL",
            HAlign::Right, 7, false, "#,0.000;-#,0.000" },
        { "Acabamento", 187.36, 14.29, 50.21, HAlign::Center, 182.86, 21.96, 182.83, 21.96, 184.15, 19.86, "ACABAMENTO",
            HAlign::Center, 7, true, "" },
        { "Conforme Para", 219.33, 17.99, 50.28, HAlign::Center, 204.45, 50.80, 204.52, 50.80, 205.31, 48.73, "STATUS",
            HAlign::Center, 6, true, "" },
        // Anomaly codes wrap inside the line (which grows like the others)
        // rather than lose a code: the first ones matter most.
        { "Motivo Desclassificação", 256.16, 27.47, 50.27, HAlign::Center, 255.11, 29.37, 255.06, 29.40, 257.70, 24.25,
            "ANOMALIAS", HAlign::Center, 6, true, "" },
    } };

    // How each grid column goes into the spreadsheet: a number in the format
    // its print shows (lot and sequence plainly, weights with three
    // decimals), or the printed text (SISBOV and D.I.A. keep their zeros).
    struct SheetColumn
    {
        bool number;
        const char *format;
    };
    const std::array<SheetColumn, kGrid.size()> kSheetColumns { {
        { true, "" }, // Lote
        { true, "" }, // Seq.
        { false, "" }, // Banda
        { false, "" }, // Habilitação
        { false, "" }, // SISBOV
        { false, "" }, // D.I.A.
        { false, "" }, // Idade
        { false, "" }, // Sexo
        { true, "#,##0.000" }, // Peso Banda
        { true, "#,##0.000" }, // Peso Total
        { false, "" }, // Acabamento
        { false, "" }, // Conforme Para
        { false, "" }, // Motivo Desclassificação
    } };

    constexpr double kCellTextTop = 0.53;
    constexpr double kConformeParaTextTop = 0.59;
    constexpr double kCellTextHeight = 3.05;

    FontSpec arial(double points, bool bold = false, bool italic = false)
    {
        return FontSpec::arial(points, bold, italic);
    }

    // A right-aligned caption placed by its right edge, as the layout gives it.
    Label &addRightCaption(
        Band &band, const QString &caption, double rightEdge, double top, double width, double height)
    {
        return band.addLabel(caption, { rightEdge - width, top, width, height }, arial(8, true), HAlign::Right);
    }

    // Removes leading and trailing characters with codes up to 32.
    QString trimControl(const QString &text)
    {
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && text.at(begin).unicode() <= 32)
            ++begin;
        while (end > begin && text.at(end - 1).unicode() <= 32)
            --end;
        return text.mid(begin, end - begin);
    }

    // A line with anomaly codes is printed with a red "Conforme Para".
    bool markedLine(const QVariant &anomalias)
    {
        return !trimControl(anomalias.isValid() && !anomalias.isNull() ? anomalias.toString() : QString()).isEmpty();
    }

    // A value of the summary's blocks, printed without a format: numbers as
    // numbers, the rest as its text, null as an empty cell.
    SheetCell summaryCell(const QVariant &value, const DisplayLocale &locale)
    {
        if (!value.isValid() || value.isNull())
            return SheetCell::blank();
        if (platform::db::holdsNumber(value))
            return SheetCell::fromNumber(value.toDouble());
        return SheetCell::fromText(displayText(value, QString(), locale));
    }

    // The main query's pipeline, whose fields are typed as the layout reads them:
    // DATA_ABATE is a date whatever form the driver hands the bound value back in
    // (a date from Oracle, the date's text from the embedded database).
    //
    // On a day without rows the header and footer fields that every row
    // carries (line, date, inspection service, situation, user) come from
    // the run itself, so the sheet still says what it covers.
    class RelatorioPipeline : public QueryPipeline
    {
    public:
        using QueryPipeline::QueryPipeline;

        // Field values read while the query has no row; cleared by an empty map.
        void setValuesWithoutRows(QVariantMap values) { m_withoutRows = std::move(values); }

        QVariant value(const QString &field) const override
        {
            if (!m_withoutRows.isEmpty() && query().isOpen() && query().recordCount() == 0) {
                query().fieldByName(field); // an unknown field is an error, rows or not
                return m_withoutRows.value(field.toUpper());
            }
            QVariant v = QueryPipeline::value(field);
            if (v.isValid() && v.userType() != QMetaType::QDateTime
                && field.compare(QLatin1String("DATA_ABATE"), Qt::CaseInsensitive) == 0)
                v = platform::db::fromDays(query().fieldByName(field).asDateTime());
            return v;
        }

    private:
        QVariantMap m_withoutRows;
    };

    // One tally row: a text and its quantity under a key of CLAUSULA_IN.
    void InsereContagemClausulaIn(int32_t chave, const QString &texto, double quantidade)
    {
        platform::db::Query q(data::dbConnection());
        q.addLine(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)"));
        q.addLine(QStringLiteral("VALUES ( :CHAVE , :HABILITACAO, :QTDE )"));
        q.param(QStringLiteral("CHAVE")).setInt32(chave);
        q.param(QStringLiteral("HABILITACAO")).setString(texto);
        q.param(QStringLiteral("QTDE")).setDouble(quantidade);
        q.execute();
    }

} // namespace

struct MapaReport::Private
{
    explicit Private(const MapaState &state)
        : state(state)
        , qRelatorio(data::dbConnection())
        , qTotal(data::dbConnection())
        , qAnomalias(data::dbConnection())
        , qLegenda(data::dbConnection())
        , ppBDEPipeline1(qRelatorio)
        , ppBDEPipeline3(qTotal)
        , ppBDEPipeline6(qLegenda)
    {
        qRelatorio.setSql(sqlText(QStringLiteral("report.sql")));
        qTotal.setSql(sqlText(QStringLiteral("total.sql")));
        qAnomalias.setSql(sqlText(QStringLiteral("anomalias.sql")));
        qLegenda.setSql(sqlText(QStringLiteral("legenda.sql")));
        buildPage();
        buildHeader();
        buildDetail();
        buildNoRows();
        buildFooter();
        buildSummary();
    }

    // Members go in reverse order of declaration: the report first, then the
    // pipelines, then the queries they read.
    const MapaState &state;
    platform::db::Query qRelatorio;
    platform::db::Query qTotal;
    platform::db::Query qAnomalias;
    platform::db::Query qLegenda;
    RelatorioPipeline ppBDEPipeline1;
    QueryPipeline ppBDEPipeline3;
    QueryPipeline ppBDEPipeline6;
    Report ppRelatorio;
    // The printed grid rows, offered to the preview's CSV export.
    std::unique_ptr<platform::reporting::FunctionRowsProvider> csvRows;
    // The grid and the summary, offered to the spreadsheet export.
    std::unique_ptr<platform::reporting::FunctionWorkbookProvider> sheets;

    Image *ppImage1 = nullptr;
    Label *ppLblProcedencia = nullptr;
    Label *ppLblLote = nullptr;
    Label *ppLblCamara = nullptr;
    Label *ppLblIdade = nullptr;
    Label *ppLabel7 = nullptr;
    SystemVariable *ppSystemVariable1 = nullptr;
    Region *ppRegionConformePara = nullptr;
    Shape *ppShape18 = nullptr;
    DBText *ppDBText24 = nullptr;
    SubReport *ppSubReport1 = nullptr;
    SubReport *ppSubReport5 = nullptr;
    Region *ppRegionaAssinaturas = nullptr;

    void buildPage();
    void buildHeader();
    void buildDetail();
    void buildNoRows();
    void buildFooter();
    void buildSummary();
    void buildTotalsBlock(ChildReport &block);
    void buildLegendBlock(ChildReport &block);
    void buildSignatures(Region &region);

    void ppRelatorioBeforePrint();
    void valuesWithoutRows();
    void documentInfo();
    QString fileStem();
    void ppHeaderBand1BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppSummaryBand1BeforePrint();
    void MontaLegendaAnomalias();
    void bindRunParameters(platform::db::Query &query) const;
};

void MapaReport::Private::buildPage()
{
    PageSetup &setup = ppRelatorio.pageSetup();
    setup.paper = QPageSize(QPageSize::A4);
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    setup.documentName = QStringLiteral("Report");
    // The thirteen columns, the anomalies and the signatures fill the
    // landscape width: a portrait choice in the print dialog must not drop them.
    setup.fixedPaper = true;
    ppRelatorio.setPipeline(&ppBDEPipeline1);
    ppRelatorio.setBeforePrint([this] { ppRelatorioBeforePrint(); });
    ppRelatorio.setFileNameProvider([this] { return fileStem(); });
}

void MapaReport::Private::buildHeader()
{
    Band &header = ppRelatorio.pageHeader();
    header.setHeight(kHeaderHeight);
    header.setBeforePrint([this] { ppHeaderBand1BeforePrint(); });

    ppImage1 = &header.addImage({ 0.00, 0.17, 44.98, 16.40 });
    ppImage1->setName(QStringLiteral("ppImage1"));
    header.addLabel(QStringLiteral("Relatório de Abate por Tipificação"), { 200.82, 11.11, 82.82, 5.82 },
        arial(14, true), HAlign::Right);
    header.addShape({ 0.00, 17.49, kPrintableWidth, 29.90 });

    addRightCaption(header, QStringLiteral("Linha Produção:"), 26.99, 18.79, 24.87, 3.44);
    header.addDBText(QStringLiteral("DESCRICAO_LINHA"), { 28.05, 18.79, 105.30, 3.44 }, arial(8));
    addRightCaption(header, QStringLiteral("Data do Abate:"), 26.99, 22.75, 21.70, 3.44);
    header.addDBText(QStringLiteral("DATA_ABATE"), { 28.05, 22.75, 26.99, 3.44 }, arial(8))
        .setDisplayFormat(QStringLiteral("dd/mm/yyyy"));

    // The four filter lists take the width of their text.
    auto filterList = [&header](const char *name, double top, double height) {
        Label &label = header.addLabel(QString(), { 28.05, top, 100.00, height }, arial(8));
        label.setName(QLatin1String(name));
        label.setAutoSize(true);
        return &label;
    };
    addRightCaption(header, QStringLiteral("Habilitação:"), 26.99, 26.72, 16.09, 3.39);
    ppLblProcedencia = filterList("ppLblProcedencia", 26.72, 3.30);
    addRightCaption(header, QStringLiteral("Lote:"), 26.72, 30.69, 6.77, 3.30);
    ppLblLote = filterList("ppLblLote", 30.69, 3.30);
    addRightCaption(header, QStringLiteral("Câmara:"), 26.99, 34.40, 11.09, 3.30);
    ppLblCamara = filterList("ppLblCamara", 34.40, 3.30);
    addRightCaption(header, QStringLiteral("Idade"), 26.99, 38.37, 7.94, 3.70);
    ppLblIdade = filterList("ppLblIdade", 38.37, 3.70);

    header.addLabel(QStringLiteral("Situação:"), { 14.29, 42.53, 12.70, 3.44 }, arial(8, true));
    header.addDBText(QStringLiteral("SITUACAO_FILTRO"), { 28.05, 42.53, 26.99, 3.44 }, arial(8));

    // Right-aligned and sized to its text, so it grows to the left of 270.14.
    DBText &sif = header.addDBText(
        QStringLiteral("SIF"), { 270.14 - 100.00, 42.07, 100.00, 3.70 }, arial(8, false, true), HAlign::Right);
    sif.setAutoSize(true);

    Shape &formCodeBox = header.addShape({ 273.26, 41.06, 10.58, 6.35 });
    formCodeBox.setFillColor(kLightGrey);
    formCodeBox.setPenWidth(0);
    header.addLabel(QStringLiteral("R10"), { 275.37, 41.86, 7.14, 4.76 }, arial(11, true), HAlign::Right);

    for (const GridColumn &column : kGrid)
        header.addShape({ column.headLeft, 46.88, column.headWidth, 7.63 });
    for (const GridColumn &column : kGrid) {
        header.addLabel(QString::fromUtf8(column.caption),
            { column.captionLeft, column.captionTop, column.captionWidth, 2.91 }, arial(7, true), column.captionAlign);
    }
}

void MapaReport::Private::buildDetail()
{
    Band &detail = ppRelatorio.detail();
    detail.setHeight(kDetailHeight);
    detail.setDynamicHeight(true);
    detail.setMaxLinesPerPage(kLinesPerPage);
    detail.setBeforePrint([this] { ppDetailBand1BeforePrint(); });

    for (size_t i = 0; i < kGrid.size(); ++i) {
        const GridColumn &column = kGrid[i];
        if (int(i) == kConformeParaColumn) {
            // A region that moves and grows as one piece; its cell and text
            // are relative to the region's left edge.
            ppRegionConformePara = &detail.addRegion({ column.cellLeft, 0.00, 50.71, kDetailHeight });
            ppRegionConformePara->setName(QStringLiteral("ppRegionConformePara"));
            ppRegionConformePara->setPenWidth(0);
            ppRegionConformePara->setFillColor(Qt::transparent);
            ppShape18 = &ppRegionConformePara->addShape({ 0.00, 0.00, column.cellWidth, kDetailHeight });
            ppShape18->setName(QStringLiteral("ppShape18"));
            ppShape18->setStretchWithParent(true);
            ppDBText24 = &ppRegionConformePara->addDBText(QLatin1String(column.field),
                { column.textLeft - column.cellLeft, kConformeParaTextTop, column.textWidth, kCellTextHeight },
                arial(column.fontSize), column.textAlign);
            ppDBText24->setName(QStringLiteral("ppDBText24"));
            ppDBText24->setWordWrap(true);
            continue;
        }
        Shape &cell = detail.addShape({ column.cellLeft, 0.00, column.cellWidth, kDetailHeight });
        cell.setStretchWithParent(true);
        DBText &text = detail.addDBText(QLatin1String(column.field),
            { column.textLeft, kCellTextTop, column.textWidth, kCellTextHeight }, arial(column.fontSize),
            column.textAlign);
        text.setWordWrap(column.wordWrap);
        text.setDisplayFormat(QLatin1String(column.displayFormat));
    }
}

// One line under the column heads when the day has no half carcass for the
// filters, across the whole grid, in the measures of a detail line.
void MapaReport::Private::buildNoRows()
{
    Band &band = ppRelatorio.noData();
    band.setHeight(kDetailHeight);
    const GridColumn &last = kGrid.back();
    const double gridWidth = last.cellLeft + last.cellWidth;
    band.addShape({ 0.00, 0.00, gridWidth, kDetailHeight });
    band.addLabel(kNoRows, { kGrid.front().textLeft, kCellTextTop, gridWidth - 2 * kGrid.front().textLeft, kCellTextHeight },
            arial(7), HAlign::Center)
        .setName(QStringLiteral("ppLblSemRegistros"));
}

void MapaReport::Private::buildFooter()
{
    Band &footer = ppRelatorio.pageFooter();
    footer.setHeight(kFooterHeight);

    footer.addLine({ 0.00, 5.91, kPrintableWidth, 0.00 }, Line::Position::Top);
    footer.addLabel(QStringLiteral("KORVELIN Software"), { 0.79, 5.91, 25.82, 3.30 }, arial(8));
    footer.addLabel(QStringLiteral("Usuario:"), { 104.51, 5.91, 10.58, 3.18 }, arial(8))
        .setName(QStringLiteral("ppNomeUsuario"));
    footer.addDBText(QStringLiteral("USUARIO"), { 116.68, 5.91, 51.07, 3.18 }, arial(8));
    ppLabel7 = &footer.addLabel(QStringLiteral("Emissão:"), { 221.99, 5.91, 11.64, 3.18 }, arial(8));
    ppLabel7->setName(QStringLiteral("ppLabel7"));
    ppSystemVariable1
        = &footer.addSystemVariable(SystemVariable::Type::PrintDateTime, { 234.42, 5.82, 14.29, 3.70 }, arial(8));
    ppSystemVariable1->setName(QStringLiteral("ppSystemVariable1"));
    ppSystemVariable1->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    SystemVariable &page
        = footer.addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 }, arial(8));
    page.setName(QStringLiteral("ppSystemVariable2"));
    page.setPageTextForm(QStringLiteral("Page %1"));
}

void MapaReport::Private::buildSummary()
{
    Band &summary = ppRelatorio.summary();
    summary.setHeight(kSummaryHeight);
    summary.setDynamicHeight(true);
    summary.setBeforePrint([this] { ppSummaryBand1BeforePrint(); });

    ppSubReport1 = &summary.addSubReport({ 0.00, 1.94, kPrintableWidth, 4.23 });
    ppSubReport1->setName(QStringLiteral("ppSubReport1"));
    ppSubReport1->report().setPipeline(&ppBDEPipeline3);
    buildTotalsBlock(ppSubReport1->report());

    ppSubReport5 = &summary.addSubReport({ 0.00, 8.14, kPrintableWidth, 5.03 });
    ppSubReport5->setName(QStringLiteral("ppSubReport5"));
    ppSubReport5->report().setPipeline(&ppBDEPipeline6);
    ppSubReport5->setShiftRelativeTo(ppSubReport1, kLegendBelowTotals);
    buildLegendBlock(ppSubReport5->report());

    summary.addLabel(kBlankCaption, { 1.85, 14.59, 3.18, 2.52 }, arial(8)).setName(QStringLiteral("L1"));

    ppRegionaAssinaturas = &summary.addRegion({ 0.00, 17.93, 283.90, 21.76 });
    ppRegionaAssinaturas->setName(QStringLiteral("ppRegionaAssinaturas"));
    ppRegionaAssinaturas->setPenWidth(0);
    ppRegionaAssinaturas->setShiftRelativeTo(ppSubReport5, kSignaturesBelowLegend);
    buildSignatures(*ppRegionaAssinaturas);
}

void MapaReport::Private::buildTotalsBlock(ChildReport &block)
{
    Band &title = block.title();
    title.setHeight(17.99);
    Shape &headingBox = title.addShape({ 0.00, 6.88, 63.24, 6.35 });
    headingBox.setFillColor(kSilver);
    title.addLabel(QStringLiteral("Total de Meias Carcaças"), { 1.85, 8.20, 36.83, 3.81 }, arial(9, true));
    title.addShape({ 0.00, 12.97, 41.80, 5.03 });
    title.addLabel(QStringLiteral("Status"), { 1.85, 14.02, 8.09, 3.26 }, arial(8));
    title.addShape({ 41.54, 12.97, 21.70, 5.03 });
    title.addLabel(QStringLiteral("Quantidade"), { 45.77, 14.29, 12.62, 2.88 }, arial(7), HAlign::Right);

    Band &line = block.detail();
    line.setHeight(3.44);
    for (const double left : { 0.00, 41.54, 62.97 })
        line.addLine({ left, 0.00, 0.00, 3.44 }, Line::Position::Left);
    line.addDBText(QStringLiteral("STATUS"), { 1.85, 0.27, 36.51, 2.91 }, arial(7));
    line.addDBText(QStringLiteral("QUANTIDADE"), { 46.30, 0.27, 12.17, 2.91 }, arial(7), HAlign::Right);

    Band &closing = block.summary();
    closing.setHeight(13.49);
    closing.setDynamicHeight(true);
    closing.addShape({ 0.00, 0.00, 62.94, 4.50 }).setFillColor(Qt::transparent);
    closing.addLine({ 41.54, 0.00, 0.00, 4.23 }, Line::Position::Left);
    closing.addDBCalc(QStringLiteral("QUANTIDADE"), { 46.30, 0.53, 12.17, 2.91 }, arial(7), HAlign::Right);
    closing.addLabel(kBlankCaption, { 1.85, 6.62, 3.18, 3.70 }, arial(8)).setName(QStringLiteral("L3"));
}

void MapaReport::Private::buildLegendBlock(ChildReport &block)
{
    Band &title = block.title();
    title.setHeight(14.55);
    title.addLabel(QStringLiteral("Motivo Desclassificações"), { 0.53, 1.85, 38.65, 3.81 }, arial(9, true));
    title.addShape({ 0.27, 7.14, 166.16, 7.41 }).setFillColor(kLightGrey);
    title.addShape({ 14.29, 7.14, 0.27, 7.41 });
    title.addShape({ 148.43, 7.14, 0.27, 7.41 });
    title.addLabel(QStringLiteral("Código"), { 1.32, 9.79, 11.11, 3.44 }, arial(8), HAlign::Right);
    title.addLabel(QStringLiteral("Descrição"), { 16.67, 9.79, 12.62, 3.26 }, arial(8));
    title.addLabel(QStringLiteral("Quantidade"), { 150.02, 10.05, 14.55, 3.18 }, arial(8), HAlign::Right);

    Band &line = block.detail();
    line.setHeight(4.76);
    line.addShape({ 0.27, 0.00, 14.55, 4.76 });
    line.addShape({ 14.29, 0.00, 134.41, 4.76 });
    line.addShape({ 148.43, 0.00, 17.99, 4.76 });
    line.addDBText(QStringLiteral("CODIGO"), { 1.59, 0.53, 10.85, 3.44 }, arial(8), HAlign::Right);
    line.addDBText(QStringLiteral("DESCRICAO"), { 16.67, 0.53, 128.85, 3.44 }, arial(8));
    line.addDBText(QStringLiteral("QTDE"), { 151.61, 0.53, 11.38, 3.44 }, arial(8), HAlign::Right);

    Band &closing = block.summary();
    closing.setHeight(12.70);
    closing.setDynamicHeight(true);
    closing.addShape({ 0.27, 0.00, 165.86, 4.76 });
    closing.addLabel(QStringLiteral("Total"), { 5.82, 0.79, 6.62, 3.44 }, arial(8, true));
    closing.addDBCalc(QStringLiteral("QTDE"), { 145.79, 0.79, 17.20, 3.18 }, arial(8), HAlign::Right);
    closing.addLabel(kBlankCaption, { 1.81, 6.51, 3.18, 3.70 }, arial(8)).setName(QStringLiteral("L2"));
}

void MapaReport::Private::buildSignatures(Region &region)
{
    struct Signature
    {
        double ruleLeft;
        double captionLeft;
        const char *caption;
    };
    const Signature signatures[] = {
        { 2.80, 12.85, "Inspetor de Qualidade" },
        { 112.07, 122.13, "Supervisor de Qualidade" },
        { 206.19, 216.85, "Garantia de Qualidade" },
    };
    for (const Signature &s : signatures) {
        region.addLine({ s.ruleLeft, 13.12, 58.74, 0.00 }, Line::Position::Top);
        region.addLabel(
            QString::fromUtf8(s.caption), { s.captionLeft, 14.32, 38.63, 3.44 }, arial(8, true), HAlign::Center);
    }
}

// ---- band logic -------------------------------------------------------

void MapaReport::Private::ppRelatorioBeforePrint()
{
    // The tag goes to 1 before the attempt: the logo is asked for at most
    // once in the life of the report, also when that attempt fails.
    if (ppImage1->isVisible() && ppImage1->tag() == 0) {
        ppImage1->setTag(1);
        try {
            const std::optional<QImage> logo = data::LogotipoEmpresa();
            if (logo)
                ppImage1->setImage(*logo);
            else
                ppImage1->clear();
        } catch (const std::exception &) {
            // The header prints without a logo; no message.
        }
    }
    ppLblCamara->setCaption(state.listaCamaraFiltro);
    ppLblLote->setCaption(state.listaLoteFiltro);
    ppLblProcedencia->setCaption(state.listaProcedenciaFiltro);
    ppLblIdade->setCaption(state.listaIdadeFiltro);
    valuesWithoutRows();
    documentInfo();
}

// What a PDF of the map says about itself: the report, its line and day, the
// database user who produced it and the module that wrote it.
void MapaReport::Private::documentInfo()
{
    const auto firstValue = [this](const char *field) -> QString {
        const QString name = QLatin1String(field);
        if (!qRelatorio.isOpen())
            return {};
        if (qRelatorio.recordCount() == 0)
            return ppBDEPipeline1.value(name).toString();
        const QVariant &v = qRelatorio.cell(0, qRelatorio.fieldByName(name).index());
        return v.isValid() && !v.isNull() ? v.toString() : QString();
    };
    DocumentInfo info;
    info.title = QStringLiteral("Relatório de Abate por Tipificação — %1 — %2")
                     .arg(firstValue("DESCRICAO_LINHA"), state.dataAbate.toString(QStringLiteral("dd/MM/yyyy")));
    info.author = firstValue("USUARIO");
    info.creator = QStringLiteral("phmap %1").arg(QLatin1String(PHMAP_VERSION));
    ppRelatorio.setDocumentInfo(info);
}

// The name the map's files are offered under, in the words of the map:
// "Mapa pH - <line> - <day>", the day as yyyy-MM-dd so that a folder of maps
// sorts by day. Asked when a file dialog opens, also before the print dialog
// of a run whose pages are not produced yet: the line comes from the run's
// first row, else from the line table.
QString MapaReport::Private::fileStem()
{
    QString line;
    if (qRelatorio.isOpen() && qRelatorio.recordCount() > 0) {
        const QVariant &v = qRelatorio.cell(0, qRelatorio.fieldByName(QStringLiteral("DESCRICAO_LINHA")).index());
        if (v.isValid() && !v.isNull())
            line = v.toString();
    } else {
        try {
            platform::db::Query linha(data::dbConnection());
            linha.setSql(sqlText(QStringLiteral("cabecalho_linha.sql")));
            linha.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(state.idLinhaProducao);
            linha.open();
            if (linha.recordCount() > 0) {
                linha.first();
                line = linha.fieldByName(QStringLiteral("DESCRICAO_LINHA")).asString();
            }
        } catch (const platform::db::DbError &) {
            // A name without its line still names the file; the write goes on.
        }
    }
    QStringList parts { QStringLiteral("Mapa pH") };
    if (!line.trimmed().isEmpty())
        parts << line.trimmed();
    if (state.dataAbate.isValid())
        parts << state.dataAbate.toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QStringLiteral(" - "));
}

// The run's own values for the header and footer of a day without rows: the
// line's description and inspection service as the line table gives them,
// the user of the session, the chosen date and situation.
void MapaReport::Private::valuesWithoutRows()
{
    if (!qRelatorio.isOpen() || qRelatorio.recordCount() > 0) {
        ppBDEPipeline1.setValuesWithoutRows({});
        return;
    }
    QVariantMap values;
    platform::db::Query linha(data::dbConnection());
    linha.setSql(sqlText(QStringLiteral("cabecalho_linha.sql")));
    linha.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(state.idLinhaProducao);
    linha.open();
    if (linha.recordCount() > 0) {
        linha.first();
        for (const char *field : { "DESCRICAO_LINHA", "SIF", "USUARIO" }) {
            platform::db::Field &f = linha.fieldByName(QLatin1String(field));
            if (!f.isNull())
                values.insert(QLatin1String(field), f.asString());
        }
    }
    if (state.dataAbate.isValid())
        values.insert(QStringLiteral("DATA_ABATE"), state.dataAbate.startOfDay());
    // As the main statement words it: 0 and 1 by name, any other index "Todas".
    values.insert(QStringLiteral("SITUACAO_FILTRO"),
        QString::fromUtf8(kSituacoes[state.situacao == 0 || state.situacao == 1 ? state.situacao : 2]));
    ppBDEPipeline1.setValuesWithoutRows(values);
}

void MapaReport::Private::ppHeaderBand1BeforePrint()
{
    // The header prints before the footer of its page, so the footer follows
    // the switch as it stands now.
    ppLabel7->setVisible(state.ImprimiDataEmissao);
    ppSystemVariable1->setVisible(state.ImprimiDataEmissao);
}

void MapaReport::Private::ppDetailBand1BeforePrint()
{
    // Both colours are set on every line, so a marked line never leaves its
    // red to the next.
    const bool marked = markedLine(ppBDEPipeline1.value(QStringLiteral("ANOMALIAS")));
    ppShape18->setFillColor(marked ? kMarkRed : QColor(Qt::white));
    ppDBText24->setTextColor(marked ? QColor(Qt::white) : QColor(Qt::black));
}

void MapaReport::Private::ppSummaryBand1BeforePrint()
{
    MontaLegendaAnomalias();

    qLegenda.close();
    qLegenda.open();

    const bool legend = qLegenda.recordCount() > 0;
    ppSubReport5->setVisible(legend);
    if (legend)
        ppRegionaAssinaturas->setShiftRelativeTo(ppSubReport5, kSignaturesBelowLegend);
    else
        ppRegionaAssinaturas->setShiftRelativeTo(ppSubReport1, kSignaturesBelowTotals);
}

void MapaReport::Private::MontaLegendaAnomalias()
{
    // Key 6 carries two lists: the run's age filter, read by the anomaly
    // query when filtrarIdade is 1, and the anomaly tally, read by the legend.
    // States of key 6 here:
    //   (anything) --clear, write the run's ages--> age list
    //   age list --Q_Anomalias opened (all rows fetched)--> age list, no longer needed
    //   age list --clear, one row per code--> tally
    // so every production, the second one of a run included, filters the
    // anomalies by the run's ages, never by the previous tally.
    data::LimpaClausulaIn(5);
    data::LimpaClausulaIn(6);
    const bool byAge = state.filtrarIdade == 1;
    if (byAge) {
        for (const int32_t idade : state.idadesDaExecucao)
            data::InsereClausulaIn(6, data::TaggedValue::integer(idade));
    }

    qAnomalias.close();
    bindRunParameters(qAnomalias);
    qAnomalias.open();
    qAnomalias.first();
    if (byAge)
        data::LimpaClausulaIn(6);

    platform::db::Field &sigla = qAnomalias.fieldByName(QStringLiteral("SIGLA"));
    platform::db::Field &anomalias = qAnomalias.fieldByName(QStringLiteral("ANOMALIAS"));
    while (!qAnomalias.eof()) {
        InsereContagemClausulaIn(5, sigla.asString(), 1);
        if (!anomalias.isNull()) {
            for (const QString &item : splitAnomalias(anomalias.asString())) {
                try {
                    InsereContagemClausulaIn(6, item, 1);
                } catch (const platform::db::DbError &) {
                    // One code that cannot be written is left out of the
                    // legend; the rest of the tally goes on.
                }
            }
        }
        qAnomalias.next();
    }
}

void MapaReport::Private::bindRunParameters(platform::db::Query &query) const
{
    query.param(QStringLiteral("ID_LINHA_PRODUCAO")).setDouble(state.idLinhaProducao);
    platform::db::Param &data = query.param(QStringLiteral("DATA_ABATE"));
    if (state.dataAbate.isValid())
        data.setDate(platform::db::toDays(state.dataAbate));
    else
        data.setNull(platform::db::ParamKind::Date);
    query.param(QStringLiteral("SITUACAO")).setInt32(state.situacao);
    query.param(QStringLiteral("FILTRARPROCEDENCIA")).setInt32(state.filtrarProcedencia);
    query.param(QStringLiteral("FILTRARLOTE")).setInt32(state.filtrarLote);
    query.param(QStringLiteral("FILTRARCAMARA")).setInt32(state.filtrarCamara);
    query.param(QStringLiteral("FILTRARIDADE")).setInt32(state.filtrarIdade);
}

// ---- MapaReport -------------------------------------------------------

MapaReport::MapaReport(const MapaState &state)
    : d(std::make_unique<Private>(state))
{
    d->csvRows = std::make_unique<platform::reporting::FunctionRowsProvider>(
        [this] { return gridCaptions(); }, [this] { return gridRows(); });
    d->ppRelatorio.setRowsProvider(d->csvRows.get());
    d->sheets = std::make_unique<platform::reporting::FunctionWorkbookProvider>([this] { return workbook(); });
    d->ppRelatorio.setWorkbookProvider(d->sheets.get());
}

MapaReport::~MapaReport() = default;

platform::reporting::Report &MapaReport::ppRelatorio()
{
    return d->ppRelatorio;
}

platform::db::Query &MapaReport::Q_Relatorio()
{
    return d->qRelatorio;
}

platform::db::Query &MapaReport::Q_Total()
{
    return d->qTotal;
}

platform::db::Query &MapaReport::Q_Anomalias()
{
    return d->qAnomalias;
}

platform::db::Query &MapaReport::qLegendaAnomalias()
{
    return d->qLegenda;
}

void MapaReport::bindRunParameters(platform::db::Query &query) const
{
    d->bindRunParameters(query);
}

void MapaReport::setClock(std::function<QDateTime()> clock)
{
    d->ppRelatorio.setClock(std::move(clock));
}

QStringList MapaReport::gridCaptions() const
{
    QStringList captions;
    for (const GridColumn &column : kGrid)
        captions << QString::fromUtf8(column.caption);
    return captions;
}

QList<QStringList> MapaReport::gridRows() const
{
    QList<QStringList> rows;
    platform::db::Query &q = d->qRelatorio;
    if (!q.isOpen())
        return rows;
    const DisplayLocale &locale = d->ppRelatorio.displayLocale();
    std::array<int, kGrid.size()> fields {};
    for (size_t i = 0; i < kGrid.size(); ++i)
        fields[i] = q.fieldByName(QLatin1String(kGrid[i].field)).index();
    // Raw cells, so the report's cursor (the query's own) stays where it is.
    rows.reserve(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        QStringList values;
        values.reserve(int(kGrid.size()));
        for (size_t i = 0; i < kGrid.size(); ++i)
            values << displayText(q.cell(row, fields[i]), QLatin1String(kGrid[i].displayFormat), locale);
        rows << values;
    }
    return rows;
}

Workbook MapaReport::workbook() const
{
    const DisplayLocale &locale = d->ppRelatorio.displayLocale();
    Workbook book;
    book.title = d->ppRelatorio.documentInfo().title;
    book.author = d->ppRelatorio.documentInfo().author;
    if (d->ppRelatorio.hasClock())
        book.created = d->ppRelatorio.now();

    Sheet grid;
    grid.name = QStringLiteral("Meias Carcaças");
    grid.captions = gridCaptions();
    platform::db::Query &q = d->qRelatorio;
    if (q.isOpen()) {
        std::array<int, kGrid.size()> fields {};
        for (size_t i = 0; i < kGrid.size(); ++i)
            fields[i] = q.fieldByName(QLatin1String(kGrid[i].field)).index();
        const int anomalias = q.fieldByName(QStringLiteral("ANOMALIAS")).index();
        CellStyle marked;
        marked.fill = kMarkRed;
        marked.textColor = Qt::white;
        grid.rows.reserve(q.recordCount());
        // Raw cells, as gridRows reads them: the report's cursor stays put.
        for (int row = 0; row < q.recordCount(); ++row) {
            SheetRow cells;
            cells.reserve(int(kGrid.size()));
            for (size_t i = 0; i < kGrid.size(); ++i) {
                const QVariant &value = q.cell(row, fields[i]);
                const SheetColumn &column = kSheetColumns[i];
                CellStyle style;
                style.numberFormat = QLatin1String(column.format);
                if (int(i) == kConformeParaColumn && markedLine(q.cell(row, anomalias)))
                    style = marked;
                if (!value.isValid() || value.isNull())
                    cells << SheetCell::blank(style);
                else if (column.number && platform::db::holdsNumber(value))
                    cells << SheetCell::fromNumber(value.toDouble(), style);
                else
                    cells << SheetCell::fromText(
                        displayText(value, QLatin1String(kGrid[i].displayFormat), locale), style);
            }
            grid.rows << cells;
        }
    }
    book.sheets << grid;

    // The summary's two blocks, one under the other with a blank row between,
    // in their printed words; the legend only when it was printed.
    CellStyle bold;
    bold.bold = true;
    Sheet summary;
    summary.name = QStringLiteral("Totais");
    const auto text = [](const char *caption, const CellStyle &style = {}) {
        return SheetCell::fromText(QString::fromUtf8(caption), style);
    };
    summary.rows << SheetRow { text("Total de Meias Carcaças", bold) };
    summary.rows << SheetRow { text("Status"), text("Quantidade") };
    double total = 0;
    platform::db::Query &totals = d->qTotal;
    if (totals.isOpen()) {
        const int status = totals.fieldByName(QStringLiteral("STATUS")).index();
        const int quantidade = totals.fieldByName(QStringLiteral("QUANTIDADE")).index();
        for (int row = 0; row < totals.recordCount(); ++row) {
            const QVariant &count = totals.cell(row, quantidade);
            total += count.toDouble();
            summary.rows << SheetRow { summaryCell(totals.cell(row, status), locale), summaryCell(count, locale) };
        }
    }
    summary.rows << SheetRow { SheetCell::blank(), SheetCell::fromNumber(total) };

    platform::db::Query &legend = d->qLegenda;
    if (legend.isOpen() && legend.recordCount() > 0) {
        summary.rows << SheetRow {};
        summary.rows << SheetRow { text("Motivo Desclassificações", bold) };
        summary.rows << SheetRow { text("Código"), text("Descrição"), text("Quantidade") };
        const int codigo = legend.fieldByName(QStringLiteral("CODIGO")).index();
        const int descricao = legend.fieldByName(QStringLiteral("DESCRICAO")).index();
        const int qtde = legend.fieldByName(QStringLiteral("QTDE")).index();
        double occurrences = 0;
        for (int row = 0; row < legend.recordCount(); ++row) {
            const QVariant &count = legend.cell(row, qtde);
            occurrences += count.toDouble();
            summary.rows << SheetRow { summaryCell(legend.cell(row, codigo), locale),
                summaryCell(legend.cell(row, descricao), locale), summaryCell(count, locale) };
        }
        summary.rows << SheetRow { text("Total", bold), SheetCell::blank(), SheetCell::fromNumber(occurrences) };
    }
    book.sheets << summary;
    return book;
}

} // namespace report
