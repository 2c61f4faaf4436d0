#include "PdfFixture.h"

#include "../report_layout/LayoutFixture.h"
#include "platform/hostdb/Database.h"
#include "platform/hostdb/DemoData.h"
#include "platform/reporting/Report.h"
#include "report/MapaReport.h"
#include "report/MapaState.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

namespace pdftest {

std::shared_ptr<platform::reporting::Document> demoMap(int animals, QDate day)
{
    // The account of the layout tests' module session.
    const platform::hostdb::DatabaseAccount account { QStringLiteral("tester"), QStringLiteral("s3cret-Pass"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012") };
    // The folder and its database are removed when this function returns, so the report must be
    // run and its document produced before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = animals;
    options.days = 1;
    options.firstDate = kDemoDay;
    platform::hostdb::createDemoDatabase(path, options, account);

    layouttest::ModuleSession session(path);
    report::MapaState state;
    state.dataAbate = day;
    state.idLinhaProducao = 1;
    state.situacao = 2;
    report::MapaReport mapa(state);
    // A fixed clock at 10:00 UTC on the requested day keeps any printed time, and so the written
    // bytes, the same from run to run.
    const QDateTime pinned(day, QTime(10, 0), QTimeZone::utc());
    mapa.ppRelatorio().setClock([pinned] { return pinned; });
    layouttest::runReport(mapa, state);
    return mapa.ppRelatorio().produce();
}

ToolRun runTool(const QString &program, const QStringList &args)
{
    // A default ToolRun is what callers see for a missing program or a timeout: found false or
    // exitCode -1, with empty output.
    ToolRun run;
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    process.start(found, args);
    // Waits at most 120 s; a program still running then leaves exitCode at -1 and no output read.
    if (!process.waitForFinished(120000))
        return run;
    // A crashed program reports -1 instead of an exit code that would mean nothing.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool haveTools(const QStringList &programs)
{
    // An empty list gives true.
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    }
    return true;
}

QString Files::write(const QString &name, const QByteArray &bytes) const
{
    const QString target = m_dir.filePath(name);
    QFile file(target);
    // An open failure or a short write yields an empty path, so callers get no file name for a
    // file that is not complete.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return target;
}

QString pdfText(const QString &path, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The "-" output name makes pdftotext print to standard output; a missing tool gives an empty
    // string.
    args << path << QStringLiteral("-");
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), args).out);
}

Raster rasterise(const QString &path, int page, int dpi)
{
    const QString number = QString::number(page);
    // With -f and -l both set to the page and no output root, pdftoppm prints that one page as
    // binary PPM on standard output.
    const ToolRun run = runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number, QStringLiteral("-l"), number, path });
    Raster raster;
    // P6, width, height, 255, each followed by one whitespace byte.
    const QByteArray &ppm = run.out;
    qsizetype at = 0;
    QList<QByteArray> fields;
    // Gathers the header fields across lines and spaces: for "P6\n600 400\n255\n" the fields are
    // P6, 600, 400 and 255, and at ends on the first pixel byte.
    while (fields.size() < 4 && at < ppm.size()) {
        const qsizetype end = ppm.indexOf('\n', at);
        // A header with no newline, as from empty output, gives an empty Raster.
        if (end < 0)
            return {};
        for (const QByteArray &field : ppm.mid(at, end - at).split(' ')) {
            if (!field.isEmpty())
                fields << field;
        }
        at = end + 1;
    }
    if (fields.size() != 4 || fields[0] != "P6")
        return {};
    raster.width = fields[1].toInt();
    raster.height = fields[2].toInt();
    raster.rgb = ppm.mid(at);
    // The pixel bytes must be exactly width × height × 3, e.g. 600 × 400 × 3 = 720000; the product
    // is taken in qsizetype so a large page cannot overflow int.
    if (raster.rgb.size() != qsizetype(raster.width) * raster.height * 3)
        return {};
    return raster;
}

} // namespace pdftest
