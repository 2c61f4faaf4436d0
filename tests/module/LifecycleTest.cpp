// The module's life inside a host process, from load to the host's exit: each
// case runs the Qt-free test host in a process of its own, so that a crash at
// exit or a sanitizer report shows as its exit status.
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Settings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kRolePassword = QStringLiteral("LIFECYCLE0ROLE1PASSWORD2");

class Lifecycle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString db = QDir(s_dir->path()).filePath("host.db");
        platform::hostdb::DemoOptions options;
        options.animalsPerDay = 10;
        options.days = 1;
        platform::hostdb::createDemoDatabase(db, options, { "DEMO", "demo-pw", kRolePassword });
        platform::hostdb::Settings s;
        s.setValue("SERVER NAME", db);
        s.setValue("USER NAME", "DEMO");
        s.setValue("PASSWORD", "demo-pw");
        s.setValue("DRIVER", "sqlite");
        s.setValue("ROLE PASSWORD", kRolePassword);
        s.save(settingsFile());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString settingsFile() { return QDir(s_dir->path()).filePath("phmap.conf"); }

    // Runs the host; returns its exit status (crashes become -1) and keeps its
    // error output for the failure message.
    int runHost(const QStringList &options, const QProcessEnvironment &environment)
    {
        QProcess host;
        QProcessEnvironment env = environment;
        env.insert("PHMAP_SETTINGS", settingsFile());
        // A host that exits without unloading leaves the module's windows to
        // the system on purpose; under the sanitizers LeakSanitizer's exit scan
        // of a process whose GUI threads still run is not what such a case
        // checks (and the scan itself can fault), so only AddressSanitizer
        // watches these exits.
        if (options.contains("--no-dlclose") && env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(PHMAP_LIFECYCLE_HOST),
            QStringList { QStringLiteral(PHMAP_LIBRARY), settingsFile() } + options);
        if (!host.waitForFinished(300000)) {
            host.kill();
            host.waitForFinished();
            m_output = "host did not finish";
            return -2;
        }
        m_output = QString::fromLocal8Bit(host.readAllStandardError()).toStdString();
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }

    static QProcessEnvironment offscreen()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    std::string m_output;
    static QTemporaryDir *s_dir;
};

QTemporaryDir *Lifecycle::s_dir = nullptr;

// Every order in which a host may end with the module's windows open: the
// module-level window list used to be destroyed by the run time at exit and
// then walked again by the unload hook.
TEST_F(Lifecycle, ExitAndUnloadAreCleanInEveryTearDownOrder)
{
    const struct
    {
        const char *why;
        QStringList options;
    } cases[] = {
        { "two modeless windows, LibExit, dlclose, return", { "--windows", "2" } },
        { "modeless window, LibExit, no dlclose: the unload runs at exit", { "--windows", "1", "--no-dlclose" } },
        { "modeless window, no LibExit, dlclose", { "--windows", "1", "--no-libexit" } },
        { "modeless window, neither LibExit nor dlclose", { "--windows", "1", "--no-libexit", "--no-dlclose" } },
        { "no window at all, no LibExit, no dlclose", { "--no-libexit", "--no-dlclose" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(runHost(c.options, offscreen()), 0) << c.why << "\n" << m_output;
}

// Hosts that load the module each time the user asks for the report.
TEST_F(Lifecycle, LoadsAgainAfterUnloadAnyNumberOfTimes)
{
    EXPECT_EQ(runHost({ "--loads", "3", "--windows", "1" }, offscreen()), 0) << m_output;
    EXPECT_EQ(runHost({ "--loads", "2", "--windows", "1", "--no-libexit" }, offscreen()), 0) << m_output;
}

// A host that calls from worker threads: two of them at once used to reopen
// the shared connection together and crash the host, and a window opened from
// a worker reported success. Each worker call is refused with the rule, and
// the interface thread's calls beside them keep working.
TEST_F(Lifecycle, CallsFromOtherThreadsAreRefusedAndHarmNothing)
{
    EXPECT_EQ(runHost({ "--worker-threads", "2", "--windows", "1" }, offscreen()), 0) << m_output;
}

// Qt aborts a process whose display it cannot open; the process is the host's.
TEST_F(Lifecycle, LoadsWithoutADisplayAndSaysWhyItCannotShowWindows)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DISPLAY" })
        env.remove(name);
    EXPECT_EQ(runHost({ "--expect-no-display", "--loads", "2" }, env), 0) << "DISPLAY unset\n" << m_output;

    env.insert("DISPLAY", ":7319"); // no server there
    EXPECT_EQ(runHost({ "--expect-no-display" }, env), 0) << "DISPLAY pointing nowhere\n" << m_output;
    EXPECT_EQ(runHost({ "--expect-no-display", "--no-dlclose", "--no-libexit" }, env), 0)
        << "exit without unloading\n"
        << m_output;
}

} // namespace
