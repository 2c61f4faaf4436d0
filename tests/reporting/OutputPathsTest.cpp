// Outputs under every name a user can type and every kind of file a name can
// be: Portuguese names in every locale, links (to files, to special files,
// dangling), a folder on another file system, runs killed part-way, and the
// run's own inputs as targets.
#include "ReportTestSupport.h"
#include "tests/support/FileBytes.h"

#include "platform/reporting/Devices.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/TableRows.h"
#include "platform/reporting/XlsxDevice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <locale>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::reporting;
using namespace reportingtest;

// Named, so that a unity build's other test files keep their own helpers.
namespace outputpathstest {
namespace {

// Returns the ReportError message as a QString, so checks can use contains with paths that hold
// non-ASCII names; "<no error>" when nothing is thrown, and other exception types propagate.
QString reasonOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const ReportError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

bool isLink(const QString &path)
{
    struct stat st {};
    // lstat does not follow a final link, so this is true for the link itself, dangling ones
    // included, and false when the path does not exist.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void makeLink(const QString &target, const QString &link)
{
    // A fatal assertion in a void helper only returns from the helper; the calling test goes on
    // after a failed symlink.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << std::strerror(errno);
}

QString linkTarget(const QString &link)
{
    char buffer[4096] = {};
    // readlink adds no terminator, so at most 4095 bytes are read and the QByteArray is built from
    // n; an empty QString comes back when the path is not a link or cannot be read.
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

// Every entry, hidden ones too: staging must never stay behind.
QStringList everything(const QString &folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    names.sort();
    return names;
}

QStringList hiddenStaging(const QString &folder)
{
    // Staging entries begin with ".phmap-", as the tests rely on; both files and folders match,
    // and so would any user file under such a name.
    return QDir(folder).entryList({ QStringLiteral(".phmap-*") }, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// With 80 rows this gives the two pages or more that the locale test asserts.
std::shared_ptr<Document> pages(Report &report, MemoryPipeline &rows)
{
    report.setPipeline(&rows);
    report.detail().setHeight(6);
    report.detail().setMaxLinesPerPage(60);
    report.detail().addDBText(QStringLiteral("NAME"), { 0, 0, 40, 5 }, FontSpec::arial(10));
    return report.produce();
}

// One sheet with one caption and one numeric cell; only the zip's "PK" start of the written file
// is checked.
Workbook workbook()
{
    Sheet sheet;
    sheet.name = QStringLiteral("Mapa");
    sheet.captions = QStringList { QStringLiteral("Lote") };
    sheet.rows = QList<SheetRow> { SheetRow { SheetCell::fromNumber(12) } };
    Workbook book;
    book.sheets = QList<Sheet> { sheet };
    return book;
}

// --- Portuguese names in every locale -------------------------------------

// The C library's and the C++ global locale set to `name` while alive, as a
// host program or the user's environment may have them.
class LocaleScope
{
public:
    // The pointer setlocale returns may be overwritten by the next setlocale call, so the saved
    // name is copied into a std::string first. The C++ global is switched only after the C call
    // succeeded, so std::locale(name) is never tried for a missing locale, where it would throw
    // std::runtime_error.
    explicit LocaleScope(const char *name)
        : m_savedC(std::setlocale(LC_ALL, nullptr))
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
        if (m_ok)
            m_savedCpp = std::locale::global(std::locale(name));
    }
    ~LocaleScope()
    {
        // Restoring a named C++ global also resets the C locale from it, so the setlocale after it
        // puts back the exact C name that was saved, which also covers the case where nothing was
        // switched.
        if (m_ok)
            std::locale::global(m_savedCpp); // sets the C library's too
        std::setlocale(LC_ALL, m_savedC.c_str());
    }
    bool ok() const { return m_ok; }

private:
    std::string m_savedC;
    // Default-constructed, and read only when the switch succeeded.
    std::locale m_savedCpp;
    bool m_ok = false;
};

class PortugueseNames : public ::testing::TestWithParam<const char *>
{ };

TEST_P(PortugueseNames, EveryOutputKeepsTheNameItWasGiven)
{
    // Held for the whole test body, so every output below is written under that locale.
    const LocaleScope locale(GetParam());
    if (!locale.ok())
        GTEST_SKIP() << "the locale " << GetParam() << " is not installed on this machine (locale -a)";

    // 98 c-cedillas (two bytes each) and an extension: a name of 200 bytes.
    QString longName;
    // With ".xlsx" the longest name is 201 bytes, under the 255-byte limit for one name on Linux.
    for (int i = 0; i < 98; ++i)
        longName += QChar(0xe7);
    // A newline, quotes, an em dash, doubled, leading and trailing spaces: each must reach the
    // disk byte for byte.
    const QString names[] = {
        QStringLiteral("relatório"),
        QStringLiteral("mapa ç"),
        QStringLiteral("Relatórios de Abate — março"),
        QStringLiteral(" espaços  nas pontas "),
        QStringLiteral("linha\nnova"),
        QStringLiteral("d'água \"aspas\""),
        longName,
    };
    MemoryPipeline rows = numberedRows(80);
    Report report;
    const auto document = pages(report, rows);
    ASSERT_GE(document->pageCount(), 2);

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // A fresh folder for each name, so everything() sees only that name's outputs.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        const QString text = dir.filePath(name + QStringLiteral(".txt"));
        const QString xlsx = dir.filePath(name + QStringLiteral(".xlsx"));
        const QString csv = dir.filePath(name + QStringLiteral(".csv"));
        // The PNG pages go into a folder named exactly name, with no extension; the page files use
        // the prefix "página".
        const QString png = dir.filePath(name);
        // Guards the 255-byte limit for the pdf name, so a failure below cannot come from the
        // name's length.
        ASSERT_EQ(QFile::encodeName(name + QStringLiteral(".pdf")).size() <= 255, true);
        EXPECT_EQ(reasonOf([&] { PdfDevice::write(*document, pdf); }), QStringLiteral("<no error>"));
        EXPECT_EQ(reasonOf([&] { OutputFile::write(text, TextDump::document(*document).toUtf8()); }),
            QStringLiteral("<no error>"));
        EXPECT_EQ(reasonOf([&] { XlsxDevice::write(workbook(), xlsx); }), QStringLiteral("<no error>"));
        // A header NAME and one row with a non-ASCII value.
        const FunctionRowsProvider table([] { return QStringList { QStringLiteral("NAME") }; },
            [] { return QList<QStringList> { { QStringLiteral("ação") } }; });
        EXPECT_EQ(reasonOf([&] { CsvDevice::write(table, csv); }), QStringLiteral("<no error>"));
        QStringList written;
        EXPECT_EQ(reasonOf([&] { written = PngDevice::write(*document, png, QStringLiteral("página"), 20); }),
            QStringLiteral("<no error>"));

        QStringList expected { QFileInfo(pdf).fileName(), QFileInfo(text).fileName(), QFileInfo(xlsx).fileName(),
            QFileInfo(csv).fileName(), name };
        expected.sort();
        // Any staging left behind, or any output under another spelling, breaks this exact list.
        EXPECT_EQ(everything(dir.path()), expected) << "the names as given, nothing else beside them";
        EXPECT_TRUE(testsupport::contents(pdf).startsWith("%PDF-"));
        EXPECT_TRUE(testsupport::contents(xlsx).startsWith("PK"));
        // CRLF line ends and UTF-8 bytes, whatever the locale.
        EXPECT_EQ(testsupport::contents(csv), QStringLiteral("NAME\r\nação\r\n").toUtf8());
        EXPECT_EQ(written.size(), document->pageCount());
        // The page folder holds exactly one entry per page and nothing staged.
        EXPECT_EQ(everything(png).size(), document->pageCount());
        // Keeps first() from being called on an empty list.
        if (!written.isEmpty()) {
            EXPECT_FALSE(QImage(written.first()).isNull());
        }
    }
}

// gtest accepts only letters, digits and underscores in parameter names, so every other byte
// becomes '_': "C.UTF-8" gives "C_UTF_8", and "pt_BR.UTF-8" gives "pt_BR_UTF_8". The unsigned char
// cast keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Locales, PortugueseNames, ::testing::Values("C", "C.UTF-8", "pt_BR.UTF-8"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        std::string name = info.param;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// --- Links -------------------------------------------------------------------

TEST(OutputLinks, ALinkToAFileUpdatesThatFileAndStaysALink)
{
    QTemporaryDir here;
    QTemporaryDir elsewhere;
    // The real file sits in a second temporary folder, so that folder can be checked apart from
    // the links.
    const QString real = elsewhere.filePath(QStringLiteral("mapa real.pdf"));
    testsupport::put(real, "old");
    // Owner read and write only, set before any write; the check after the loop expects the
    // updated file to keep it.
    QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct Case
    {
        const char *why;
        QString link;
        QString pointsTo;
    } const cases[] = {
        { "an absolute link", here.filePath(QStringLiteral("mapa.pdf")), real },
        { "a relative link", here.filePath(QStringLiteral("relativo.pdf")),
            QDir(here.path()).relativeFilePath(real) },
        { "a link to a link", here.filePath(QStringLiteral("cadeia.pdf")), here.filePath(QStringLiteral("mapa.pdf")) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        makeLink(c.pointsTo, c.link);
        // Different bytes in each case, so each contents check proves that this case's write
        // reached real.
        const QByteArray bytes = QByteArray("new through ") + c.why;
        EXPECT_EQ(reasonOf([&] { OutputFile::write(c.link, bytes); }), QStringLiteral("<no error>"));
        EXPECT_TRUE(isLink(c.link)) << "the link is still a link";
        // The stored link text is compared as written, so a link rewritten to an absolute path
        // would fail here.
        EXPECT_EQ(linkTarget(c.link), c.pointsTo) << "pointing where it pointed";
        EXPECT_EQ(testsupport::contents(real), bytes) << "the file it points to has the new bytes";
    }
    EXPECT_EQ(QFile::permissions(real) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "the updated file keeps its permissions";
    EXPECT_EQ(everything(elsewhere.path()), QStringList { QStringLiteral("mapa real.pdf") }) << "no staging left";
    // The three links and nothing else.
    EXPECT_EQ(everything(here.path()).size(), 3);
}

TEST(OutputLinks, ALinkToASpecialFileIsWrittenInPlace)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("saída.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("para a fifo.csv"));
    makeLink(fifo, link);
    QByteArray received;
    // The same blocking reader as for a plain FIFO; here the writer is given only the link.
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            received = f.readAll();
    });
    const QString reason = reasonOf([&] { OutputFile::write(link, "through the link"); });
    // If the write failed without opening the FIFO, the reader's open would block forever and the
    // join would hang; opening and closing a write end lets the reader's open return and readAll
    // reach end of file.
    if (reason != QStringLiteral("<no error>")) {
        // Unblock the reader before failing.
        QFile unblock(fifo);
        if (unblock.open(QIODevice::WriteOnly))
            unblock.close();
    }
    reader.join();
    EXPECT_EQ(reason, QStringLiteral("<no error>"));
    EXPECT_EQ(received, "through the link");
    EXPECT_TRUE(isLink(link));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // What /dev/stdout is: a link the system resolves to the process's own
    // descriptor, here the write end of a pipe of this test.
    int pipeEnds[2] = { -1, -1 };
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // /proc/self/fd/N is a link to this process's descriptor N, so the write must open the pipe
    // itself and not stage beside it.
    const QString stdoutLike = QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[1]);
    EXPECT_EQ(reasonOf([&] { OutputFile::write(stdoutLike, "to the pipe"); }), QStringLiteral("<no error>"));
    ::close(pipeEnds[1]);
    char buffer[64] = {};
    EXPECT_EQ(::read(pipeEnds[0], buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "to the pipe");
    ::close(pipeEnds[0]);

    // The same link to a regular file that was deleted while open: it has
    // no name left to stage beside, so it is written in place.
    const QString gone = dir.filePath(QStringLiteral("apagado.txt"));
    testsupport::put(gone, "old");
    // The open descriptor keeps the deleted file's inode alive, and its /proc link then points at
    // a name that no longer exists.
    const int fd = ::open(QFile::encodeName(gone).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_EQ(reasonOf([&] { OutputFile::write(QStringLiteral("/proc/self/fd/%1").arg(fd), "in place"); }),
        QStringLiteral("<no error>"));
    // Eight is the length of "in place", so the bytes went into the open inode; "old" alone would
    // give 3.
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 8);
    ::close(fd);
    EXPECT_FALSE(QFileInfo::exists(gone)) << "no new file under the deleted name";
}

TEST(OutputLinks, ADanglingLinkIsAnErrorNamingBothPaths)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("quebrado.pdf"));
    // The link's target lies inside a folder that does not exist.
    const QString missing = dir.filePath(QStringLiteral("não existe/mapa.pdf"));
    makeLink(missing, link);
    const QString reason = reasonOf([&] { OutputFile::write(link, "x"); });
    EXPECT_TRUE(reason.contains(link)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(missing)) << reason.toStdString();
    EXPECT_TRUE(isLink(link)) << "the link is left as it was";
    // Nothing was created beside the link, and no folder was made for its target.
    EXPECT_EQ(everything(dir.path()), QStringList { QStringLiteral("quebrado.pdf") });
}

// --- A folder on another file system -----------------------------------------

// A tmpfs of `megabytes` mounted at `path` while alive (root only).
class TmpfsMount
{
public:
    TmpfsMount(const QString &path, int megabytes)
        : m_path(QFile::encodeName(path))
    {
        // mount needs an existing folder. The size option reads e.g. "size=16m" for 16, and the
        // mount is made nosuid and nodev.
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(megabytes) + "m";
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
        // errno is read right after mount, before any other call can change it; mount needs
        // CAP_SYS_ADMIN.
        m_error = m_mounted ? 0 : errno;
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    std::string why() const { return std::strerror(m_error); }

private:
    QByteArray m_path;
    bool m_mounted = false;
    int m_error = 0;
};

QString pageName(int number)
{
    // E.g. 7 gives "page-007.png".
    return QStringLiteral("page-%1.png").arg(number, 3, 10, QLatin1Char('0'));
}

TEST(OutputFolderOnAnotherFileSystem, ANewSetReplacesTheOldOneThroughAMountPointOrALink)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("montado"));
    const TmpfsMount mount(mountPoint, 16);
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.why() << "): needs root in a mount-capable session";
    MemoryPipeline rows = numberedRows(200);
    Report report;
    const auto document = pages(report, rows);
    const int count = document->pageCount();
    // With fewer than 10 pages, old pages count+1 through 10 exist only in the old set, so their
    // absence shows that the whole set was replaced.
    ASSERT_LT(count, 10);

    const QString link = dir.filePath(QStringLiteral("atalho"));
    makeLink(mountPoint, link);
    // The same checks run with the mount point named directly and then through a link to it.
    for (const QString &folder : { mountPoint, link }) {
        SCOPED_TRACE(folder.toStdString());
        // Refilled each round, because the round before replaced them.
        for (int i = 1; i <= 10; ++i)
            testsupport::put(QDir(mountPoint).filePath(pageName(i)), "old page");
        const QString reason = reasonOf([&] { PngDevice::write(*document, folder, QStringLiteral("page"), 20); });
        EXPECT_EQ(reason, QStringLiteral("<no error>"));
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << pageName(i);
        EXPECT_EQ(everything(mountPoint), expected) << "the new set alone, no staging";
        EXPECT_FALSE(QImage(QDir(mountPoint).filePath(pageName(1))).isNull());
        EXPECT_TRUE(isLink(link));
    }
    // Nothing was staged beside the mount point on the parent file system.
    EXPECT_EQ(everything(dir.path()), (QStringList { QStringLiteral("atalho"), QStringLiteral("montado") }));
}

// A page that cannot be moved in (a folder holds its name): every page of
// the old set is back, the new pages are gone, and the message names the page.
TEST(OutputFolder, AMoveThatFailsPutsTheOldSetBack)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("png"));
    QDir().mkpath(folder);
    MemoryPipeline rows = numberedRows(200);
    Report report;
    const auto document = pages(report, rows);
    ASSERT_GE(document->pageCount(), 3);
    // Old pages 1 to 10 except 3, each holding its own number, so a swapped or lost page would
    // show.
    for (int i = 1; i <= 10; ++i) {
        if (i != 3)
            testsupport::put(QDir(folder).filePath(pageName(i)), QByteArray("old page ") + QByteArray::number(i));
    }
    // A folder under page 3's name makes moving the new page 3 in fail.
    ASSERT_TRUE(QDir(folder).mkdir(pageName(3)));
    const QStringList before = everything(folder);

    const QString reason = reasonOf([&] { PngDevice::write(*document, folder, QStringLiteral("page"), 20); });
    EXPECT_TRUE(reason.contains(QDir(folder).filePath(pageName(3)))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral(".phmap-"))) << "the user's file, not a staging name";
    // everything() lists hidden entries too, so a staging folder left behind fails this as well.
    EXPECT_EQ(everything(folder), before);
    for (int i = 1; i <= 10; ++i) {
        if (i != 3) {
            EXPECT_EQ(testsupport::contents(QDir(folder).filePath(pageName(i))), QByteArray("old page ") + QByteArray::number(i));
        }
    }
}

// --- Runs stopped part-way ---------------------------------------------------

// A child process that starts a set of pages and a single file in `folder`,
// says so through a pipe, and waits to be killed.
pid_t startWriterAndWait(const QString &folder)
{
    // The child writes one byte into this pipe once both outputs are staged.
    int ready[2] = { -1, -1 };
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // Installed before either output starts, so a later signal finds the handlers in place.
        removeStagingOnSignals();
        try {
            // Neither output is committed, so the child waits with both still staged.
            OutputFolder pagesOut(folder, QRegularExpression(QStringLiteral("^page-\\d+\\.png$")));
            pagesOut.write(pageName(1), QByteArray(300000, 'p'));
            OutputFile single(QDir(folder).filePath(QStringLiteral("relatório.pdf")));
            single.writeAll(QByteArray(300000, 'x'));
            // _exit leaves without running the test binary's atexit handlers or flushing stdio
            // buffers copied from the parent; catch(...) keeps an exception from unwinding into
            // gtest code inside the child.
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(3);
            // pause returns only after a caught signal's handler returns, so the loop keeps the
            // child waiting until a signal ends it.
            for (;;)
                ::pause();
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent's copy of the write end was closed first, so read returns 0 instead of blocking
    // when the child exits without writing.
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // The child ended early: it is reaped so no zombie remains, and -1 is returned.
    if (!started) {
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    // The caller must kill and reap the returned child.
    return child;
}

TEST(StoppedRuns, ASignalRemovesTheStagingOfTheRunItStops)
{
    // A fresh folder and a fresh child for each of the three signals.
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir dir;
        testsupport::put(dir.filePath(pageName(1)), "old page");
        const pid_t child = startWriterAndWait(dir.path());
        ASSERT_GT(child, 0);
        // One hidden staging folder for the page set and one hidden file for relatório.pdf.
        EXPECT_EQ(hiddenStaging(dir.path()).size(), 2) << "a hidden folder and a hidden file while it runs";
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The handler must clean up and then let the signal end the process, so the status shows
        // the signal and not a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "it still ends by the signal";
        EXPECT_EQ(everything(dir.path()), QStringList { pageName(1) }) << "nothing of the stopped run is left";
        EXPECT_EQ(testsupport::contents(dir.filePath(pageName(1))), "old page");
    }
}

TEST(StoppedRuns, TheNextRunClearsWhatAKilledRunLeftButNotWhatALiveOneHolds)
{
    QTemporaryDir dir;
    const pid_t alive = startWriterAndWait(dir.path());
    ASSERT_GT(alive, 0);
    // Kills and reaps the live child on every way out of the test, failed assertions included.
    const auto stopAlive = qScopeGuard([alive] {
        ::kill(alive, SIGKILL);
        ::waitpid(alive, nullptr, 0);
    });
    // The live child's two staging names, which must survive the next run.
    const QStringList ofTheLiveOne = hiddenStaging(dir.path());
    ASSERT_EQ(ofTheLiveOne.size(), 2);

    const pid_t killed = startWriterAndWait(dir.path());
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ::waitpid(killed, nullptr, 0);
    ASSERT_EQ(hiddenStaging(dir.path()).size(), 4) << "SIGKILL cannot be caught: its staging stays until the next run";
    // Something that only looks like staging is never touched.
    testsupport::put(dir.filePath(QStringLiteral(".phmap-notes.txt")), "the user's own");

    // An ordinary write in the same folder; the test expects it to remove the killed run's
    // staging.
    OutputFile::write(dir.filePath(QStringLiteral("mapa.csv")), "rows");
    QStringList expected = ofTheLiveOne;
    expected << QStringLiteral(".phmap-notes.txt") << QStringLiteral("mapa.csv");
    expected.sort();
    // The live run's two entries, the decoy and the new csv, and nothing of the killed run.
    EXPECT_EQ(everything(dir.path()), expected) << "the dead run's staging is gone, the live run's stays";
}

// A page that cannot be written names the page the user asked for.
TEST(StoppedRuns, AFailedPageNamesTheTargetNotTheStaging)
{
    QTemporaryDir dir;
    MemoryPipeline rows = numberedRows(200);
    Report report;
    const auto document = pages(report, rows);
    rlimit saved {};
    // Saved here and put back right after the write.
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write crosses RLIMIT_FSIZE; ignoring it makes the
    // write fail with EFBIG instead.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 2048;
    // Only the soft limit is lowered; the hard limit stays, so it can be raised back afterwards.
    setrlimit(RLIMIT_FSIZE, &limit);
    const QString reason = reasonOf([&] { PngDevice::write(*document, dir.filePath(QStringLiteral("png")), QStringLiteral("page"), 150); });
    // Restored before any check, so gtest's own output is not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signal);
    // The message names png/page-001.png, the path the user asked for.
    EXPECT_TRUE(reason.contains(QDir(dir.filePath(QStringLiteral("png"))).filePath(pageName(1)))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("phmap"))) << reason.toStdString();
    // Empty; this also holds if png was never created, since QDir lists nothing for a missing
    // folder.
    EXPECT_EQ(everything(dir.filePath(QStringLiteral("png"))), QStringList());
}

// --- The run's own inputs ----------------------------------------------------

TEST(ProtectedInputs, AnOutputNeverReplacesAFileTheRunReads)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("banco.db"));
    const QString settings = dir.filePath(QStringLiteral("banco.settings"));
    testsupport::put(database, "database bytes");
    testsupport::put(settings, "PASSWORD=segredo");
    // Clears the registrations on every way out, so later tests in the same process are not
    // refused.
    const auto forget = qScopeGuard([] { clearProtectedInputs(); });
    protectInput(database, QStringLiteral("o banco de dados"));
    // This path does not exist yet and is protected by its name alone.
    protectInput(database + QStringLiteral("-wal"), QStringLiteral("o diário do banco de dados"));
    protectInput(settings, QStringLiteral("o arquivo de configuração"));
    makeLink(database, dir.filePath(QStringLiteral("link.pdf")));
    // A hard link shares the settings file's inode under another name, so refusing it cannot rest
    // on the path text alone.
    ASSERT_EQ(::link(QFile::encodeName(settings).constData(), QFile::encodeName(dir.filePath(QStringLiteral("outro nome.csv"))).constData()), 0);

    const struct
    {
        QString path;
        const char *what;
    } cases[] = {
        { database, "o banco de dados" },
        { dir.filePath(QStringLiteral("sub/../banco.db")), "o banco de dados" },
        { dir.filePath(QStringLiteral("link.pdf")), "o banco de dados" },
        { database + QStringLiteral("-wal"), "o diário do banco de dados" },
        { settings, "o arquivo de configuração" },
        { dir.filePath(QStringLiteral("outro nome.csv")), "o arquivo de configuração" },
    };
    // sub must exist for "sub/../banco.db" to resolve, so it is made before the loop.
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    for (const auto &c : cases) {
        const QString reason = reasonOf([&] { OutputFile::write(c.path, "output"); });
        // The reason must hold the description given to protectInput and the path as passed.
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.what))) << c.path.toStdString() << ": " << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.path)) << reason.toStdString();
    }
    const QString inFolder = reasonOf([&] {
        // The pattern makes banco.db a name in the set, so the folder write must be refused as
        // well.
        OutputFolder folder(dir.path(), QRegularExpression(QStringLiteral("^banco\\.db$")));
        folder.write(QStringLiteral("banco.db"), "rows");
        folder.commit();
    });
    EXPECT_TRUE(inFolder.contains(QStringLiteral("o banco de dados"))) << inFolder.toStdString();
    EXPECT_EQ(testsupport::contents(database), "database bytes");
    EXPECT_EQ(testsupport::contents(settings), "PASSWORD=segredo");
    // A refused write creates nothing under the -wal name.
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal")));
    // A path that is not protected is written normally, so the refusals come from protection and
    // not from the folder.
    EXPECT_EQ(reasonOf([&] { OutputFile::write(dir.filePath(QStringLiteral("mapa.pdf")), "fine"); }),
        QStringLiteral("<no error>"));
}

} // namespace
} // namespace outputpathstest
