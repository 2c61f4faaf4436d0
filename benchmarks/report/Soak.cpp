// Soak of the report window in one process, offscreen, on the stand-in
// database:
//   1. 200 consecutive runs of Imprime on a demo day of 4,000 animals, each
//      producing every page; heap in use and resident memory after every run
//      (after malloc_trim), with the target that the 200th stays within 10 %
//      of the 10th;
//   2. one run whose lot memo holds 1,000 values;
//   3. one run on a plant day of over 10,000 animals, 9,999 of them on the
//      main line (the most one line's day can hold: the totals statement
//      keys each half by a four-digit slaughter sequence), produced to its
//      last page.
// Exit status 0 when every step ran and memory held; 1 otherwise.
//   soak_report [--runs N] [--animals N] [--big-animals N]
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/db/Query.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "platform/hostdb/DemoData.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Report.h"
#include "report/MapaReport.h"
#include "report/TF_RMapaRegistroPHV10.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("soak");
const QString kPassword = QStringLiteral("soak-Pass1");
const QString kRolePassword = QStringLiteral("SOAKROLEPASSWORD0000000000001");
const QDate kDay(2024, 3, 5);

struct Memory
{
    double heapMb = 0; // bytes handed out by malloc and not freed
    double residentMb = 0;
};

Memory memoryNow()
{
    malloc_trim(0);
    Memory m;
    m.heapMb = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    m.residentMb = double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    return m;
}

QString createDay(const QTemporaryDir &dir, const QString &name, int animals)
{
    const QString path = dir.filePath(name);
    platform::hostdb::DemoOptions options;
    options.animalsPerDay = animals;
    options.days = 1;
    options.firstDate = kDay;
    const platform::hostdb::DemoSummary summary
        = platform::hostdb::createDemoDatabase(path, options, { kUser, kPassword, kRolePassword });
    std::printf("demo day %s: %d animals, %d readings (%s)\n", qPrintable(summary.lastDate.toString(Qt::ISODate)),
        summary.animals, summary.readings, qPrintable(name));
    return path;
}

void connectTo(data::TGlobal_Library &library, const QString &path)
{
    library.applySettingsAndOpen(
        data::SettingsText(QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=%4")
                               .arg(path, kUser, kPassword)
                               .arg(platform::hostdb::kDemoCompanyMain)));
}

struct RunResult
{
    int pages = 0;
    int lines = 0;
    QStringList errors;
    qint64 ms = 0;
};

// One Imprime as the user clicks it; the printer is replaced by a production
// of every page. Error boxes are answered and kept.
RunResult printOnce(report::TF_RMapaRegistroPHV10 &window)
{
    RunResult r;
    window.setPrintOutput([&r](platform::reporting::Report &report) {
        const std::shared_ptr<platform::reporting::Document> doc = report.produce();
        r.pages = doc->pageCount();
    });
    QTimer boxes;
    boxes.setInterval(5);
    QObject::connect(&boxes, &QTimer::timeout, [&r] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                r.errors << box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    boxes.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    r.ms = clock.elapsed();
    r.lines = window.report().Q_Relatorio().isOpen() ? window.report().Q_Relatorio().recordCount() : 0;
    return r;
}

bool printed(const char *what, const RunResult &r)
{
    std::printf("%s: %d lines, %d pages, %lld ms%s%s\n", what, r.lines, r.pages, static_cast<long long>(r.ms),
        r.errors.isEmpty() ? "" : ", error: ", qPrintable(r.errors.join(QStringLiteral(" | "))));
    return r.errors.isEmpty() && r.pages > 0;
}

// The report window on the demo's main line and day, shown as a user opens it.
std::unique_ptr<report::TF_RMapaRegistroPHV10> openWindow()
{
    auto window = std::make_unique<report::TF_RMapaRegistroPHV10>();
    window->ensureCreated();
    window->setLocalClock([] { return QDateTime(kDay, QTime(14, 0)); });
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        throw std::runtime_error("the report window did not show");
    window->setKeyValueLinha(platform::hostdb::kDemoMainLine);
    return window;
}

int intOption(const QStringList &args, const QString &name, int fallback)
{
    const int at = int(args.indexOf(name));
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    bool ok = false;
    const int value = args.at(at + 1).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int runs = intOption(args, QStringLiteral("--runs"), 200);
    const int animals = intOption(args, QStringLiteral("--animals"), 4000);
    const int bigAnimals = intOption(args, QStringLiteral("--big-animals"), 9999);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    bool ok = true;
    try {
        QTemporaryDir dir;
        const QString day = createDay(dir, QStringLiteral("day.db"), animals);

        data::ModuleSettings settings;
        settings.driver = QStringLiteral("sqlite");
        settings.rolePassword = kRolePassword;
        auto library = std::make_unique<data::TGlobal_Library>(settings);
        data::Global_Library = library.get();
        connectTo(*library, day);
        auto dialog = std::make_unique<forms::TF_PesquisaGlobal7Report>();
        forms::F_PesquisaGlobal7Report = dialog.get();

        auto window = openWindow();

        // 1. Consecutive runs.
        Memory tenth;
        Memory last;
        int expectedPages = -1;
        for (int i = 1; i <= runs; ++i) {
            const RunResult r = printOnce(*window);
            if (!r.errors.isEmpty() || r.pages == 0) {
                printed("run failed", r);
                return 1;
            }
            if (expectedPages < 0)
                expectedPages = r.pages;
            else if (r.pages != expectedPages) {
                std::printf("run %d printed %d pages, the first %d\n", i, r.pages, expectedPages);
                ok = false;
            }
            const Memory m = memoryNow();
            if (i == 10)
                tenth = m;
            last = m;
            if (i == 1 || i % 10 == 0 || i == runs)
                std::printf("run %3d: %d lines, %d pages, %4lld ms, heap %.1f MB, resident %.1f MB\n", i, r.lines,
                    r.pages, static_cast<long long>(r.ms), m.heapMb, m.residentMb);
        }
        if (runs >= 10) {
            const double heapGrowth = (last.heapMb - tenth.heapMb) / tenth.heapMb * 100.0;
            const double residentGrowth = (last.residentMb - tenth.residentMb) / tenth.residentMb * 100.0;
            const bool held = heapGrowth <= 10.0 && residentGrowth <= 10.0;
            std::printf("memory after run %d vs run 10: heap %+.1f %%, resident %+.1f %% (target <= +10 %%): %s\n", runs,
                heapGrowth, residentGrowth, held ? "held" : "EXCEEDED");
            ok = ok && held;
        }

        // 2. A lot memo of 1,000 values.
        QStringList lots;
        for (int lot = 1; lot <= 1000; ++lot)
            lots << QString::number(lot);
        window->edtLote->setPlainText(lots.join(QLatin1Char('\n')));
        ok = printed("1,000 lots in the memo", printOnce(*window)) && ok;
        window->edtLote->clear();

        // 3. The big day, on a new window as a user would open it.
        window.reset();
        const QString big = createDay(dir, QStringLiteral("big.db"), bigAnimals);
        connectTo(*library, big);
        window = openWindow();
        ok = printed(qPrintable(QStringLiteral("main line with %1 animals").arg(bigAnimals)), printOnce(*window)) && ok;
        const Memory m = memoryNow();
        std::printf("after the big day: heap %.1f MB, resident %.1f MB\n", m.heapMb, m.residentMb);

        window.reset();
        forms::F_PesquisaGlobal7Report = nullptr;
        dialog.reset();
        data::Global_Library = nullptr;
        library.reset();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "soak failed: %s\n", e.what());
        return 1;
    }
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
