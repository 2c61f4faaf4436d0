// What `phmap demo-db --out X` may replace: with --force a demonstration
// database or an empty file, through a link if X is one, never a device, a
// FIFO, a folder or someone's data; the new database is built beside X and
// moved in complete, so a full disk leaves the old one and nothing else.
#include "cli/Command.h"
#include "tests/support/DiskFullAfter.h"
#include "tests/support/FileBytes.h"
#include "platform/hostdb/Database.h"
#include "platform/hostdb/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using platform::hostdb::Settings;

// Named, so that a unity build's other test files keep their own helpers.
namespace demodbtargettest {
namespace {

// What one run of the command leaves: its exit status and the text it wrote to its output and
// error streams, kept as strings so the tests can search the messages.
struct Result
{
    int status;
    QString out, err;
};

// Runs demo-db in process with a fixed small plant of five animals over one day from a fixed first
// date, so every run builds the same database size; --force is appended only when asked.
Result demoDb(const QString &out, bool force)
{
    QStringList args { QStringLiteral("--out"), out, QStringLiteral("--animals"), QStringLiteral("5"),
        QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--first-date"), QStringLiteral("2024-03-05") };
    if (force)
        args << QStringLiteral("--force");
    Result r;
    QTextStream o(&r.out), e(&r.err);
    r.status = phmap::cli::runDemoDb(args, o, e);
    // QTextStream buffers its writes, so without these flushes the tail of the messages could be
    // missing from r.out and r.err when they are returned.
    o.flush();
    e.flush();
    return r;
}

// Uses lstat, so a symbolic link reports S_IFLNK and not the type of its target; a path that does
// not exist gives 0, which matches no expected type.
mode_t typeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Lists every entry, hidden and system ones included, and sorts the names so comparisons do not
// depend on directory order; a leftover staging file or journal would show up here.
QStringList everything(const QString &folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    names.sort();
    return names;
}

// Makes one target of each refused kind in a fresh folder, checks that --force leaves each
// untouched with a message naming it, then checks the accepted cases and that nothing extra
// remains.
TEST(DemoDbTarget, ForceReplacesOnlyADemoDatabaseOrAnEmptyFile)
{
    QTemporaryDir dir;
    const auto path = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.db")).constData(), 0600), 0);
    // Creating a character device may be refused without privileges, so the result is recorded
    // rather than asserted and the device row is skipped below.
    const bool device = ::mknod(QFile::encodeName(path("device.db")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    testsupport::put(path("data.db"), "someone's data");
    QDir().mkpath(path("folder.db"));
    // The relative target does not exist, so the link dangles; the message expected for it is the
    // link's target text.
    ASSERT_EQ(::symlink("nowhere/x.db", QFile::encodeName(path("dangling.db")).constData()), 0);

    // Each row gives the file name, the type it must still have after the refused run, and a piece
    // of text the error message must contain.
    struct Refused
    {
        const char *name;
        mode_t type;
        const char *reason;
    } const refused[] = {
        { "fifo.db", S_IFIFO, "não é um arquivo comum" },
        { "device.db", S_IFCHR, "não é um arquivo comum" },
        { "data.db", S_IFREG, "--force não o substitui" },
        { "folder.db", S_IFDIR, "é uma pasta" },
        { "dangling.db", S_IFLNK, "nowhere/x.db" },
    };
    for (const Refused &c : refused) {
        SCOPED_TRACE(c.name);
        if (c.type == S_IFCHR && !device) {
            std::cout << "[ NOTE ] mknod is not allowed here; the device row is not run\n";
            continue;
        }
        // Only the regular file's bytes are saved, since it is the one row whose contents can be
        // compared afterwards.
        const QByteArray before = c.type == S_IFREG ? testsupport::contents(path(c.name)) : QByteArray();
        const Result r = demoDb(path(c.name), true);
        EXPECT_EQ(r.status, phmap::cli::ExitFailure);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(path(c.name))) << r.err.toStdString();
        // Checked with lstat, so a refused run may not turn the FIFO, device, folder or link into
        // a regular file.
        EXPECT_EQ(typeOf(path(c.name)), c.type) << "left as it was";
        if (c.type == S_IFREG) {
            EXPECT_EQ(testsupport::contents(path(c.name)), before);
        }
        // A refused run must write nothing containing 'gravado' to its output.
        EXPECT_FALSE(r.out.contains(QStringLiteral("gravado")));
    }

    // What --force does replace: an empty file, a demonstration database,
    // and one behind a link (the link stays).
    testsupport::put(path("empty.db"), "");
    // With --force an empty file is accepted and rebuilt; its settings are written beside it under
    // the same base name, here empty.settings.
    Result r = demoDb(path("empty.db"), true);
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << r.err.toStdString();
    EXPECT_TRUE(platform::hostdb::isStandInDatabase(path("empty.db")));
    // Kept so the second forced run can be shown to write new settings instead of leaving the old
    // ones.
    const QString firstPassword = Settings::load(path("empty.settings")).value(QLatin1String(Settings::Password));

    // Without --force even a database this command built is refused, with 'já existe' in the
    // message.
    r = demoDb(path("empty.db"), false);
    EXPECT_EQ(r.status, phmap::cli::ExitFailure);
    EXPECT_TRUE(r.err.contains(QStringLiteral("já existe"))) << r.err.toStdString();

    r = demoDb(path("empty.db"), true);
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << r.err.toStdString();
    EXPECT_TRUE(platform::hostdb::isStandInDatabase(path("empty.db")));
    // A different password shows that the settings file was rewritten together with the database.
    EXPECT_NE(Settings::load(path("empty.settings")).value(QLatin1String(Settings::Password)), firstPassword);

    // A relative link in the same folder pointing at empty.db; forcing through it must rebuild the
    // target and leave link.db a link.
    ASSERT_EQ(::symlink("empty.db", QFile::encodeName(path("link.db")).constData()), 0);
    r = demoDb(path("link.db"), true);
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << r.err.toStdString();
    EXPECT_EQ(typeOf(path("link.db")), mode_t(S_IFLNK)) << "the link stays a link";
    EXPECT_TRUE(platform::hostdb::isStandInDatabase(path("empty.db")));
    // The settings take the link's name, link.settings, and record the link's own path as
    // ServerName, not the target's.
    EXPECT_EQ(Settings::load(path("link.settings")).value(QLatin1String(Settings::ServerName)), path("link.db"));

    // Every name created in the test, refused targets still in place, plus the two settings files;
    // the device is added only when it could be made.
    QStringList expected { "data.db", "dangling.db", "empty.db", "empty.settings", "fifo.db", "folder.db", "link.db",
        "link.settings" };
    if (device)
        expected << QStringLiteral("device.db");
    expected.sort();
    EXPECT_EQ(everything(dir.path()), expected) << "no staging and no journal left";
}

// A folder and file name with accents, a cedilla, an apostrophe and spaces must come through
// unchanged: both files appear under exactly these names and the settings record the path as
// given.
TEST(DemoDbTarget, PortugueseNamesAreKept)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Relatórios de março"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = QDir(folder).filePath(QStringLiteral("banco d'água ç.db"));
    const Result r = demoDb(out, false);
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << r.err.toStdString();
    EXPECT_EQ(everything(folder), (QStringList { QStringLiteral("banco d'água ç.db"), QStringLiteral("banco d'água ç.settings") }));
    EXPECT_TRUE(platform::hostdb::isStandInDatabase(out));
    EXPECT_EQ(Settings::load(QDir(folder).filePath(QStringLiteral("banco d'água ç.settings"))).value(QLatin1String(Settings::ServerName)), out);
}

// Expects folder to hold only plant.db and plant.settings; it snapshots both, runs fullRun, which
// must run out of space, then checks the failure message names the database and both files and the
// folder listing are exactly as before.
void expectFullDiskKeepsTheOldDatabase(const QString &folder, const std::function<Result()> &fullRun)
{
    const QString db = QDir(folder).filePath(QStringLiteral("plant.db"));
    const QString settings = QDir(folder).filePath(QStringLiteral("plant.settings"));
    const QByteArray oldDb = testsupport::contents(db);
    const QByteArray oldSettings = testsupport::contents(settings);
    const Result r = fullRun();
    EXPECT_EQ(r.status, phmap::cli::ExitFailure);
    EXPECT_TRUE(r.err.contains(QStringLiteral("não foi possível criar o banco de demonstração"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(db)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("gravado")));
    EXPECT_EQ(testsupport::contents(db), oldDb) << "the old database is whole";
    EXPECT_EQ(testsupport::contents(settings), oldSettings) << "and its passwords still open it";
    EXPECT_EQ(everything(folder), (QStringList { QStringLiteral("plant.db"), QStringLiteral("plant.settings") }))
        << "no partial file, no staging, no journal";
}

// The first build runs before the DiskFullAfter object exists; that object lives only inside the
// lambda, so its 48 * 1024 = 49,152-byte figure concerns the forced rebuild alone.
TEST(DemoDbTarget, AFullDiskKeepsTheOldDatabaseAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("plant.db"));
    ASSERT_EQ(demoDb(db, false).status, phmap::cli::ExitOk);
    expectFullDiskKeepsTheOldDatabase(dir.path(), [&] {
        const testsupport::DiskFullAfter full(48 * 1024);
        return demoDb(db, true);
    });
}

// Mounts a real tmpfs of size=1m so the disk fills on its own; mounting needs privileges, so the
// test is skipped, not failed, when mount refuses.
TEST(DemoDbTarget, ASmallFileSystemThatFillsUpKeepsTheOldDatabase)
{
    QTemporaryDir dir;
    const QString mounted = dir.filePath(QStringLiteral("pequeno"));
    QDir().mkpath(mounted);
    if (::mount("tmpfs", QFile::encodeName(mounted).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "): needs root in a mount-capable session";
    // Its destructor unmounts on every exit path, failed assertions included, before QTemporaryDir
    // removes the folder; MNT_DETACH lets the unmount go ahead even while the mount is busy.
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount { QFile::encodeName(mounted) };
    const QString db = QDir(mounted).filePath(QStringLiteral("plant.db"));
    ASSERT_EQ(demoDb(db, false).status, phmap::cli::ExitOk);
    // The small plant must fit inside the 1,048,576-byte file system so an old database exists
    // before the oversized run.
    ASSERT_LT(QFileInfo(db).size(), 1024 * 1024);
    // A database as big again as the space that is left.
    expectFullDiskKeepsTheOldDatabase(mounted, [&] {
        // Called directly instead of through demoDb because the plant differs: 400 animals over 10
        // days instead of 5 over 1, and no --first-date.
        QStringList args { QStringLiteral("--out"), db, QStringLiteral("--animals"), QStringLiteral("400"),
            QStringLiteral("--days"), QStringLiteral("10"), QStringLiteral("--force") };
        Result r;
        QTextStream o(&r.out), e(&r.err);
        r.status = phmap::cli::runDemoDb(args, o, e);
        o.flush();
        e.flush();
        return r;
    });
}

} // namespace
} // namespace demodbtargettest
