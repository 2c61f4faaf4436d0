// phmap resumo: the pH summary of one production line over a range of days
// without a display: the figures read as the summary window reads them, the
// pages of the summary report to PDF or PNG, its tables to a spreadsheet with
// native charts or to CSV files (one per table).
#include "cli/Command.h"
#include "cli/CommandSupport.h"

#include "data/DatabaseRoutines.h"
#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/compat/Paths.h"
#include "platform/db/Error.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/TableRows.h"
#include "platform/reporting/XlsxDevice.h"
#include "report/TF_RMapaRegistroPHV10.h"
#include "report/TextToInteger.h"
#include "report/WindowControls.h"
#include "report/summary/SummaryReport.h"
#include "report/summary/SummaryWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTimeZone>
#include <memory>
#include <optional>

namespace phmap::cli {

namespace {

    // Shared by --from and --to, so each error names the option the bad date came with. The shape
    // is checked first, then the day: a day 30 in February passes the pattern but is refused here.
    QDate dateValue(const QCommandLineParser &parser, const QCommandLineOption &option)
    {
        const QString text = parser.value(option);
        const QDate date = whole(text, "\\d{4}-\\d{2}-\\d{2}") ? QDate::fromString(text, Qt::ISODate) : QDate();
        if (!date.isValid())
            throw UsageError(QStringLiteral("--%1 recebe exatamente uma data como YYYY-MM-DD, não '%2'")
                                 .arg(option.names().first(), text));
        return date;
    }

} // namespace

// Checks every option before reading settings or connecting, and collects the filters into one
// SummaryRequest. It checks the line against the map window's list, reads the figures once, and
// builds one summary report that every output device reads. Exit codes follow the same split as
// render: ExitUsage for options, ExitFailure for settings, connection, line or database errors.
int runResumo(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gera o resumo de pH (números, histograma, grupos, dias e motivos) "
                                                    "de uma linha de produção num período, sem tela."));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
        QStringLiteral("Arquivo de configuração do módulo (linhas NOME=VALOR, como demo-db o grava)."),
        QStringLiteral("FILE"));
    const QCommandLineOption lineOption(
        QStringLiteral("line"), QStringLiteral("Linha de produção (ID_LINHA_PRODUCAO)."), QStringLiteral("ID"));
    const QCommandLineOption fromOption(
        QStringLiteral("from"), QStringLiteral("Primeiro dia do período."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption toOption(QStringLiteral("to"),
        QStringLiteral("Último dia do período (padrão: o de --from; no máximo 366 dias)."),
        QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption situacaoOption(QStringLiteral("situacao"),
        QStringLiteral("0 Conforme, 1 Não Conforme, 2 Todas (padrão 2)."), QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption destinosOption(QStringLiteral("destinos"),
        QStringLiteral("Códigos de destino (Habilitação), separados por vírgula."), QStringLiteral("A,B"));
    const QCommandLineOption lotesOption(
        QStringLiteral("lotes"), QStringLiteral("Números de lote, separados por vírgula."), QStringLiteral("1,2"));
    const QCommandLineOption camarasOption(
        QStringLiteral("camaras"), QStringLiteral("Códigos de câmara, separados por vírgula."), QStringLiteral("3,4"));
    const QCommandLineOption idadesOption(QStringLiteral("idades"),
        QStringLiteral("Códigos de classe de idade, separados por vírgula."), QStringLiteral("1,2"));
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"), QStringLiteral("Grava o resumo em PDF."), QStringLiteral("FILE"));
    const QCommandLineOption pdfArchiveOption(
        QStringLiteral("pdf-a"), QStringLiteral("Grava o arquivo de --pdf como PDF/A-1b, a forma de arquivo."));
    const QCommandLineOption pngOption(QStringLiteral("png-dir"),
        QStringLiteral("Grava cada página em PNG (resumo-001.png, ...)."), QStringLiteral("DIR"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Resolução das páginas PNG (padrão 150)."),
        QStringLiteral("N"), QStringLiteral("150"));
    const QCommandLineOption xlsxOption(QStringLiteral("xlsx"),
        QStringLiteral("Grava as tabelas do resumo como planilha Excel, com gráficos da própria planilha."),
        QStringLiteral("FILE"));
    const QCommandLineOption csvOption(QStringLiteral("csv-dir"),
        QStringLiteral("Grava cada tabela do resumo num arquivo CSV (resumo.csv, histograma.csv, ...)."),
        QStringLiteral("DIR"));
    const QCommandLineOption textOption(QStringLiteral("text"),
        QStringLiteral("Grava o texto da lista de exibição de cada página."), QStringLiteral("FILE"));
    const QCommandLineOption clockOption(QStringLiteral("clock"),
        QStringLiteral("Fixa a data-hora de emissão (senão SOURCE_DATE_EPOCH, senão agora)."), QStringLiteral("ISO"));
    parser.addOptions({ settingsOption, lineOption, fromOption, toOption, situacaoOption, destinosOption, lotesOption,
        camarasOption, idadesOption, pdfOption, pdfArchiveOption, pngOption, dpiOption, xlsxOption, csvOption,
        textOption, clockOption });
    parser.addHelpOption();

    // The subcommand name stands in front as the program name that the parser expects first.
    // parse() keeps errors on the given stream instead of exiting.
    if (!parser.parse(QStringList { QStringLiteral("phmap resumo") } + args)) {
        err << "phmap resumo: " << parser.errorText() << '\n';
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return ExitOk;
    }

    QString settingsPath;
    report::summary::SummaryRequest request;
    int dpi = 150;
    std::optional<QDateTime> clock;
    try {
        if (!parser.positionalArguments().isEmpty())
            throw UsageError(QStringLiteral("argumento inesperado '%1'").arg(parser.positionalArguments().first()));
        for (const QCommandLineOption *required : { &settingsOption, &lineOption, &fromOption }) {
            if (!parser.isSet(*required))
                throw UsageError(QStringLiteral("--%1 é obrigatório").arg(required->names().first()));
        }
        settingsPath = parser.value(settingsOption);
        const QString lineText = parser.value(lineOption);
        if (!whole(lineText, "\\d{1,15}"))
            throw UsageError(
                QStringLiteral("--line recebe o número da linha (só dígitos, como 1 ou 12), não '%1'").arg(lineText));
        // Kept as a double, and the 15-digit cap keeps every accepted id below 2^53, where a
        // double still holds integers exactly.
        request.idLinhaProducao = lineText.toDouble();
        request.from = dateValue(parser, fromOption);
        // Without --to, the range is the single day of --from.
        request.to = parser.isSet(toOption) ? dateValue(parser, toOption) : request.from;
        // A reversed range is refused rather than swapped.
        if (request.from > request.to)
            throw UsageError(QStringLiteral("--from (%1) é depois de --to (%2)")
                                 .arg(request.from.toString(Qt::ISODate), request.to.toString(Qt::ISODate)));
        // The count includes both ends: from equal to to gives 1, and from a month's 1st to its
        // 31st gives 31.
        const qint64 days = request.from.daysTo(request.to) + 1;
        if (days > report::summary::kMaxRangeDays)
            throw UsageError(QStringLiteral("o período de --from a --to tem %1 dias; o resumo lê no máximo %2")
                                 .arg(days)
                                 .arg(report::summary::kMaxRangeDays));
        const QString situacaoText = parser.value(situacaoOption);
        if (!whole(situacaoText, "[0-2]"))
            throw UsageError(QStringLiteral("--situacao recebe exatamente 0, 1 ou 2, não '%1'").arg(situacaoText));
        request.situacao = situacaoText.toInt();
        const QString dpiText = parser.value(dpiOption);
        dpi = whole(dpiText, "\\d{2,4}") ? dpiText.toInt() : 0;
        if (dpi < 10 || dpi > 1200)
            throw UsageError(QStringLiteral("--dpi recebe um número inteiro de 10 a 1200, não '%1'").arg(dpiText));
        if (!parser.isSet(pdfOption) && !parser.isSet(pngOption) && !parser.isSet(xlsxOption)
            && !parser.isSet(csvOption) && !parser.isSet(textOption))
            throw UsageError(QStringLiteral("nada a gravar: informe --pdf, --png-dir, --xlsx, --csv-dir ou --text"));
        if (parser.isSet(pdfArchiveOption) && !parser.isSet(pdfOption))
            throw UsageError(QStringLiteral("--pdf-a precisa de --pdf ARQUIVO"));
        clock = pinnedClock(parser, clockOption);
        // Destination codes stay as text; only lots, chambers and ages are turned into integers
        // below.
        request.destinos = listOption(parser, destinosOption);
        // Lots, chambers and ages are whole numbers; a value that is not one
        // is refused naming the option it came with.
        for (const QCommandLineOption *numbers : { &lotesOption, &camarasOption, &idadesOption }) {
            // A fresh list is built for each option. The pointer comparison below stores it in the
            // matching request field, with ages taking the remaining case.
            QList<int32_t> values;
            for (const QString &value : listOption(parser, *numbers)) {
                try {
                    values << report::textToInteger(value);
                } catch (const report::InvalidInteger &) {
                    throw UsageError(QStringLiteral("--%1: '%2' não é um número inteiro válido")
                                         .arg(numbers->names().first(), value));
                }
            }
            if (numbers == &lotesOption)
                request.lotes = values;
            else if (numbers == &camarasOption)
                request.camaras = values;
            else
                request.idades = values;
        }
    } catch (const UsageError &e) {
        err << "phmap resumo: " << QString::fromUtf8(e.what()) << '\n';
        return ExitUsage;
    }
    // The summary's pages need a QApplication; under any other application object the run stops
    // before reading settings or connecting.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        err << QStringLiteral("phmap resumo: as páginas precisam de um objeto de aplicação gráfica\n");
        return ExitFailure;
    }

    data::SettingsText connectionSettings;
    try {
        // An unreadable settings file is a run failure, not a usage error, so it returns
        // ExitFailure.
        connectionSettings = data::readSettingsFile(settingsPath);
    } catch (const std::runtime_error &e) {
        err << "phmap resumo: " << QString::fromUtf8(e.what()) << '\n';
        return ExitFailure;
    }
    const data::ModuleSettings moduleSettings = data::ModuleSettings::fromText(connectionSettings);
    protectRunInputs(settingsPath, connectionSettings, moduleSettings);
    // Kept alive to the end of the function, so it outlasts the window and the summary report
    // built below.
    ModuleObjects module(moduleSettings);
    try {
        data::Global_Library->applySettingsAndOpen(connectionSettings);
    } catch (const platform::db::DbError &e) {
        err << QStringLiteral("phmap resumo: não foi possível conectar ao banco de dados: ") << e.message() << '\n';
        return ExitFailure;
    }

    // The lines the user may choose are those of the map window's list.
    {
        // The window lives only inside this block and is destroyed before the figures are read; it
        // serves only to check the line. FormShow here reads from the database, so its error is
        // caught and reported.
        report::TF_RMapaRegistroPHV10 window;
        window.ensureCreated();
        try {
            window.FormShow(&window);
        } catch (const platform::db::DbError &e) {
            err << "phmap resumo: " << e.message() << '\n';
            return ExitFailure;
        }
        window.setKeyValueLinha(request.idLinhaProducao);
        // A negative index means the id is not among the lines the window listed, and the run
        // stops before reading any figures.
        if (window.DBLookupComboBoxLinha->currentIndex() < 0) {
            err << QStringLiteral("phmap resumo: a linha de produção ")
                << QString::number(request.idLinhaProducao, 'g', 15)
                << QStringLiteral(" não existe ou não está aberta a este usuário (uma linha de abate ativa de uma "
                                  "empresa que o usuário pode ver)\n");
            return ExitFailure;
        }
    }

    report::summary::SummaryData figures;
    try {
        // Reads the figures for the whole request directly, not through the window; a database
        // error here returns ExitFailure.
        figures = report::summary::loadSummary(request);
    } catch (const platform::db::DbError &e) {
        err << "phmap resumo: " << e.message() << '\n';
        return ExitFailure;
    }
    // Taken before figures is moved into the report below, since after the move its contents can
    // no longer be relied on.
    const bool empty = figures.empty();

    using namespace platform::reporting;
    report::summary::SummaryReport summary;
    // The logo is set only when one is returned; without it, the report is produced without a
    // logo.
    if (const std::optional<QImage> logo = data::LogotipoEmpresa())
        summary.setLogo(*logo);
    if (clock) {
        const QDateTime pinned = *clock;
        // Pins the issue time printed on the pages; without --clock or its fallbacks, the report
        // keeps its own clock.
        summary.setClock([pinned] { return pinned; });
    }
    summary.setData(std::move(figures));
    // Produced once; the PDF, PNG and text outputs all read this same document.
    const std::shared_ptr<Document> document = summary.report().produce();

    if (parser.isSet(pdfOption)) {
        PdfDevice::Options options;
        options.archive = parser.isSet(pdfArchiveOption);
        PdfDevice::write(*document, parser.value(pdfOption), options);
        out << "PDF: " << parser.value(pdfOption) << '\n';
    }
    if (parser.isSet(pngOption)) {
        const QStringList pages = PngDevice::write(*document, parser.value(pngOption), QStringLiteral("resumo"), dpi);
        out << "PNG: " << pages.size() << QStringLiteral(" páginas em ") << parser.value(pngOption) << '\n';
    }
    if (parser.isSet(textOption)) {
        OutputFile::write(parser.value(textOption), TextDump::document(*document).toUtf8());
        out << QStringLiteral("Texto das páginas: ") << parser.value(textOption) << '\n';
    }
    if (parser.isSet(xlsxOption)) {
        // The workbook is built from the summary's own tables, not from the produced pages.
        XlsxDevice::write(summary.workbook(), parser.value(xlsxOption));
        out << "Planilha: " << parser.value(xlsxOption) << '\n';
    }
    if (parser.isSet(csvOption)) {
        // The tables are one result: all replaced together or none.
        const QList<report::summary::SummaryTable> tables = summary.tables();
        QStringList names;
        // Each file name is escaped so its dot matches only a dot. The folder pattern then lists
        // exactly these names, as in ^(resumo\.csv|histograma\.csv|...)$.
        for (const report::summary::SummaryTable &t : tables)
            names << QRegularExpression::escape(t.fileName);
        OutputFolder folder(
            parser.value(csvOption), QRegularExpression(QStringLiteral("^(%1)$").arg(names.join(QLatin1Char('|')))));
        for (const report::summary::SummaryTable &t : tables)
            folder.write(t.fileName, CsvDevice::text(t.captions, t.rows));
        folder.commit();
        // The count is that of the tables written, one file each.
        out << QStringLiteral("CSV: %1 tabelas em ").arg(tables.size()) << parser.value(csvOption) << '\n';
    }
    // An empty summary still writes its outputs and returns ExitOk; the note only tells that no
    // reading fell in the range.
    out << QStringLiteral("Resumo: ") << document->pageCount() << QStringLiteral(" páginas")
        << (empty ? QStringLiteral(", nenhuma leitura no período") : QString()) << '\n';
    return ExitOk;
}

} // namespace phmap::cli
