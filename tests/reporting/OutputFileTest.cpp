// Outputs written whole or not at all: a full disk (a file-size limit stands
// in for it) or a failing device is an error naming the file and the system's
// reason, the previous file stays, special files are written in place, and a
// set of pages replaces the previous set as one.
#include "ReportTestSupport.h"
#include "tests/support/DiskFullAfter.h"
#include "tests/support/FileBytes.h"

#include "platform/reporting/Devices.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QPrinter>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace platform::reporting;
using namespace reportingtest;

namespace {

// Runs the write and returns the ReportError message as a std::string, so the checks can use find
// for a file name or the system's reason. It returns "<no error>" when nothing is thrown; any
// other exception type passes through to gtest.
std::string reasonOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const ReportError &e) {
        return e.message().toStdString();
    }
    return "<no error>";
}

// One NAME text per detail band of height 6, with at most 60 lines a page; the 200 rows these
// tests pass need at least four pages.
std::shared_ptr<Document> fourPages(Report &report, MemoryPipeline &rows)
{
    report.setPipeline(&rows);
    report.detail().setHeight(6);
    report.detail().setMaxLinesPerPage(60);
    report.detail().addDBText(QStringLiteral("NAME"), { 0, 0, 40, 5 }, FontSpec::arial(10));
    return report.produce();
}

TEST(OutputFile, AFullDiskIsAnErrorThatKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    const QString pdf = dir.filePath(QStringLiteral("mapa.pdf"));
    // These old bytes are what the later checks compare against: a failed write must leave them
    // untouched.
    testsupport::put(csv, "old rows");
    testsupport::put(pdf, "%PDF old");
    MemoryPipeline rows = numberedRows(200);
    Report report;
    const auto document = fourPages(report, rows);

    // Stays alive until the test ends, so both writes below run under it; 100000 bytes is far past
    // the 2048 allowed.
    testsupport::DiskFullAfter full(2048);
    const std::string csvError = reasonOf([&] { OutputFile::write(csv, QByteArray(100000, 'x')); });
    const std::string pdfError = reasonOf([&] { PdfDevice::write(*document, pdf); });

    EXPECT_NE(csvError.find("rows.csv"), std::string::npos) << csvError;
    // A write past the file-size limit fails with EFBIG, whose system text is "File too large";
    // the message must carry it, not only a generic failure.
    EXPECT_NE(csvError.find("File too large"), std::string::npos) << "the system's reason: " << csvError;
    EXPECT_NE(pdfError.find("mapa.pdf"), std::string::npos) << pdfError;
    EXPECT_EQ(testsupport::contents(csv), "old rows");
    EXPECT_EQ(testsupport::contents(pdf), "%PDF old");
    // Hidden files are counted too, so a leftover staging file would make this three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no staging file left behind";
}

// Printing to a file is an output like the others: staged, checked, moved.
TEST(OutputFile, APrintToFileThatFailsKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    testsupport::put(pdf, "%PDF old print");
    MemoryPipeline rows = numberedRows(200);
    Report report;
    const auto document = fourPages(report, rows);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    {
        // The inner block ends this object before the retry below, which must then succeed.
        testsupport::DiskFullAfter full(2048);
        EXPECT_NE(reasonOf([&] { PrinterDevice::printDocument(*document, printer, 1); }).find("impresso.pdf"),
            std::string::npos);
    }
    EXPECT_EQ(testsupport::contents(pdf), "%PDF old print");
    // A failed print must not leave the printer set to some other output path.
    EXPECT_EQ(printer.outputFileName(), pdf) << "the printer keeps the name the user chose";
    // The same print without the limit replaces the old bytes with a real PDF.
    PrinterDevice::printDocument(*document, printer, 1);
    EXPECT_TRUE(testsupport::contents(pdf).startsWith("%PDF-"));
    // Only the final file, with nothing staged beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(OutputFile, FailingDevicesAndMissingFoldersAreErrors)
{
    // Every write to /dev/full fails with ENOSPC; the message must name the device path.
    EXPECT_NE(reasonOf([] { OutputFile::write(QStringLiteral("/dev/full"), QByteArray(100000, 'x')); }).find("/dev/full"),
        std::string::npos);
    EXPECT_NE(reasonOf([] { OutputFile::write(QStringLiteral("/dev/full"), "short"); }).find("No space left"),
        std::string::npos)
        << "a short text fails at the flush, not silently";
    QTemporaryDir dir;
    // The parent folders "no/such" do not exist; the message is expected in Portuguese.
    EXPECT_NE(reasonOf([&] { OutputFile::write(dir.filePath(QStringLiteral("no/such/a.txt")), "x"); }).find("não existe"),
        std::string::npos);
    // The target is the temporary folder itself, not a file.
    EXPECT_NE(reasonOf([&] { OutputFile::write(dir.path(), "x"); }).find("pasta"), std::string::npos);
}

TEST(OutputFile, SpecialFilesAreWrittenInPlaceNotReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("rows.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // Opening a FIFO for reading blocks until a writer opens it, so the reader runs on its own
    // thread; a hang at the join means the write never opened this FIFO for writing.
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            received = f.readAll();
    });
    OutputFile::write(fifo, "through the pipe");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    // stat follows the path, so this checks that the entry kept its type and was not swapped for a
    // regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is still a FIFO";

    // Writing to /dev/null must succeed and leave the character device as it was.
    OutputFile::write(QStringLiteral("/dev/null"), "discarded");
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still a device";
}

TEST(OutputFolder, ANewSetOfPagesReplacesTheOldSetAsOne)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("png"));
    QDir().mkpath(folder);
    // arg pads i to three digits with zeros, e.g. 1 gives "page-001.png", so this makes
    // page-001.png through page-006.png.
    for (int i = 1; i <= 6; ++i)
        testsupport::put(QDir(folder).filePath(QStringLiteral("page-%1.png").arg(i, 3, 10, QLatin1Char('0'))), "old page");
    // A name outside the numbered set; the test expects it to survive both the failed and the
    // successful write.
    testsupport::put(QDir(folder).filePath(QStringLiteral("page-notes.png")), "the user's own");
    MemoryPipeline rows = numberedRows(200);
    Report report;
    const auto document = fourPages(report, rows);
    ASSERT_GE(document->pageCount(), 2);
    const int pages = document->pageCount();

    {
        // Fails part-way: the old set stays whole, no staging folder remains.
        testsupport::DiskFullAfter full(4096);
        // At 150 dpi the pages are expected to pass 4096 bytes, so the write fails part-way; only
        // the fact of an error is checked.
        EXPECT_NE(reasonOf([&] { PngDevice::write(*document, folder, QStringLiteral("page"), 150); }), "<no error>");
    }
    // Seven files: the six old pages plus page-notes.png.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);
    EXPECT_EQ(testsupport::contents(QDir(folder).filePath(QStringLiteral("page-001.png"))), "old page");
    // Hidden folders are listed too, so a staging folder left beside png would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "png" });

    // At 30 dpi and without the limit the write succeeds; the returned list holds one path per
    // page.
    const QStringList written = PngDevice::write(*document, folder, QStringLiteral("page"), 30);
    EXPECT_EQ(written.size(), pages);
    QStringList expected;
    for (int i = 1; i <= pages; ++i)
        expected << QStringLiteral("page-%1.png").arg(i, 3, 10, QLatin1Char('0'));
    expected << QStringLiteral("page-notes.png");
    expected.sort();
    // Old pages numbered above pages must be gone and page-notes.png must stay; the listing is
    // sorted by name to match expected.sort().
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected) << "no page of the old set survives";
    // The last returned path must decode as an image.
    EXPECT_FALSE(QImage(written.last()).isNull());
}

} // namespace
