// `phmap render` end to end, as a separate process without a display: the
// PDF's text, the printed grid and raw rows as CSV, the spreadsheet read back
// against the CSV of the same run, identical dumps and PNG
// pages of two renders with a pinned clock, an empty day, and the failures
// that must not pass for success.
#include "WindowFixture.h"

#include "XlsxReader.h"
#include "platform/reporting/DisplayFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cctype>
#include <clocale>
#include <sys/stat.h>
#include <thread>

namespace windowtest {
namespace {

    // Outcome of one render run; exitCode stays -1 when the child timed out or did not exit
    // normally, so every check on 0, 1 or 2 fails then.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    class Render : public ::testing::Test
    {
    protected:
        // Runs the phmap executable with "render" and the given arguments in a child process, and
        // returns its exit code and both streams decoded as UTF-8.
        Result render(const QStringList &args, const QProcessEnvironment &extra = {})
        {
            QProcess p;
            // The child starts from this process's environment, so PATH and the rest pass through
            // unchanged.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // No display at all: the command chooses the offscreen platform itself.
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            // DISPLAY and WAYLAND_DISPLAY go too, so an inherited desktop session cannot make a
            // run pass that would fail on a machine without one.
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            // Without SOURCE_DATE_EPOCH only the --clock option or a value a test passes back pins
            // the issue date.
            env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
            // Extra variables go in after the removals, so a test can put a display or platform
            // back on purpose, as the headless test does.
            for (const QString &key : extra.keys())
                env.insert(key, extra.value(key));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(PHMAP_EXECUTABLE), QStringList { QStringLiteral("render") } + args);
            // Two minutes at most; on timeout the default Result, with exit code -1 and empty
            // streams, is returned.
            if (!p.waitForFinished(120000))
                return {};
            // A crash counts as -1, not as whatever exit code QProcess reports for it.
            return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
        }
        QStringList base(const QString &date = QStringLiteral("2024-03-05")) const
        {
            return { QStringLiteral("--settings"), plant.settingsPath(), QStringLiteral("--line"), QStringLiteral("1"),
                QStringLiteral("--date"), date };
        }
        // Every output of these tests goes inside the plant's folder.
        QString file(const QString &name) const { return QDir(plant.folder()).filePath(name); }
        static QByteArray read(const QString &path)
        {
            QFile f(path);
            // A missing or unreadable file reads as empty bytes, so it compares equal only to an
            // empty file.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        // Records of an RFC 4180 file: quoted fields may hold commas and quotes.
        static QList<QStringList> csvRecords(const QString &path)
        {
            QList<QStringList> records;
            const QString text = QString::fromUtf8(read(path));
            QStringList record;
            QString field;
            bool quoted = false;
            // Scans character by character with one flag for being inside quotes; for example a,"b
            // ""c""",d followed by CRLF gives the record a | b "c" | d.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i);
                if (quoted) {
                    // Inside quotes a doubled quote yields one quote and skips the second, a
                    // single quote ends the quoted part, and commas or line breaks are kept as
                    // field text.
                    if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                        field += text.at(++i);
                    else if (c == QLatin1Char('"'))
                        quoted = false;
                    else
                        field += c;
                } else if (c == QLatin1Char('"')) {
                    quoted = true;
                } else if (c == QLatin1Char(',')) {
                    record << field;
                    field.clear();
                } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                    record << field;
                    records << record;
                    record.clear();
                    field.clear();
                    ++i;
                } else {
                    field += c;
                }
            }
            // A last record not closed by CRLF is not returned, so the file's final CRLF is what
            // keeps its last row.
            return records;
        }
        static QStringList lines(const QString &path)
        {
            QString text = QString::fromUtf8(read(path));
            // One final CRLF is dropped so it does not leave an empty last entry; an empty file
            // gives no lines at all.
            if (text.endsWith(QLatin1String("\r\n")))
                text.chop(2);
            // Splits on every CRLF, so the count is of physical lines, header included.
            return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
        }

        // An output option whose target cannot be written: the command fails
        // naming the file, claims no success, and the previous file stays whole.
        void expectUnwritableTargetsFail(const QString &option, const QString &name, const QString &successMark)
        {
            // /dev/full opens, but every write to it fails with no space left, so the failure
            // appears only when bytes are written.
            const Result full = render(base() + QStringList { option, QStringLiteral("/dev/full") });
            // Exit 1 is the write failure, distinct from exit 2 for usage errors.
            EXPECT_EQ(full.exitCode, 1) << option.toStdString();
            EXPECT_TRUE(full.err.contains(QStringLiteral("Não foi possível gravar o arquivo \"/dev/full\"")))
                << full.err.toStdString();
            // The success line of that output, such as "PDF:" or "Planilha:", must not be printed.
            EXPECT_FALSE(full.out.contains(successMark)) << "no success is claimed";

            QFile::remove(file(name));
            QFile old(file(name));
            // A file of the same name is put in the plant folder first, so the second run's effect
            // on it can be checked byte for byte.
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the good one");
            old.close();
            // The target lies under a folder that does not exist: the command must say so and exit
            // 1.
            const Result noFolder = render(base() + QStringList { option, file(QStringLiteral("no/such/folder/") + name) });
            EXPECT_EQ(noFolder.exitCode, 1);
            EXPECT_TRUE(noFolder.err.contains(QStringLiteral("não existe"))) << noFolder.err.toStdString();
            // The file of that name in the plant folder still holds its earlier bytes after the
            // failed run.
            EXPECT_EQ(read(file(name)), QByteArray("the good one"));
        }

        // What a FIFO given as `option`'s target receives; it stays a FIFO.
        QByteArray renderThroughFifo(const QString &option, const QString &name)
        {
            const QString fifo = file(name);
            // mkfifo makes the named pipe with owner-only read and write; if it fails the test
            // records a failure and returns no bytes.
            if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) {
                ADD_FAILURE() << "mkfifo " << fifo.toStdString();
                return {};
            }
            QByteArray piped;
            // Opening a FIFO for reading blocks until a writer opens it, so the reader runs on its
            // own thread while the child writes, and reads until the child closes its end.
            std::thread reader([&] {
                QFile f(fifo);
                if (f.open(QIODevice::ReadOnly))
                    piped = f.readAll();
            });
            const Result r = render(base() + QStringList { option, fifo });
            // Joined only after the child has finished, so the bytes are complete when returned.
            reader.join();
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            // A FIFO is not a regular file, so isFile() false shows the command wrote into it
            // instead of replacing it.
            EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO is still a FIFO";
            return piped;
        }

        // Supplies the settings file, database and folder that every run of this fixture uses.
        Plant plant;
    };

    TEST_F(Render, WritesThePdfGridAndStatementRowsOfTheDay)
    {
        // The pinned clock gives the issue date 06/03/2024 that the printed page must show beside
        // "Emissão:".
        const Result r = render(base()
            + QStringList { "--pdf", file("mapa.pdf"), "--csv", file("grid.csv"), "--data-dir", file("data"), "--clock",
                "2024-03-06T08:15:00" });
        // Exit code first: the checks below read files that only a successful run writes.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        QProcess text;
        // pdftotext with -layout keeps the page's columns, and "-" sends the text to standard
        // output.
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file("mapa.pdf"), QStringLiteral("-") });
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *expected : { "Relatório de Abate por Tipificação", "Abate Bovinos", "05/03/2024",
                 "Emissão:", "06/03/2024", "Contusão grau 3", "Hematoma", "Inspetor de Qualidade" })
            EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();

        const QStringList grid = lines(file("grid.csv"));
        ASSERT_EQ(grid.size(), 1 + 8); // the thirteen captions, then every half of the day
        // A plain split works for the header because none of the thirteen captions holds a comma.
        EXPECT_EQ(grid.first().split(QLatin1Char(',')).size(), 13);
        EXPECT_TRUE(grid.first().startsWith(QStringLiteral("Lote,Seq.,Banda,Habilitação")));

        const QStringList relatorio = lines(file("data/relatorio.csv"));
        // Raw statement rows, one per half as in the grid, with the statement's column names as
        // header.
        ASSERT_EQ(relatorio.size(), 1 + 8);
        EXPECT_TRUE(relatorio.first().contains(QStringLiteral("PESO_BANDA")));
        EXPECT_EQ(lines(file("data/total.csv")).size(), 1 + 4); // UE, MI, HIL approved; 103 rejected
        const QStringList legenda = lines(file("data/legenda.csv"));
        ASSERT_EQ(legenda.size(), 1 + 2);
        EXPECT_EQ(legenda.at(0), QStringLiteral("CODIGO,DESCRICAO,QTDE"));
        // Legend rows are code, description and how often the code occurs: two contusions and two
        // hematomas on this day.
        EXPECT_EQ(legenda.at(1), QStringLiteral("3,Contusão grau 3,2"));
        EXPECT_EQ(legenda.at(2), QStringLiteral("5,Hematoma,2"));
    }

    // The spreadsheet of a run holds what the CSV files of the same run hold,
    // typed: the grid's numbers as numbers in their printed format, its texts
    // (ear tags with leading zeros) as texts, the lines with anomalies marked;
    // the statuses with their counts and the legend on the second sheet.
    TEST_F(Render, SpreadsheetHoldsTheRunsGridTypedAndItsSummary)
    {
        const Result r = render(base()
            + QStringList { "--xlsx", file("mapa.xlsx"), "--csv", file("grid.csv"), "--data-dir", file("data"),
                "--clock", "2024-03-06T08:15:00" });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The command reports the workbook's path on standard output after "Planilha: ".
        EXPECT_TRUE(r.out.contains(QStringLiteral("Planilha: ") + file("mapa.xlsx"))) << r.out.toStdString();

        const xlsxtest::Workbook book = xlsxtest::Workbook::load(file("mapa.xlsx"));
        EXPECT_EQ(book.malformedParts(), QStringList());
        EXPECT_EQ(book.properties.value(QStringLiteral("dc:creator")), kUser);
        EXPECT_TRUE(book.properties.value(QStringLiteral("dc:title")).contains(QStringLiteral("Abate Bovinos")));
        // One sheet for the grid and one for the summary.
        ASSERT_EQ(book.sheets.size(), 2);

        // Numbers read from the sheet are formatted back with Brazilian conventions to compare
        // with the CSV's printed text.
        const platform::reporting::DisplayLocale brazil = platform::reporting::DisplayLocale::brazilian();
        const QList<QStringList> grid = csvRecords(file("grid.csv"));
        const xlsxtest::Worksheet &sheet = book.sheets.at(0);
        ASSERT_EQ(grid.size(), 1 + 8);
        ASSERT_EQ(sheet.rowCount(), grid.size());
        EXPECT_EQ(sheet.rowValues(0), grid.first());
        EXPECT_EQ(sheet.frozenRows, 1);
        // Columns A to M are the thirteen captions and rows 1 to 9 the header plus eight halves,
        // so the filter covers the whole grid.
        EXPECT_EQ(sheet.autoFilter, QStringLiteral("A1:M9"));
        const QList<int> numbers { 0, 1, 8, 9 }; // lot, sequence, the two weights
        int zeros = 0;
        int marked = 0;
        // Row 0 is the caption line, so data start at 1; sheet rows and CSV records share the same
        // index.
        for (int row = 1; row < grid.size(); ++row) {
            ASSERT_EQ(grid.at(row).size(), 13);
            for (int c = 0; c < 13; ++c) {
                const QString printed = grid.at(row).at(c);
                const xlsxtest::Cell *cell = sheet.cell(row, c);
                const std::string where = "row " + std::to_string(row) + ", " + grid.first().at(c).toStdString();
                // An empty printed field must be a missing or empty cell, not a stored value.
                if (printed.isEmpty()) {
                    EXPECT_TRUE(!cell || cell->value.isEmpty()) << where;
                    continue;
                }
                ASSERT_NE(cell, nullptr) << where;
                if (numbers.contains(c)) {
                    ASSERT_TRUE(cell->isNumber()) << where << ": " << cell->type.toStdString();
                    // c >= 8 picks the two weights among the number columns 0, 1, 8 and 9.
                    const bool weight = c >= 8;
                    // Weights carry three decimals with grouping, lot and sequence the General
                    // format; formatting the stored number back must give exactly the CSV text, so
                    // no value is rounded or shifted on the way.
                    EXPECT_EQ(cell->style.numberFormat, weight ? QStringLiteral("#,##0.000") : QStringLiteral("General"));
                    EXPECT_EQ(weight ? platform::reporting::formatFloat(cell->style.numberFormat, cell->number(), brazil)
                                     : platform::reporting::formatPlain(cell->number(), brazil),
                        printed)
                        << where;
                } else {
                    // Every other column is text, so codes such as ear tags keep their leading
                    // zeros; column 4 counts those.
                    EXPECT_TRUE(cell->isText()) << where << ": " << cell->type.toStdString();
                    EXPECT_EQ(cell->value, printed) << where;
                    zeros += (c == 4 && printed.startsWith(QLatin1Char('0'))) ? 1 : 0;
                }
            }
            // Marked exactly where the line has anomaly codes, as printed.
            const bool anomalies = !grid.at(row).at(12).trimmed().isEmpty();
            // (An empty "Conforme Para" without a mark is left out of the file.)
            const xlsxtest::Cell *status = sheet.cell(row, 11);
            EXPECT_EQ(status ? status->style.fill : QString(), anomalies ? QStringLiteral("FFFF0000") : QString())
                << "row " << row;
            marked += anomalies ? 1 : 0;
        }
        EXPECT_GT(zeros, 0) << "an ear tag with leading zeros stands in for SISBOV on some line";
        // Requiring at least one marked and one unmarked row keeps the check from passing with all
        // rows alike.
        EXPECT_GT(marked, 0);
        EXPECT_LT(marked, grid.size() - 1);

        // The second sheet: the statuses and the legend, as their statements gave them.
        QList<QStringList> expected { { "Total de Meias Carcaças" }, { "Status", "Quantidade" } };
        // The expected second sheet is built from the run's own CSVs: title, header, one row per
        // status, an unlabelled total, a blank row, the legend title and header, its rows and a
        // Total; with this day's legend the last row is Total, empty, 4.
        int total = 0;
        const QList<QStringList> totals = csvRecords(file("data/total.csv"));
        // Columns are found by header name, so the CSV's column order does not matter.
        const int status = int(totals.first().indexOf(QStringLiteral("STATUS")));
        const int quantidade = int(totals.first().indexOf(QStringLiteral("QUANTIDADE")));
        for (const QStringList &row : totals.mid(1)) {
            expected << QStringList { row.at(status), row.at(quantidade) };
            total += row.at(quantidade).toInt();
        }
        expected << QStringList { QString(), QString::number(total) } << QStringList {}
                 << QStringList { "Motivo Desclassificações" } << QStringList { "Código", "Descrição", "Quantidade" };
        int occurrences = 0;
        for (const QStringList &row : csvRecords(file("data/legenda.csv")).mid(1)) {
            expected << row;
            occurrences += row.at(2).toInt();
        }
        expected << QStringList { "Total", QString(), QString::number(occurrences) };
        const xlsxtest::Worksheet &summary = book.sheets.at(1);
        QList<QStringList> rows;
        for (int row = 0; row < summary.rowCount(); ++row)
            rows << summary.rowValues(row);
        EXPECT_EQ(rows, expected);
        // Row 2, column 1 is the first status's count, right under the title and the header.
        EXPECT_TRUE(summary.cell(2, 1)->isNumber()) << "counts are numbers";
    }

    // A spreadsheet that cannot be written fails the command and keeps the
    // previous file; a FIFO gets the whole workbook in order.
    TEST_F(Render, SpreadsheetTargetsThatCannotBeWrittenFail)
    {
        expectUnwritableTargetsFail(QStringLiteral("--xlsx"), QStringLiteral("kept.xlsx"), QStringLiteral("Planilha:"));
        // The workbook bytes read back from the FIFO must parse whole: both sheets and all nine
        // grid rows.
        const xlsxtest::Workbook book(renderThroughFifo(QStringLiteral("--xlsx"), QStringLiteral("mapa.fifo")));
        ASSERT_EQ(book.sheets.size(), 2);
        EXPECT_EQ(book.sheets.front().rowCount(), 1 + 8);
    }

    TEST_F(Render, FiltersNarrowTheRows)
    {
        const Result r
            = render(base() + QStringList { "--lotes", "1,2", "--camaras", "101", "--csv", file("grid.csv") });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(lines(file("grid.csv")).size(), 1 + 4); // 100 and 103, both halves
    }

    TEST_F(Render, TwoRendersWithAPinnedClockGiveIdenticalDumpsAndPages)
    {
        // %1 is replaced by the run name, so run a writes a.txt and a-png, and run b the same
        // under b.
        const QStringList args = { "--text", "%1.txt", "--png-dir", "%1-png", "--dpi", "40" };
        QProcessEnvironment epoch;
        epoch.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1709712000")); // 2024-03-06 08:00 UTC
        for (const char *run : { "a", "b" }) {
            QStringList runArgs;
            for (const QString &a : args)
                runArgs << (a.contains(QLatin1String("%1")) ? file(a.arg(QLatin1String(run))) : a);
            // Both runs get the same SOURCE_DATE_EPOCH, so the pinned epoch, not the wall clock,
            // sets the issue date.
            const Result r = render(base() + runArgs, epoch);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
        const QByteArray dump = read(file("a.txt"));
        // An empty dump would make the equality below hollow.
        ASSERT_FALSE(dump.isEmpty());
        EXPECT_EQ(dump, read(file("b.txt")));
        EXPECT_TRUE(dump.contains("06/03/2024")); // the pinned issue date
        const QStringList pages = QDir(file("a-png")).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
        ASSERT_FALSE(pages.isEmpty());
        // Pages are numbered from page-001.png; names and bytes of every page must match between
        // the two runs.
        EXPECT_EQ(pages.first(), QStringLiteral("page-001.png"));
        EXPECT_EQ(pages, QDir(file("b-png")).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name));
        for (const QString &page : pages)
            EXPECT_EQ(read(file("a-png/" + page)), read(file("b-png/" + page))) << page.toStdString();
    }

    TEST_F(Render, AnEmptyDayRendersWithoutDetailLinesAndSucceeds)
    {
        // A day without records; situation 1 is printed as "Não Conforme" on the empty sheet.
        const Result r = render(base(QStringLiteral("2024-03-10"))
            + QStringList { "--situacao", "1", "--pdf", file("vazio.pdf"), "--csv", file("grid.csv"), "--text", file("vazio.txt") });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Only the caption line: an empty grid still writes its header.
        EXPECT_EQ(lines(file("grid.csv")).size(), 1); // the captions only
        // The text dump still holds a first page.
        EXPECT_TRUE(read(file("vazio.txt")).startsWith("page 1 "));
        EXPECT_GT(read(file("vazio.pdf")).size(), 0);

        // The sheet says what it covers: line, date, situation, user, and why it is empty.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file("vazio.pdf"), QStringLiteral("-") });
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *expected : { "Abate Bovinos", "10/03/2024", "Não Conforme", "TESTER", "Serviço de Inspeção Federal",
                 "Nenhuma meia-carcaça registrada para os filtros escolhidos.", "Total de Meias Carcaças",
                 "Inspetor de Qualidade" })
            EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
    }

    TEST_F(Render, PdfAIsAnArchiveThatNamesItsReportLineDayAndUser)
    {
        const Result usage = render(base() + QStringList { "--pdf-a", "--csv", file("grid.csv") });
        // Exit 2 is the usage error: --pdf-a only changes a PDF and cannot stand alone.
        EXPECT_EQ(usage.exitCode, 2) << "--pdf-a without --pdf";
        EXPECT_TRUE(usage.err.contains(QStringLiteral("--pdf-a precisa de --pdf"))) << usage.err.toStdString();

        // The clock pins the CreationDate and CreateDate checked below.
        const Result r = render(base() + QStringList { "--pdf", file("arquivo.pdf"), "--pdf-a", "--clock", "2024-03-06T08:15:00" });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Two passes over pdfinfo: -isodates prints the document info with ISO dates, -meta the
        // XMP metadata.
        for (const bool meta : { false, true }) {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"),
                { meta ? QStringLiteral("-meta") : QStringLiteral("-isodates"), file("arquivo.pdf") });
            ASSERT_TRUE(info.waitForFinished(30000));
            const QString out = QString::fromUtf8(info.readAllStandardOutput());
            // pdfinfo must print no error or warning for the archive.
            EXPECT_TRUE(QString::fromUtf8(info.readAllStandardError()).isEmpty());
            const QStringList expected = meta
                ? QStringList { QStringLiteral("pdfaid:part=\"1\" pdfaid:conformance=\"B\""),
                      QStringLiteral("<rdf:li>TESTER</rdf:li>"), QStringLiteral("xmp:CreateDate=\"2024-03-06T08:15:00") }
                : QStringList { QStringLiteral("Title: +Relatório de Abate por Tipificação — Abate Bovinos — 05/03/2024\n"),
                      QStringLiteral("Author: +TESTER\n"), QStringLiteral("Creator: +phmap \\d"),
                      QStringLiteral("CreationDate: +2024-03-06T08:15:00") };
            for (const QString &pattern : expected) {
                // The info patterns are regular expressions, " +" for the padding after each key
                // and \d for a version digit; the metadata ones are escaped and matched as literal
                // text.
                const QRegularExpression re(meta ? QRegularExpression::escape(pattern) : pattern);
                EXPECT_TRUE(out.contains(re)) << pattern.toStdString() << "\n" << out.toStdString();
            }
        }

        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), { file("arquivo.pdf") });
        ASSERT_TRUE(fonts.waitForFinished(30000));
        const QStringList rows = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(rows.size(), 3);
        // Rows 0 and 1 are pdffonts' header and rule line, so fonts start at row 2.
        for (int i = 2; i < rows.size(); ++i) {
            const QStringList columns = rows.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_GE(columns.size(), 7) << rows.at(i).toStdString();
            // The emb column is read fifth from the end because the type column can contain
            // blanks, while emb, sub, uni and the two-part object ID do not.
            EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << "embedded: " << rows.at(i).toStdString();
        }
    }

    TEST_F(Render, FailuresExitNonZeroWithAClearMessage)
    {
        const Result unknownLine = render(
            { "--settings", plant.settingsPath(), "--line", "99", "--date", "2024-03-05", "--pdf", file("x.pdf") });
        EXPECT_NE(unknownLine.exitCode, 0);
        EXPECT_TRUE(unknownLine.err.contains(QStringLiteral("a linha de produção 99"))) << unknownLine.err.toStdString();
        // An unknown line fails before the output is created, so no PDF is left behind.
        EXPECT_FALSE(QFile::exists(file("x.pdf")));

        // Line 5 exists, but belongs to a company the user may not see.
        const Result hiddenLine = render(
            { "--settings", plant.settingsPath(), "--line", "5", "--date", "2024-03-05", "--pdf", file("x.pdf") });
        // Only the failure is required here; the message is not pinned.
        EXPECT_NE(hiddenLine.exitCode, 0);

        // Settings written for a database file that does not exist.
        const QString missing = plant.settingsFor(file("missing.db"), QStringLiteral("missing.settings"));
        const Result noDatabase
            = render({ "--settings", missing, "--line", "1", "--date", "2024-03-05", "--pdf", file("x.pdf") });
        EXPECT_NE(noDatabase.exitCode, 0);
        EXPECT_TRUE(noDatabase.err.contains(QStringLiteral("não foi possível conectar ao banco de dados")))
            << noDatabase.err.toStdString();

        // A refused filter value names its option, before any connection.
        const struct
        {
            const char *option;
            const char *value;
            const char *message;
        } badNumbers[] = {
            { "--lotes", "1,x", "--lotes: 'x' não é um número inteiro válido" },
            { "--lotes", "1) OR 1=1", "--lotes: '1) OR 1=1' não é um número inteiro válido" },
            { "--camaras", "3,4.5", "--camaras: '4.5' não é um número inteiro válido" },
            { "--idades", "99999999999", "--idades: '99999999999' não é um número inteiro válido" },
        };
        for (const auto &c : badNumbers) {
            const Result bad = render(base() + QStringList { c.option, c.value, "--pdf", file("x.pdf") });
            // Exit 2 marks a usage error, found while reading the options.
            EXPECT_EQ(bad.exitCode, 2) << c.option << ' ' << c.value;
            EXPECT_TRUE(bad.err.contains(QString::fromUtf8(c.message))) << bad.err.toStdString();
        }

        // Without --date the command stops with a usage error naming it, and writes no PDF.
        const Result usage = render({ "--settings", plant.settingsPath(), "--line", "1", "--pdf", file("x.pdf") });
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_TRUE(usage.err.contains(QStringLiteral("--date")));
        EXPECT_FALSE(QFile::exists(file("x.pdf")));
    }

    // The command never shows a window: a display named by the environment
    // that cannot be reached (or a platform asked for) must not matter. It
    // used to abort in Qt's platform start-up with a core dump.
    TEST_F(Render, RunsHeadlessWhateverTheDisplayVariablesSay)
    {
        const struct
        {
            const char *why;
            QStringList variables; // NAME, VALUE, ...
        } cases[] = {
            { "an X display nobody serves", { "DISPLAY", ":7319" } },
            { "a Wayland compositor that is not there", { "WAYLAND_DISPLAY", "phmap-nowhere", "XDG_SESSION_TYPE", "wayland" } },
            { "the X platform asked for by name", { "QT_QPA_PLATFORM", "xcb", "DISPLAY", ":7319" } },
            { "the Wayland platform asked for by name", { "QT_QPA_PLATFORM", "wayland", "WAYLAND_DISPLAY", "phmap-nowhere" } },
        };
        for (const auto &c : cases) {
            QProcessEnvironment env;
            // Variables come in name and value pairs; a lone last name would be skipped.
            for (qsizetype i = 0; i + 1 < c.variables.size(); i += 2)
                env.insert(c.variables[i], c.variables[i + 1]);
            // The CSV is removed first, so its existence afterwards proves this run wrote it.
            QFile::remove(file("headless.csv"));
            const Result r = render(base() + QStringList { "--csv", file("headless.csv") }, env);
            EXPECT_EQ(r.exitCode, 0) << c.why << "\n" << r.err.toStdString();
            EXPECT_TRUE(QFile::exists(file("headless.csv"))) << c.why;
        }
    }

    // One language per tool: Qt's own words of the option parser (help,
    // unknown options) are Portuguese on a system without a Portuguese locale.
    TEST_F(Render, HelpAndUnknownOptionsSpeakPortugueseInEveryLocale)
    {
        // Each case sets both LANG and LC_ALL, so neither names a Portuguese locale.
        for (const char *locale : { "C", "C.UTF-8" }) {
            QProcessEnvironment env;
            env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
            env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
            // --help exits 0 and prints Portuguese headings and none of the English ones.
            const Result help = render({ "--help" }, env);
            EXPECT_EQ(help.exitCode, 0) << locale;
            EXPECT_TRUE(help.out.contains(QStringLiteral("Opções:"))) << locale << "\n" << help.out.toStdString();
            for (const char *english : { "Usage:", "Options:", "Displays help" })
                EXPECT_FALSE(help.out.contains(QLatin1String(english))) << locale << ": " << english;
            const Result unknown = render({ "--nope" }, env);
            // An unknown option is a usage error, exit 2, quoting the option without its dashes.
            EXPECT_EQ(unknown.exitCode, 2) << locale;
            EXPECT_TRUE(unknown.err.contains(QStringLiteral("Opção desconhecida 'nope'"))) << unknown.err.toStdString();
        }
    }

    // Typed options are read whole, and the message says the accepted form.
    TEST_F(Render, TypedOptionsAcceptExactlyTheirForm)
    {
        const struct
        {
            QStringList args;
            const char *message;
        } cases[] = {
            { { "--date", "2024-03-05 garbage" }, "exatamente uma data como YYYY-MM-DD" },
            { { "--date", "2024-03-05T10:00" }, "exatamente uma data como YYYY-MM-DD" },
            { { "--date", "5/3/2024" }, "exatamente uma data como YYYY-MM-DD" },
            { { "--date", "2024-02-30" }, "exatamente uma data como YYYY-MM-DD" },
            { { "--clock", "2024-03-05 10:00 tomorrow" }, "--clock recebe exatamente" },
            { { "--clock", "2024-03-05T10:00:00+03:00" }, "--clock recebe exatamente" },
            { { "--line", "1e0" }, "--line recebe" },
            { { "--line", " 1" }, "--line recebe" },
            { { "--line", "1.00000000000000000001" }, "--line recebe" },
            { { "--line", "1.0" }, "--line recebe" },
            { { "--situacao", "1 " }, "exatamente 0, 1 ou 2" },
            { { "--dpi", "150dpi" }, "--dpi recebe" },
        };
        for (const auto &c : cases) {
            QStringList args { "--settings", plant.settingsPath(), "--line", "1", "--date", "2024-03-05" };
            const int at = args.indexOf(c.args.first());
            if (at >= 0)
                args[at + 1] = c.args.last();
            else
                args << c.args;
            const Result r = render(args + QStringList { "--csv", file("typed.csv") });
            EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        }
        // No rejected run got far enough to write the CSV.
        EXPECT_FALSE(QFile::exists(file("typed.csv")));
        QProcessEnvironment env;
        // An epoch with a trailing blank is refused like an option value, with exit 2.
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000 "));
        EXPECT_EQ(render(base() + QStringList { "--csv", file("typed.csv") }, env).exitCode, 2);
    }

    // A file that cannot be written fails the command, and the previous file
    // stays whole; a device or a FIFO given as the target is written, not
    // replaced by a regular file.
    TEST_F(Render, OutputsThatCannotBeWrittenFailAndKeepThePreviousFile)
    {
        expectUnwritableTargetsFail(QStringLiteral("--pdf"), QStringLiteral("kept.pdf"), QStringLiteral("PDF:"));
        const QByteArray piped = renderThroughFifo(QStringLiteral("--csv"), QStringLiteral("grid.fifo"));
        EXPECT_TRUE(piped.startsWith("Lote,Seq.")) << piped.left(40).toStdString();
    }

    // Every output kind under Portuguese names (accents, cedilla, blanks, an
    // apostrophe, a line break, a name of 200 bytes), whatever the locale the
    // command runs in.
    class RenderInLocale : public Render, public ::testing::WithParamInterface<const char *>
    { };

    TEST_P(RenderInLocale, PortugueseNamesAreWrittenAsGiven)
    {
        const char *locale = GetParam();
        // The locale is tried in this process and restored at once, only to learn whether it is
        // installed.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        const bool installed = std::setlocale(LC_ALL, locale) != nullptr;
        std::setlocale(LC_ALL, saved.c_str());
        if (!installed)
            GTEST_SKIP() << "the locale " << locale << " is not installed on this machine (locale -a)";

        QString longName; // 98 c-cedillas: 196 bytes, and ".csv"
        for (int i = 0; i < 98; ++i)
            longName += QChar(0xe7);
        // One folder per locale, itself with an accented name.
        const QString folder = file(QStringLiteral("Saídas %1").arg(QString::fromLatin1(locale)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QDir out(folder);
        const QStringList names { QStringLiteral("relatório.pdf"), QStringLiteral("mapa ç.csv"),
            QStringLiteral("d'água\n e espaços .txt"), QStringLiteral("planilha de março.xlsx"), longName + QStringLiteral(".csv") };
        QProcessEnvironment env;
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        const Result r = render(base()
                + QStringList { "--pdf", out.filePath(names.at(0)), "--csv", out.filePath(names.at(1)), "--text",
                      out.filePath(names.at(2)), "--xlsx", out.filePath(names.at(3)), "--png-dir",
                      out.filePath(QStringLiteral("Relatórios")), "--dpi", "20", "--data-dir",
                      out.filePath(QStringLiteral("Linhas ç")) },
            env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The long name is written in a run of its own, with only the CSV.
        const Result longOne = render(base() + QStringList { "--csv", out.filePath(names.at(4)) }, env);
        ASSERT_EQ(longOne.exitCode, 0) << longOne.err.toStdString();

        QStringList expected = names;
        expected << QStringLiteral("Relatórios") << QStringLiteral("Linhas ç");
        expected.sort();
        // Hidden entries are listed too, so a temporary file left beside the outputs would break
        // the equality.
        QStringList written = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        written.sort();
        EXPECT_EQ(written, expected);
        // %PDF- opens every PDF file.
        EXPECT_TRUE(read(out.filePath(names.at(0))).startsWith("%PDF-"));
        EXPECT_TRUE(read(out.filePath(names.at(1))).startsWith("Lote,Seq."));
        // Same day and same options for the grid, so the two CSVs must be byte for byte equal.
        EXPECT_EQ(read(out.filePath(names.at(4))), read(out.filePath(names.at(1))));
        EXPECT_FALSE(QDir(out.filePath(QStringLiteral("Relatórios"))).entryList(QDir::Files).isEmpty());
        // The data folder holds three files, as the first test read them: relatorio, total and
        // legenda.
        EXPECT_EQ(QDir(out.filePath(QStringLiteral("Linhas ç"))).entryList(QDir::Files).size(), 3);
    }

    INSTANTIATE_TEST_SUITE_P(Locales, RenderInLocale, ::testing::Values("C", "C.UTF-8", "pt_BR.UTF-8"),
        [](const ::testing::TestParamInfo<const char *> &info) {
            std::string name = info.param;
            for (char &c : name) {
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            }
            return name;
        });

    // A link given as the target is written through, not replaced: a link to
    // a file updates the file, the process's own output descriptor (what
    // /dev/stdout leads to) gets the bytes.
    TEST_F(Render, LinksAreWrittenThroughNotReplaced)
    {
        // The link's target lies in a folder of its own, so any file the command leaves there
        // shows up in the listing below.
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("mapa.pdf"));
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const QString link = file(QStringLiteral("atalho.pdf"));
        // QFile::link makes a symbolic link here.
        ASSERT_TRUE(QFile::link(real, link));
        // /proc/self/fd/1 resolves in the child to its own standard output, which QProcess
        // captures into out.
        const Result r = render(base() + QStringList { "--pdf", link, "--csv", "/proc/self/fd/1" });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is still a link";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        // The old three bytes were replaced by the new PDF in the file the link leads to.
        EXPECT_TRUE(read(real).startsWith("%PDF-")) << "the file it points to is the new PDF";
        EXPECT_TRUE(r.out.contains(QStringLiteral("Lote,Seq.,Banda"))) << "the grid went to standard output";
        // Only the PDF in the target's folder: nothing else was written beside it there.
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("mapa.pdf") });

        // A link whose target folder does not exist: the error must name both the link and where
        // it leads, and the run exits 1.
        ASSERT_TRUE(QFile::link(file(QStringLiteral("não existe/mapa.pdf")), file(QStringLiteral("quebrado.pdf"))));
        const Result broken = render(base() + QStringList { "--pdf", file(QStringLiteral("quebrado.pdf")) });
        EXPECT_EQ(broken.exitCode, 1);
        EXPECT_TRUE(broken.err.contains(file(QStringLiteral("quebrado.pdf")))) << broken.err.toStdString();
        EXPECT_TRUE(broken.err.contains(file(QStringLiteral("não existe/mapa.pdf")))) << broken.err.toStdString();
    }

    // An output that names a file the run reads is refused, whatever the
    // name it goes by, and the file stays as it was.
    TEST_F(Render, OutputsNeverReplaceTheRunsOwnInputs)
    {
        // Both inputs are read before the runs, to prove at the end that they are unchanged.
        const QByteArray database = read(plant.databasePath());
        const QByteArray settings = read(plant.settingsPath());
        // banco.pdf is a link to the database, so the second case reaches the database under a PDF
        // name.
        ASSERT_TRUE(QFile::link(plant.databasePath(), file(QStringLiteral("banco.pdf"))));
        const struct
        {
            const char *option;
            QString target;
            const char *what;
        } cases[] = {
            { "--pdf", plant.databasePath(), "o banco de dados" },
            { "--text", file(QStringLiteral("banco.pdf")), "o banco de dados" },
            { "--xlsx", plant.databasePath() + QStringLiteral("-wal"), "um diário do banco de dados" },
            { "--csv", plant.settingsPath(), "o arquivo de configuração" },
            { "--data-dir", plant.folder(), "" },
        };
        for (const auto &c : cases) {
            const Result r = render(base() + QStringList { QString::fromLatin1(c.option), c.target });
            // An empty what marks the one case expected to succeed.
            if (*c.what == 0) {
                // A data folder beside the database is fine: its files are others.
                EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
                continue;
            }
            // Refusals exit 1 and name what the target is.
            EXPECT_EQ(r.exitCode, 1) << c.option;
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.what))) << c.option << ": " << r.err.toStdString();
            // The message holds the path as it was given, such as the link name banco.pdf.
            EXPECT_TRUE(r.err.contains(c.target)) << r.err.toStdString();
        }
        // Settings that reach the database through a link: its journals lie
        // beside the file the link leads to.
        ASSERT_TRUE(QFile::link(plant.databasePath(), file(QStringLiteral("atalho.db"))));
        const QString viaLink = plant.settingsFor(file(QStringLiteral("atalho.db")), QStringLiteral("atalho.settings"));
        // These settings reach the database through atalho.db, yet the journal beside the real
        // database is still refused.
        const Result journal = render({ "--settings", viaLink, "--line", "1", "--date", "2024-03-05", "--csv",
            plant.databasePath() + QStringLiteral("-wal") });
        EXPECT_EQ(journal.exitCode, 1);
        EXPECT_TRUE(journal.err.contains(QStringLiteral("um diário do banco de dados"))) << journal.err.toStdString();

        EXPECT_EQ(read(plant.databasePath()), database);
        EXPECT_EQ(read(plant.settingsPath()), settings);
        // PK opens a ZIP archive, which an xlsx workbook is; a missing journal reads empty and
        // passes.
        EXPECT_FALSE(read(plant.databasePath() + QStringLiteral("-wal")).startsWith("PK")) << "no workbook as the journal";
    }

} // namespace
} // namespace windowtest
