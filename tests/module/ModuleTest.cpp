// The plug-in as a host sees it: loaded with dlopen, driven through its C
// exports in the documented order, failures read from PhmapLastError().
// One load per process: the tests run in order over one module lifetime.
#include "module/phmap.h"
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Settings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// The same role password goes into the demo database and into the settings file written in main.
const QString kRolePassword = QStringLiteral("MOCOYQ6EAUR4RTYS8UJAXQHMO8AVM");
const QString kPassword = QStringLiteral("s3cret-demo");

// The library handle and the five exports resolved by name in main, with the calling convention
// the module's header declares.
struct Exports
{
    void *handle = nullptr;
    void(PHMAP_CALL *dbSync)(int32_t, int32_t, const char *) = nullptr;
    void(PHMAP_CALL *setEmpresa)(double) = nullptr;
    void(PHMAP_CALL *openReport)(int32_t, int32_t) = nullptr;
    void(PHMAP_CALL *libExit)() = nullptr;
    const char *(PHMAP_CALL *lastError)() = nullptr;
};

// The tests share these globals and run in order over one load of the module, so each test
// inherits the connection state left by the one before.
Exports g;
QTemporaryDir *g_dir = nullptr;
QString g_db;

template<typename F>
void resolve(F &fn, const char *name)
{
    // The dlsym result is cast to the exact pointer type of the field, so each export is called
    // with its declared signature.
    fn = reinterpret_cast<F>(dlsym(g.handle, name));
    ASSERT_NE(fn, nullptr) << name;
}

std::string err()
{
    // The error text is copied into a std::string at once, so the value a test compares does not
    // depend on what later calls do.
    return g.lastError();
}

std::string settings(const QString &extra = {}, const QString &password = kPassword)
{
    // Builds the per-call settings text as CRLF-separated KEY=value lines for the demo database
    // and user, with any extra lines appended last.
    return ("SERVER NAME=" + g_db + "\r\nUSER NAME=DEMO\r\nPASSWORD=" + password + "\r\n" + extra).toStdString();
}

TEST(Module, ExportsOnlyTheCEntryPoints)
{
    // A mangled C++ symbol of the library must not resolve, while the C entry point does.
    EXPECT_EQ(dlsym(g.handle, "_ZN4data14Global_LibraryE"), nullptr) << "internal symbols must stay hidden";
    EXPECT_NE(dlsym(g.handle, "Ex_F_RMapaRegistroPHV10"), nullptr);
}

TEST(Module, StartUpCreatedTheApplicationAndNoWindowIsShown)
{
    // Loading the module created a full QApplication; main creates none itself.
    ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// A host that skips DBSyncXE is told to call it, in the module's language.
TEST(Module, CallsBeforeDBSyncXESayWhatToDo)
{
    g.setEmpresa(1);
    EXPECT_NE(err().find("chame DBSyncXE"), std::string::npos) << err();
    g.openReport(0, 1);
    EXPECT_NE(err().find("chame DBSyncXE"), std::string::npos) << err();
}

TEST(Module, ConnectionFailuresReachTheErrorChannelWithoutSecrets)
{
    g.dbSync(0, 0, nullptr);
    EXPECT_FALSE(err().empty()) << "a null settings text opens nothing";

    // The wrong password must come back as the ORA-01017 code, and the error text must never
    // contain the password.
    g.dbSync(0, 0, settings({}, "wrong-password").c_str());
    EXPECT_NE(err().find("ORA-01017"), std::string::npos) << err();
    EXPECT_EQ(err().find("wrong-password"), std::string::npos);

    // The blank before '=' in the first key, and the lone LF separators, leave the server key
    // unmatched.
    const std::string blank = "SERVER NAME =" + g_db.toStdString() + "\nUSER NAME=DEMO\nPASSWORD=x";
    g.dbSync(0, 0, blank.c_str());
    EXPECT_FALSE(err().empty()) << "a blank before '=' leaves the database name empty";

    g.dbSync(0, 0, settings("DEFAULT COMPANY=999").c_str());
    EXPECT_FALSE(err().empty()) << "unknown company fails the opening";
    EXPECT_EQ(err().find(kPassword.toStdString()), std::string::npos);
}

TEST(Module, ConnectsAndChangesTheCompany)
{
    // Company 1 exists in the demo database, so this opening succeeds, unlike the company 999 just
    // before.
    g.dbSync(0, 0, settings("default company=1").c_str());
    ASSERT_EQ(err(), "");
    g.setEmpresa(2);
    EXPECT_EQ(err(), "");
    g.setEmpresa(12345);
    EXPECT_FALSE(err().empty()) << "a company the package rejects";
    g.setEmpresa(1);
    EXPECT_EQ(err(), "") << "each call clears the previous error";
}

// The exports belong to the thread that started the module's Qt: a worker's
// call, a modal window's included, is refused with the rule and leaves the
// interface thread's connection and error text as they were.
TEST(Module, CallsFromAnotherThreadAreRefusedAndChangeNothing)
{
    // A successful call first, so the error text is empty before the worker starts.
    g.setEmpresa(1);
    ASSERT_EQ(err(), "");
    std::string sync, company, window, exit;
    // Each answer is read on the worker right after its own call, so it is the error that call
    // set.
    std::thread worker([&] {
        g.dbSync(0, 0, settings({}, "wrong-password").c_str());
        sync = g.lastError();
        g.setEmpresa(2);
        company = g.lastError();
        g.openReport(0, 1);
        window = g.lastError();
        g.libExit();
        exit = g.lastError();
    });
    worker.join();
    for (const std::string *answer : { &sync, &company, &window, &exit })
        EXPECT_NE(answer->find("chame o módulo a partir da thread da interface"), std::string::npos) << *answer;
    // The worker's errors do not show on the interface thread: its text is still empty from the
    // last call here.
    EXPECT_EQ(err(), "") << "the interface thread's last call succeeded";
    g.setEmpresa(1);
    // Had the worker's DBSyncXE run with the wrong password, this company change would fail on a
    // closed connection.
    EXPECT_EQ(err(), "") << "the connection is still open: the worker's DBSyncXE did not run";
}

TEST(Module, LibExitReleasesEverythingAndLaterCallsFailCleanly)
{
    g.libExit();
    EXPECT_EQ(err(), "");
    g.setEmpresa(1);
    EXPECT_FALSE(err().empty());
    g.dbSync(0, 0, settings().c_str());
    EXPECT_FALSE(err().empty());
    // No top-level widget with an "F_" object name outlives LibExit.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w->objectName().isEmpty() || !w->objectName().startsWith("F_")) << w->objectName().toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The demo database (ten animals, one day) and a settings file holding only the driver and
    // role password go into a temporary directory, whose path reaches the module through
    // PHMAP_SETTINGS, set before the library is loaded.
    g_dir = new QTemporaryDir;
    g_db = QDir(g_dir->path()).filePath("host.db");
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = 10;
    options.days = 1;
    platform::hostdb::createDemoDatabase(g_db, options, { "DEMO", kPassword, kRolePassword });
    const QString conf = QDir(g_dir->path()).filePath("phmap.conf");
    platform::hostdb::Settings s;
    s.setValue("DRIVER", "sqlite");
    s.setValue("ROLE PASSWORD", kRolePassword);
    s.save(conf);
    qputenv("PHMAP_SETTINGS", conf.toUtf8());

    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out
    // of the global namespace used by later loads.
    g.handle = dlopen(PHMAP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!g.handle) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    resolve(g.dbSync, "DBSyncXE");
    resolve(g.setEmpresa, "SetEmpresa");
    resolve(g.openReport, "Ex_F_RMapaRegistroPHV10");
    resolve(g.libExit, "LibExit");
    resolve(g.lastError, "PhmapLastError");
    const int status = RUN_ALL_TESTS();
    // The module is unloaded only after all tests have run, then the temporary directory, with the
    // database and settings file, is removed.
    dlclose(g.handle);
    delete g_dir;
    return status;
}
