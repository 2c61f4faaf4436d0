// `phmap resumo` end to end on the demo database, as a separate process
// without a display: each output kind, and the bad command lines and lines
// that must end with a clear message and the right status.
#include "SummaryFixtures.h"

#include "XlsxReader.h"
#include "report/summary/SummaryReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace summarytest {
namespace {

    // exitCode stays -1 when the child runs past the timeout or does not exit normally. out and
    // err hold the child's standard output and standard error, read as UTF-8.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the executable given by PHMAP_EXECUTABLE with "resumo" put before the arguments. It
    // removes QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY from the inherited environment, so the
    // command must work with no display at all. It also removes SOURCE_DATE_EPOCH, so none of the
    // test environment's pinned time reaches the child.
    Result resumo(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PHMAP_EXECUTABLE), QStringList { QStringLiteral("resumo") } + args);
        // The child gets two minutes (120000 ms). On a timeout the default Result is returned, so
        // every status check against it fails.
        if (!p.waitForFinished(120000))
            return {};
        // A crash reports -1 instead of whatever exit code Qt holds, so it can never pass for
        // status 0, 1 or 2.
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
    }

    QStringList base()
    {
        const DemoPlant &plant = demoPlant();
        return { QStringLiteral("--settings"), plant.settings, QStringLiteral("--line"), QStringLiteral("1"),
            QStringLiteral("--from"), plant.firstDay.toString(Qt::ISODate), QStringLiteral("--to"),
            plant.lastDay.toString(Qt::ISODate), QStringLiteral("--clock"), QStringLiteral("2026-11-11T08:00") };
    }

    // All five output kinds are asked for in one run. Each one is then checked on its own: its
    // file's magic bytes, its file names, its sheet contents, or its text dump.
    TEST(ResumoCommand, WritesPdfPngWorkbookCsvAndTextOfTheRange)
    {
        QTemporaryDir out;
        const QDir dir(out.path());
        const Result r = resumo(base()
            + QStringList { QStringLiteral("--pdf"), dir.filePath(QStringLiteral("resumo.pdf")),
                QStringLiteral("--png-dir"), dir.filePath(QStringLiteral("png")), QStringLiteral("--dpi"),
                QStringLiteral("40"), QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("resumo.xlsx")),
                QStringLiteral("--csv-dir"), dir.filePath(QStringLiteral("csv")), QStringLiteral("--text"),
                dir.filePath(QStringLiteral("paginas.txt")) });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // A range of more than one day with readings gives five pages, as the month figures do in
        // the page tests.
        EXPECT_TRUE(r.out.contains(QStringLiteral("Resumo: 5 páginas"))) << r.out.toStdString();

        QFile pdf(dir.filePath(QStringLiteral("resumo.pdf")));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        // There is one PNG per page, numbered from 001, so the five names match the page count
        // printed above.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("png"))).entryList({ QStringLiteral("*.png") }),
            (QStringList { "resumo-001.png", "resumo-002.png", "resumo-003.png", "resumo-004.png", "resumo-005.png" }));
        // The sort is by name, so the comparison does not depend on the order the file system
        // lists entries in. The ten CSV files match the ten sheets checked below.
        EXPECT_EQ(
            QDir(dir.filePath(QStringLiteral("csv"))).entryList({ QStringLiteral("*.csv") }, QDir::Files, QDir::Name),
            (QStringList { "acabamento.csv", "camara.csv", "classe-de-idade.csv", "dias.csv", "habilitacao.csv",
                "histograma.csv", "lote.csv", "motivos.csv", "resumo.csv", "sexo.csv" }));

        const xlsxtest::Workbook book = xlsxtest::Workbook::load(dir.filePath(QStringLiteral("resumo.xlsx")));
        ASSERT_EQ(book.sheets.size(), 10);
        // In the workbook's sheet order, the days sheet comes at index 8.
        const xlsxtest::Worksheet &days = book.sheets.at(8);
        EXPECT_EQ(days.name, QStringLiteral("Dias"));
        // One header row, plus one row for each of the ten demo days.
        EXPECT_EQ(days.rowCount(), 1 + 10); // every day of the range
        EXPECT_GT(book.sheets.at(0).cell(1, 2)->number(), 0); // readings

        QFile text(dir.filePath(QStringLiteral("paginas.txt")));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QString dump = QString::fromUtf8(text.readAll());
        EXPECT_TRUE(dump.contains(QStringLiteral("\"Resumo de pH\"")));
        // The clock given on the command line is printed in dd/MM/yyyy hh:mm form.
        EXPECT_TRUE(dump.contains(QStringLiteral("\"11/11/2026 08:00\""))); // the pinned clock
        // The expected period text comes from the report's own periodText, so this check does not
        // hard-code its format.
        EXPECT_TRUE(dump.contains(report::summary::periodText(demoPlant().firstDay, demoPlant().lastDay)));
    }

    // When only --from is given, the range is that single day. For the demo's last day that makes
    // four pages, because there is no p-chart. The date 2020-01-01 lies before all demo data, so
    // it has no readings and gives the single page with its note.
    TEST(ResumoCommand, ToDefaultsToFromAndADayWithoutReadingsIsOnePage)
    {
        QTemporaryDir out;
        const QString text = QDir(out.path()).filePath(QStringLiteral("dia.txt"));
        const Result one = resumo(
            { QStringLiteral("--settings"), demoPlant().settings, QStringLiteral("--line"), QStringLiteral("1"),
                QStringLiteral("--from"), demoPlant().lastDay.toString(Qt::ISODate), QStringLiteral("--text"), text });
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        EXPECT_TRUE(one.out.contains(QStringLiteral("Resumo: 4 páginas"))) << one.out.toStdString();

        const Result none = resumo(
            { QStringLiteral("--settings"), demoPlant().settings, QStringLiteral("--line"), QStringLiteral("1"),
                QStringLiteral("--from"), QStringLiteral("2020-01-01"), QStringLiteral("--text"), text });
        ASSERT_EQ(none.exitCode, 0) << none.err.toStdString();
        EXPECT_TRUE(none.out.contains(QStringLiteral("Resumo: 1 páginas, nenhuma leitura no período")))
            << none.out.toStdString();
    }

    // Each case must exit with its status (2 for a bad command line, 1 for a line that cannot be
    // opened) and name the problem on stderr. It must also leave x.pdf unwritten. All cases share
    // that one path, so a file left by any case would also fail every later case.
    TEST(ResumoCommand, BadInputEndsWithAClearMessageAndWritesNothing)
    {
        QTemporaryDir out;
        const QString pdf = QDir(out.path()).filePath(QStringLiteral("x.pdf"));
        const QString settings = demoPlant().settings;
        struct Case
        {
            QStringList args;
            int status;
            const char *message;
        } cases[] = {
            { { "--settings", settings, "--line", "1", "--from", "2026-11-05", "--to", "2026-11-01", "--pdf", pdf }, 2,
                "--from (2026-11-05) é depois de --to (2026-11-01)" },
            { { "--settings", settings, "--line", "1", "--from", "2025-11-01", "--to", "2026-11-02", "--pdf", pdf }, 2,
                "tem 367 dias; o resumo lê no máximo 366" },
            { { "--settings", settings, "--line", "1", "--from", "2026-13-01", "--pdf", pdf }, 2,
                "--from recebe exatamente uma data como YYYY-MM-DD, não '2026-13-01'" },
            { { "--settings", settings, "--line", "1", "--pdf", pdf }, 2, "--from é obrigatório" },
            { { "--settings", settings, "--line", "1", "--from", "2026-11-01" }, 2, "nada a gravar" },
            { { "--settings", settings, "--line", "1", "--from", "2026-11-01", "--lotes", "1) OR 1=1", "--pdf", pdf },
                2, "--lotes: '1) OR 1=1' não é um número inteiro válido" },
            // A line no one has.
            { { "--settings", settings, "--line", "99", "--from", "2026-11-01", "--pdf", pdf }, 1,
                "a linha de produção 99 não existe ou não está aberta a este usuário" },
        };
        for (const Case &c : cases) {
            const Result r = resumo(c.args);
            // The case's message is printed with the failure, so a mismatch shows which command
            // line caused it.
            EXPECT_EQ(r.exitCode, c.status) << c.message << "\n" << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(pdf)) << c.message;
        }
    }

} // namespace
} // namespace summarytest
