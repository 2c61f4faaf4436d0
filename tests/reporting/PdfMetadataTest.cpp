// What a written PDF says about itself (title, author, creator, creation
// date) and the PDF/A-1b archive form, read back with poppler's tools.
#include "ReportTestSupport.h"

#include "platform/reporting/Devices.h"
#include "platform/reporting/PdfMetadata.h"
#include "platform/reporting/Report.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace platform::reporting;
using namespace reportingtest;

namespace {

// Accented letters and an em dash check that the title survives in Unicode both in the info
// dictionary and in the XMP.
const QString kTitle = QStringLiteral("Relatório de Abate por Tipificação — Abate Bovinos — 05/03/2024");

// Gives up after 30 seconds and returns an empty string. The checks that follow then fail instead
// of hanging, and errors is left untouched.
QString run(const QString &tool, const QStringList &args, QString *errors = nullptr)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000))
        return {};
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's "Key:   value" lines.
QString infoLine(const QString &info, const QString &key)
{
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

struct TwoPages
{
    // rows is declared before report so it exists when the constructor hands report its address.
    // 40 rows at 30 lines per page make the two pages the test expects.
    MemoryPipeline rows = numberedRows(40);
    Report report;
    TwoPages()
    {
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        report.detail().setHeight(4.23);
        report.detail().setMaxLinesPerPage(30);
        report.detail().addDBText(QStringLiteral("NAME"), { 0.53, 0.53, 40, 3.05 }, FontSpec::arial(7));
        report.pageHeader().setHeight(10);
        report.pageHeader().addLabel(QStringLiteral("Título"), { 0, 0, 40, 4 }, FontSpec::arial(9, true));
        // Title, author and creator. The fourth field is left empty.
        report.setDocumentInfo({ kTitle, QStringLiteral("OPERADOR"), QStringLiteral("phmap 0.1"), {} });
    }
};

class PdfMetadataTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Both poppler tools must be on the PATH, otherwise the whole test is skipped rather than
        // failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_P(PdfMetadataTest, TitleAuthorCreatorAndThePinnedDateAreReadBack)
{
    const bool archive = GetParam();
    TwoPages pages;
    // A UTC instant, which pdfinfo -isodates prints with Z and the XMP carries as +00:00.
    const QDateTime pinned(QDate(2024, 3, 6), QTime(9, 30, 15), QTimeZone::utc());
    pages.report.setClock([pinned] { return pinned; });
    const auto document = pages.report.produce();
    const QString path = dir.filePath(QStringLiteral("mapa.pdf"));
    PdfDevice::Options options;
    options.archive = archive;
    PdfDevice::write(*document, path, options);

    QString errors;
    const QString info = run(QStringLiteral("pdfinfo"), { QStringLiteral("-isodates"), path }, &errors);
    EXPECT_TRUE(errors.isEmpty()) << "a sound file: " << errors.toStdString();
    EXPECT_EQ(infoLine(info, QStringLiteral("Title")), kTitle);
    EXPECT_EQ(infoLine(info, QStringLiteral("Author")), QStringLiteral("OPERADOR"));
    EXPECT_EQ(infoLine(info, QStringLiteral("Creator")), QStringLiteral("phmap 0.1"));
    EXPECT_EQ(infoLine(info, QStringLiteral("CreationDate")), QStringLiteral("2024-03-06T09:30:15Z"));
    EXPECT_EQ(infoLine(info, QStringLiteral("Pages")), QStringLiteral("2"));

    const QString meta = run(QStringLiteral("pdfinfo"), { QStringLiteral("-meta"), path });
    EXPECT_TRUE(meta.contains(QStringLiteral("<rdf:li>OPERADOR</rdf:li>")));
    EXPECT_TRUE(meta.contains(QStringLiteral("xmp:CreateDate=\"2024-03-06T09:30:15+00:00\"")));
    // The PDF/A identification must appear only in the archive form.
    EXPECT_EQ(meta.contains(QStringLiteral("pdfaid:part=\"1\" pdfaid:conformance=\"B\"")), archive);
    if (archive) {
        // PDF/A-1 is based on PDF 1.4.
        EXPECT_TRUE(infoLine(info, QStringLiteral("PDF version")).startsWith(QStringLiteral("1.4")));
        const QByteArray bytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        EXPECT_TRUE(bytes.contains("/OutputIntents")) << "colours defined for the archive";
    }

    // Every font embedded (as a subset), the header's bold among them.
    const QStringList fonts = run(QStringLiteral("pdffonts"), { path }).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines, the column names and a rule, before one line per font, so
    // 4 lines means at least two fonts.
    ASSERT_GE(fonts.size(), 4) << "heading, rule and two fonts";
    for (int i = 2; i < fonts.size(); ++i) {
        const QStringList columns = fonts.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << fonts.at(i).toStdString();
        // Counted from the end because the type column can hold spaces. The last columns are emb,
        // sub, uni and an object ID made of two numbers, so emb is fifth from the end.
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << "embedded: " << fonts.at(i).toStdString();
    }
}

// Runs each test once with false for the plain PDF and once with true for PDF/A-1b.
INSTANTIATE_TEST_SUITE_P(PlainAndArchive, PdfMetadataTest, ::testing::Bool());

TEST(PdfMetadata, DatesCarryTheirOffset)
{
    // An offset of three hours west of UTC. The PDF date writes it as -03'00' and the XMP date as
    // -03:00.
    const QDateTime saoPaulo(QDate(2024, 3, 6), QTime(9, 30, 15), QTimeZone(-3 * 3600));
    EXPECT_EQ(pdfmetadata::pdfDate(saoPaulo), QByteArray("D:20240306093015-03'00'"));
    EXPECT_EQ(pdfmetadata::xmpDate(saoPaulo), QStringLiteral("2024-03-06T09:30:15-03:00"));
}

} // namespace
