// phmap render: the pH registration map of one production line and day
// without a display. It fills the report window's own controls, runs its
// Imprime command, and sends the pages the printer would get to the engine's
// devices instead (PDF, PNG, text dump), plus the printed grid and the raw
// statement rows as CSV and the map as a spreadsheet.
#include "cli/Command.h"
#include "cli/CommandSupport.h"

#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/compat/Paths.h"
#include "platform/compat/QtCompat.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/XlsxDevice.h"
#include "platform/widgets/QtTranslations.h"
#include "report/GridCsv.h"
#include "report/MapaReport.h"
#include "report/NullableDateEdit.h"
#include "report/TF_RMapaRegistroPHV10.h"
#include "report/TextToInteger.h"
#include "report/WindowControls.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimeZone>
#include <QToolButton>
#include <memory>
#include <optional>

namespace phmap::cli {

namespace {

    // Every row of a statement as the database layer reads it: the column
    // names, then the values as text (null as an empty field).
    void writeRawRows(platform::db::Query &query, platform::reporting::OutputFolder &folder, const QString &name)
    {
        // The header is taken before the open check, so a statement that is not open still gives a
        // file: whatever names fieldNames returns, and no rows.
        const QStringList header = query.fieldNames();
        QList<QStringList> rows;
        if (query.isOpen()) {
            // The walk from first to eof moves the statement's own cursor. The record it stood on
            // is kept here and restored afterwards, so the caller finds the statement where it
            // left it. A negative recNo skips the restore and leaves the cursor where the walk
            // ended.
            const int keep = query.recNo();
            for (query.first(); !query.eof(); query.next()) {
                QStringList row;
                for (int c = 0; c < query.fieldCount(); ++c) {
                    platform::db::Field &f = query.field(c);
                    // A null and an empty text both come out as an empty field, so the CSV cannot
                    // tell them apart.
                    row << (f.isNull() ? QString() : f.asString());
                }
                rows << row;
            }
            if (keep >= 0)
                query.moveTo(keep);
        }
        // Writing goes into the output folder only. Nothing is published until the caller commits
        // the folder, which lets several files be replaced as one result.
        folder.write(name, report::gridCsv(header, rows));
    }

} // namespace

// Builds a QApplication rather than a plain QCoreApplication because runRender creates a widget
// window. It is returned through the base pointer so the caller can own any application type.
std::unique_ptr<QCoreApplication> createRenderApplication(int &argc, char **argv)
{
    // The window is never shown: main() has chosen the headless platform.
    auto app = std::make_unique<QApplication>(argc, argv);
    // The report window is created and destroyed during the run. This keeps a window closing from
    // ending the application's event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Installs the Qt translations, so texts that Qt's own widgets and dialogs supply follow the
    // same translations as in the interactive program.
    platform::widgets::installQtTranslations();
    return app;
}

// Works in fixed phases: it parses and checks every option before touching the settings file or
// the database, then connects, drives the window, and writes each requested output. Bad options
// return ExitUsage. Settings, connection, unknown-line and database failures return ExitFailure.
int runRender(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gera o mapa de registro de pH de uma linha de produção e dia de abate, sem tela."));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
        QStringLiteral("Arquivo de configuração do módulo (linhas NOME=VALOR, como demo-db o grava)."),
        QStringLiteral("FILE"));
    const QCommandLineOption lineOption(
        QStringLiteral("line"), QStringLiteral("Linha de produção (ID_LINHA_PRODUCAO)."), QStringLiteral("ID"));
    const QCommandLineOption dateOption(
        QStringLiteral("date"), QStringLiteral("Data do abate."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption situacaoOption(QStringLiteral("situacao"),
        QStringLiteral("0 Conforme, 1 Não Conforme, 2 Todas (padrão 2)."), QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption destinosOption(QStringLiteral("destinos"),
        QStringLiteral("Códigos de destino (Habilitação), separados por vírgula."), QStringLiteral("A,B"));
    const QCommandLineOption lotesOption(
        QStringLiteral("lotes"), QStringLiteral("Números de lote, separados por vírgula."), QStringLiteral("1,2"));
    const QCommandLineOption camarasOption(
        QStringLiteral("camaras"), QStringLiteral("Códigos de câmara, separados por vírgula."), QStringLiteral("3,4"));
    const QCommandLineOption idadesOption(
        QStringLiteral("idades"), QStringLiteral("Códigos de classe de idade, separados por vírgula."), QStringLiteral("1,2"));
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"), QStringLiteral("Grava o relatório em PDF."), QStringLiteral("FILE"));
    const QCommandLineOption pdfArchiveOption(QStringLiteral("pdf-a"),
        QStringLiteral("Grava o arquivo de --pdf como PDF/A-1b, a forma de arquivo (fontes embutidas, metadados XMP)."));
    const QCommandLineOption pngOption(QStringLiteral("png-dir"),
        QStringLiteral("Grava cada página em PNG (page-001.png, ...)."), QStringLiteral("DIR"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"),
        QStringLiteral("Resolução das páginas PNG (padrão 150)."), QStringLiteral("N"), QStringLiteral("150"));
    const QCommandLineOption csvOption(QStringLiteral("csv"),
        QStringLiteral("Grava as linhas impressas da grade em CSV (as treze legendas como cabeçalho)."),
        QStringLiteral("FILE"));
    const QCommandLineOption xlsxOption(QStringLiteral("xlsx"),
        QStringLiteral("Grava o mapa como planilha Excel: a grade com números e textos tipados, e os totais e a "
                       "legenda numa segunda aba."),
        QStringLiteral("FILE"));
    const QCommandLineOption textOption(QStringLiteral("text"),
        QStringLiteral("Grava o texto da lista de exibição de cada página."), QStringLiteral("FILE"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"),
        QStringLiteral("Grava as linhas brutas dos comandos do relatório, dos totais e da legenda em CSV."),
        QStringLiteral("DIR"));
    const QCommandLineOption clockOption(QStringLiteral("clock"),
        QStringLiteral("Fixa a data-hora de emissão (senão SOURCE_DATE_EPOCH, senão agora)."), QStringLiteral("ISO"));
    parser.addOptions({ settingsOption, lineOption, dateOption, situacaoOption, destinosOption, lotesOption,
        camarasOption, idadesOption, pdfOption, pdfArchiveOption, pngOption, dpiOption, csvOption, xlsxOption, textOption, dataOption, clockOption });
    parser.addHelpOption();

    // QCommandLineParser takes the first element as the program name, so the subcommand name is
    // put in front of the user's arguments. parse() is used instead of process() so errors and
    // help go to the given streams and return a code instead of exiting.
    if (!parser.parse(QStringList { QStringLiteral("phmap render") } + args)) {
        err << "phmap render: " << parser.errorText() << '\n';
        return ExitUsage;
    }
    // "help" is the option that addHelpOption registered above.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return ExitOk;
    }

    QString settingsPath;
    // The line id is kept as a double because setKeyValueLinha receives it that way. The 15-digit
    // cap below keeps it exact: the largest accepted value, 999999999999999, is below 2^53, the
    // limit for exact integers in a double.
    double line = 0;
    QDate date;
    int situacao = 2;
    int dpi = 150;
    std::optional<QDateTime> clock;
    try {
        if (!parser.positionalArguments().isEmpty())
            throw UsageError(QStringLiteral("argumento inesperado '%1'").arg(parser.positionalArguments().first()));
        // Checks the three options that have no default, naming the first one missing.
        for (const QCommandLineOption *required : { &settingsOption, &lineOption, &dateOption }) {
            if (!parser.isSet(*required))
                throw UsageError(QStringLiteral("--%1 é obrigatório").arg(required->names().first()));
        }
        settingsPath = parser.value(settingsOption);
        const QString lineText = parser.value(lineOption);
        if (!whole(lineText, "\\d{1,15}"))
            throw UsageError(QStringLiteral("--line recebe o número da linha (só dígitos, como 1 ou 12), não '%1'").arg(lineText));
        line = lineText.toDouble();
        const QString dateText = parser.value(dateOption);
        // The pattern only checks the shape, and QDate then checks the day. A day 30 in February
        // matches the pattern, but fromString returns an invalid date, so it is refused with the
        // same message.
        date = whole(dateText, "\\d{4}-\\d{2}-\\d{2}") ? QDate::fromString(dateText, Qt::ISODate) : QDate();
        if (!date.isValid())
            throw UsageError(QStringLiteral("--date recebe exatamente uma data como YYYY-MM-DD, não '%1'").arg(dateText));
        const QString situacaoText = parser.value(situacaoOption);
        if (!whole(situacaoText, "[0-2]"))
            throw UsageError(QStringLiteral("--situacao recebe exatamente 0, 1 ou 2, não '%1'").arg(situacaoText));
        situacao = situacaoText.toInt();
        const QString dpiText = parser.value(dpiOption);
        // A value outside the 2-to-4-digit pattern becomes 0 and fails the range check. So "5" is
        // refused as 0, and "9999" passes the pattern but is refused as above 1200.
        dpi = whole(dpiText, "\\d{2,4}") ? dpiText.toInt() : 0;
        if (dpi < 10 || dpi > 1200)
            throw UsageError(QStringLiteral("--dpi recebe um número inteiro de 10 a 1200, não '%1'").arg(dpiText));
        // At least one output is required; otherwise the run would connect and render for nothing.
        if (!parser.isSet(pdfOption) && !parser.isSet(pngOption) && !parser.isSet(csvOption)
            && !parser.isSet(xlsxOption) && !parser.isSet(textOption) && !parser.isSet(dataOption))
            throw UsageError(
                QStringLiteral("nada a gravar: informe --pdf, --png-dir, --csv, --xlsx, --text ou --data-dir"));
        if (parser.isSet(pdfArchiveOption) && !parser.isSet(pdfOption))
            throw UsageError(QStringLiteral("--pdf-a precisa de --pdf ARQUIVO"));
        // An empty result leaves the window and the report on their own clocks; a value pins both
        // further down.
        clock = pinnedClock(parser, clockOption);
        // Numbers the window would refuse only after connecting are refused
        // here, naming the option they came with.
        for (const QCommandLineOption *numbers : { &lotesOption, &camarasOption, &idadesOption }) {
            // textToInteger is called only to check the value, and its result is dropped. The
            // window receives the original text later and parses it itself.
            for (const QString &value : listOption(parser, *numbers)) {
                try {
                    report::textToInteger(value);
                } catch (const report::InvalidInteger &) {
                    throw UsageError(QStringLiteral("--%1: '%2' não é um número inteiro válido")
                                         .arg(numbers->names().first(), value));
                }
            }
        }
    } catch (const UsageError &e) {
        err << "phmap render: " << QString::fromUtf8(e.what()) << '\n';
        return ExitUsage;
    }
    // The window needs a QApplication, which createRenderApplication provides. A run started under
    // any other application object stops here, before the settings are read or a connection is
    // made.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        err << QStringLiteral("phmap render: a janela precisa de um objeto de aplicação gráfica\n");
        return ExitFailure;
    }

    data::SettingsText connectionSettings;
    try {
        // A settings file that cannot be read is a failure of the run, not of usage, so it returns
        // ExitFailure.
        connectionSettings = data::readSettingsFile(settingsPath);
    } catch (const std::runtime_error &e) {
        err << "phmap render: " << QString::fromUtf8(e.what()) << '\n';
        return ExitFailure;
    }
    const data::ModuleSettings moduleSettings = data::ModuleSettings::fromText(connectionSettings);
    protectRunInputs(settingsPath, connectionSettings, moduleSettings);
    // Declared before the window, so it is destroyed after the window and the document at the end
    // of the function.
    ModuleObjects module(moduleSettings);
    try {
        // A failed connection returns ExitFailure with the database layer's message.
        data::Global_Library->applySettingsAndOpen(connectionSettings);
    } catch (const platform::db::DbError &e) {
        err << QStringLiteral("phmap render: não foi possível conectar ao banco de dados: ") << e.message() << '\n';
        return ExitFailure;
    }

    report::TF_RMapaRegistroPHV10 window;
    // The window is created but never shown; its controls must exist before any of them is set
    // below.
    window.ensureCreated();
    if (clock) {
        // The same pinned instant is copied into both lambdas, so the window's local time and the
        // printed issue time agree.
        const QDateTime pinned = *clock;
        window.setLocalClock([pinned] { return pinned; });
        window.report().setClock([pinned] { return pinned; });
    }
    // What showing the window does, then the user's choices.
    window.FormShow(&window);
    window.setKeyValueLinha(line);
    // A negative index means the id is not among the lines the window listed, so nothing is
    // selected and the report cannot run.
    if (window.DBLookupComboBoxLinha->currentIndex() < 0) {
        err << QStringLiteral("phmap render: a linha de produção ") << QString::number(line, 'g', 15)
            << QStringLiteral(" não existe ou não está aberta a este usuário (uma linha de abate ativa de uma empresa que o usuário pode ver)\n");
        return ExitFailure;
    }
    // Runs the window's handler for closing the line list, as a user's pick would. The day and the
    // filters are set only after it.
    window.DBLookupComboBoxLinhaCloseUp(window.DBLookupComboBoxLinha);
    window.cxDateEditDataAbate->setDate(date);
    // The radio group index is the --situacao value itself, already limited to 0, 1 or 2.
    window.rgSituacao->setItemIndex(situacao);
    // Each list option becomes one entry per line in the window's text field; an absent option
    // gives an empty field.
    window.edtDestinos->setPlainText(listOption(parser, destinosOption).join(QLatin1Char('\n')));
    window.edtLote->setPlainText(listOption(parser, lotesOption).join(QLatin1Char('\n')));
    window.edtCamara->setPlainText(listOption(parser, camarasOption).join(QLatin1Char('\n')));
    window.edtIdade->setPlainText(listOption(parser, idadesOption).join(QLatin1Char('\n')));

    std::shared_ptr<platform::reporting::Document> document;
    // Instead of sending pages to a printer, the report's produced document is kept. The lambda
    // holds document by reference, and document outlives the click because it is declared in this
    // function.
    window.setPrintOutput([&document](platform::reporting::Report &report) { document = report.produce(); });
    // Imprime exactly as a click runs it, command guard included.
    const forms::TCF_Print_Form7::NotifyEvent imprime = window.onClick(window.B_Imprime);
    try {
        imprime(window.B_Imprime);
    } catch (const platform::db::DbError &e) {
        err << "phmap render: " << e.message() << '\n';
        return ExitFailure;
    }
    // A click that ends without producing pages reaches here with document empty. It leaves
    // through an exception to runRender's caller, not through an exit code.
    if (!document)
        throw std::runtime_error("o relatório não produziu páginas");

    using namespace platform::reporting;
    // The window's report keeps the grid and the statements of the production just made; the CSV,
    // spreadsheet and data outputs read them from here.
    report::MapaReport &mapa = window.report();
    if (parser.isSet(pdfOption)) {
        PdfDevice::Options options;
        // With --pdf-a, the same file is written in the archive form instead of the plain one.
        options.archive = parser.isSet(pdfArchiveOption);
        PdfDevice::write(*document, parser.value(pdfOption), options);
        out << "PDF: " << parser.value(pdfOption) << '\n';
    }
    if (parser.isSet(pngOption)) {
        // The returned list holds one path per page written, with "page" as the file-name prefix.
        // Its size is the page count printed.
        const QStringList pages = PngDevice::write(*document, parser.value(pngOption), QStringLiteral("page"), dpi);
        out << "PNG: " << pages.size() << QStringLiteral(" páginas em ") << parser.value(pngOption) << '\n';
    }
    if (parser.isSet(textOption)) {
        OutputFile::write(parser.value(textOption), TextDump::document(*document).toUtf8());
        out << QStringLiteral("Texto das páginas: ") << parser.value(textOption) << '\n';
    }
    if (parser.isSet(csvOption)) {
        // The captions and rows are those the production put in the printed grid, not a new query.
        report::writeGridCsv(parser.value(csvOption), mapa.gridCaptions(), mapa.gridRows());
        out << "CSV da grade: " << parser.value(csvOption) << '\n';
    }
    if (parser.isSet(xlsxOption)) {
        // After the production: its summary wrote the legend the second sheet shows.
        XlsxDevice::write(mapa.workbook(), parser.value(xlsxOption));
        out << "Planilha: " << parser.value(xlsxOption) << '\n';
    }
    if (parser.isSet(dataOption)) {
        // The three files are one result: all replaced together or none.
        OutputFolder folder(parser.value(dataOption), QRegularExpression(QStringLiteral("^(relatorio|total|legenda)\\.csv$")));
        writeRawRows(mapa.Q_Relatorio(), folder, QStringLiteral("relatorio.csv"));
        writeRawRows(mapa.Q_Total(), folder, QStringLiteral("total.csv"));
        writeRawRows(mapa.qLegendaAnomalias(), folder, QStringLiteral("legenda.csv"));
        folder.commit();
        // Only the first file is printed with its full target path; the other two sit in the same
        // folder.
        out << "Linhas dos comandos: " << folder.targetPath(QStringLiteral("relatorio.csv")) << ", total.csv, legenda.csv\n";
    }
    // writeRawRows put the detail statement back on its record, so recordCount is read from the
    // statement as the production left it.
    out << QStringLiteral("Relatório: ") << document->pageCount() << QStringLiteral(" páginas, ") << mapa.Q_Relatorio().recordCount() << " linhas de detalhe\n";
    return ExitOk;
}

} // namespace phmap::cli
