// Hand-made figures of the pH summary and display-list lookups.
#include "SummaryFixtures.h"

#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/Settings.h"
#include "report/summary/Statistics.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

namespace summarytest {

using namespace report::summary;

// The figures' own interval, so the fixtures look like what the load gives.
Proportion proportion(int64_t count, int64_t total)
{
    // This forwards to the statistics code's wilson, so the hand-made proportions carry the same
    // share and interval a real load would give them.
    return wilson(count, total);
}

namespace {

    GroupShare group(const QString &key, const QString &label, int64_t count, int64_t total)
    {
        return { key, label, proportion(count, total) };
    }

    // Rows are sorted by share, highest first, with the larger total winning a tie. Example with
    // the chambers: 150/1000 = 0.15, 120/900 ≈ 0.133 and 30/500 = 0.06 give the order 102, 101,
    // 103. The report ranks by a different key, so the page tests re-rank the rows themselves.
    Breakdown breakdown(const QString &title, QList<GroupShare> rows)
    {
        std::sort(rows.begin(), rows.end(), [](const GroupShare &a, const GroupShare &b) {
            if (a.nonConforming.share != b.nonConforming.share)
                return a.nonConforming.share > b.nonConforming.share;
            return a.nonConforming.total > b.nonConforming.total;
        });
        return { title, rows };
    }

} // namespace

// The figures agree with one another. 4800 readings are two per half, and 2400 halves are two per
// animal for 1200 animals. Conforming and non-conforming readings add up to 4800. The three
// statuses add up to statusTotal, 2400. The non-conforming proportion is the 300 halves of the
// DESCLASSIFICADA status.
SummaryData monthFigures()
{
    SummaryData s;
    s.request.idLinhaProducao = 1;
    s.request.from = QDate(2026, 12, 1);
    s.request.to = QDate(2026, 12, 30);
    s.request.situacao = 2;
    s.request.destinos = QStringList { QStringLiteral("UE"), QStringLiteral("MI") };
    s.request.lotes = { 3, 7 };
    s.lineDescription = QStringLiteral("Abate Bovinos");
    s.readings = 4800;
    s.halves = 2400;
    s.animals = 1200;
    s.mean = 5.6234;
    s.median = 5.6;
    s.p10 = 5.48;
    s.p90 = 5.91;
    s.readingResults = { { QStringLiteral("EX"), QStringLiteral("Conforme"), 4200, 0.875, {}, {} },
        { QStringLiteral("NC"), QStringLiteral("Não conforme"), 600, 0.125, {}, {} } };
    s.statuses = { { QStringLiteral("UE, MI"), QStringLiteral("UE, MI"), 1500, 0.625, QStringLiteral("EX"),
                       QStringLiteral("Número de Carcaças Aprovadas:") },
        { QStringLiteral("MI"), QStringLiteral("MI"), 600, 0.25, QStringLiteral("EX"),
            QStringLiteral("Número de Carcaças Aprovadas:") },
        { QStringLiteral("DESCLASSIFICADA"), QStringLiteral("DESCLASSIFICADA"), 300, 0.125, QStringLiteral("NC"),
            QStringLiteral("Número de Carcaças Reprovadas:") } };
    s.statusTotal = 2400;
    s.nonConforming = proportion(300, 2400);
    // There are ten bins 0.1 wide, from 5.3 to 6.3. Bin i spans 5.3 + 0.1·i to 5.4 + 0.1·i.
    // Conforming counts fill bins 0 to 6 and non-conforming counts fill bins 6 to 9, so only bin 6
    // has both.
    const int conforming[] = { 40, 210, 820, 1350, 1100, 520, 160, 0, 0, 0 };
    const int nonConforming[] = { 0, 0, 0, 0, 0, 0, 60, 240, 210, 90 };
    for (int i = 0; i < 10; ++i)
        s.histogram.push_back({ 5.3 + 0.1 * i, 5.4 + 0.1 * i, conforming[i], nonConforming[i] });

    // Fourteen lots, so the breakdown has more rows than the ten the chart prints. Lot n has (7n
    // mod 23) non-conforming halves out of 180 − 5n. Lot 1 is 7/175 and lot 14 is 6/110.
    QList<GroupShare> lots;
    for (int lot = 1; lot <= 14; ++lot)
        lots << group(QString::number(lot), QStringLiteral("Lote %1").arg(lot, 2, 10, QLatin1Char('0')), (lot * 7) % 23,
            180 - lot * 5);
    s.byLot = breakdown(QStringLiteral("Lote"), lots);
    s.byChamber = breakdown(QStringLiteral("Câmara"),
        { group("101", "Câmara 01", 120, 900), group("102", "Câmara 02", 150, 1000),
            group("103", "Câmara 03", 30, 500) });
    s.byAge = breakdown(QStringLiteral("Classe de idade"),
        { group("1", "Dente de leite", 20, 600), group("2", "Até 2 dentes", 130, 1000),
            group("3", "Até 4 dentes", 150, 800) });
    s.bySex = breakdown(QStringLiteral("Sexo"), { group("M", "Macho", 260, 1800), group("F", "Fêmea", 40, 600) });
    s.byFinish = breakdown(QStringLiteral("Acabamento"),
        { group("1", "1 - Magra", 90, 400), group("2", "2 - Escassa", 110, 900), group("3", "3 - Mediana", 80, 900),
            group("4", "4 - Uniforme", 20, 200) });
    s.byDestination = breakdown(QStringLiteral("Habilitação"),
        { group("UE", "União Europeia", 100, 1500), group("MI", "Mercado Interno", 200, 900) });

    // The p-chart's centre line is the period's overall share, 300/2400 = 0.125, the same for
    // every day.
    const double centre = 300.0 / 2400.0;
    for (int d = 0; d < 30; ++d) {
        DayPoint day;
        day.day = s.request.from.addDays(d);
        // Day index 11 (12/12) has no halves. It keeps DayPoint's default limits and
        // out-of-control flag, because the limits are only computed when total is positive. Day 19
        // (20/12) has 30 of 80. Other days have 8 to 12 of 80.
        const int64_t total = d == 11 ? 0 : 80;
        const int64_t count = d == 11 ? 0 : d == 19 ? 30 : 8 + (d % 5);
        day.nonConforming = proportion(count, total);
        day.centre = centre;
        if (total > 0) {
            // Worked example for 80 halves: sigma = √(0.125·0.875/80) ≈ 0.037, so the limits are
            // about 0.014 and 0.236. Only day 19, at 30/80 = 0.375, falls outside them. The clamps
            // keep each limit inside 0..1.
            const double sigma = std::sqrt(centre * (1 - centre) / double(total));
            day.lowerLimit = std::max(0.0, centre - 3 * sigma);
            day.upperLimit = std::min(1.0, centre + 3 * sigma);
            day.outOfControl = day.nonConforming.share > day.upperLimit || day.nonConforming.share < day.lowerLimit;
        }
        s.days.push_back(day);
    }
    const char *const reasons[][2] = { { "3", "Contusão grau 3" }, { "5", "Hematoma" }, { "7", "pH acima de 6,0" },
        { "9", "Abscesso" }, { "11", "Fratura" }, { "12", "Contaminação fecal" }, { "14", "Cisticercose" },
        { "15", "Carcaça com gordura amarela de origem alimentar" } };
    for (int r = 0; r < 8; ++r) {
        ReasonCount reason;
        reason.code = QLatin1String(reasons[r][0]);
        reason.description = QString::fromUtf8(reasons[r][1]);
        for (int d = 0; d < 30; ++d) {
            // Day 11 again has nothing. The modulus 9 − r shrinks from 9 to 2 across the eight
            // reasons, and the first three reasons get 2 more every day.
            const int64_t n = d == 11 ? 0 : (d * (r + 3)) % (9 - r) + (r < 3 ? 2 : 0);
            reason.daily.push_back(n);
            reason.count += n;
        }
        s.reasons << reason;
    }
    // The reasons are ordered by total count, most first. The sort is stable, so equal totals keep
    // the table's order; the page tests rely on this when they take the first six as the most
    // frequent.
    std::stable_sort(s.reasons.begin(), s.reasons.end(),
        [](const ReasonCount &a, const ReasonCount &b) { return a.count > b.count; });
    return s;
}

// Only the range, the day points and the reasons are cut to 30/12 (day index 29). The totals,
// histogram and breakdowns stay the month's. Each reason's count is reset to that one day's value.
SummaryData oneDayFigures()
{
    SummaryData s = monthFigures();
    s.request.from = s.request.to;
    const DayPoint last = s.days.back();
    s.days = { last };
    for (ReasonCount &reason : s.reasons) {
        reason.daily = { reason.daily.back() };
        reason.count = reason.daily.front();
    }
    return s;
}

// Seven default day points, with every other count and list left at its default. This is the range
// the report must print as "no readings".
SummaryData emptyFigures()
{
    SummaryData s;
    s.request.idLinhaProducao = 1;
    s.request.from = QDate(2026, 12, 1);
    s.request.to = QDate(2026, 12, 7);
    s.lineDescription = QStringLiteral("Abate Bovinos");
    for (int d = 0; d < 7; ++d) {
        DayPoint day;
        day.day = s.request.from.addDays(d);
        s.days.push_back(day);
    }
    return s;
}

const DemoPlant &demoPlant()
{
    // Lives until the process ends; the folder goes with it.
    static QTemporaryDir *dir = new QTemporaryDir;
    // The lambda runs once, on the first call, and every later call returns the same plant. The
    // settings file points the sqlite driver at the database file and holds the same user and role
    // credentials passed to createDemoDatabase, so the executable can log in with it.
    static const DemoPlant plant = [] {
        DemoPlant p;
        p.folder = dir->path();
        p.database = QDir(p.folder).filePath(QStringLiteral("demo.db"));
        p.settings = QDir(p.folder).filePath(QStringLiteral("demo.settings"));
        platform::hostdb::DemoOptions options;
        options.animalsPerDay = 40;
        options.days = 10;
        options.firstDate = QDate(2026, 11, 1);
        const platform::hostdb::DemoSummary made = platform::hostdb::createDemoDatabase(p.database, options,
            { QStringLiteral("DEMO"), QStringLiteral("demo-Pass1"), QStringLiteral("ROLEPASSWORD0123456789ABCDEFG") });
        // The first and last day are taken from what the creation reports, not from the options,
        // so the tests use the dates the database really holds.
        p.firstDay = made.firstDate;
        p.lastDay = made.lastDate;
        using platform::hostdb::Settings;
        Settings s;
        s.setValue(QLatin1String(Settings::ServerName), p.database);
        s.setValue(QLatin1String(Settings::UserName), QStringLiteral("DEMO"));
        s.setValue(QLatin1String(Settings::Password), QStringLiteral("demo-Pass1"));
        s.setValue(QLatin1String(Settings::DefaultCompany), QStringLiteral("1"));
        s.setValue(QLatin1String(Settings::Driver), QStringLiteral("sqlite"));
        s.setValue(QLatin1String(Settings::RolePassword), QStringLiteral("ROLEPASSWORD0123456789ABCDEFG"));
        s.save(p.settings);
        return p;
    }();
    return plant;
}

// Only text items are kept, in display-list order. Rectangles and lines are skipped.
QStringList texts(const Page &page)
{
    QStringList out;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Text)
            out << item.text;
    }
    return out;
}

// A match must be a whole text item, not part of one.
bool hasText(const Page &page, const QString &text)
{
    return texts(page).contains(text);
}

// Only the RGB part of the fill is compared, and a fully transparent fill is skipped. `box` is
// grown by 0.01 mm on each side, so bars that touch the chart's edge still count despite rounding.
// The pointers point into `page.items` and are valid only while the page lives.
std::vector<const DisplayItem *> filledRects(const Page &page, QRgb fill, const QRectF &box)
{
    std::vector<const DisplayItem *> out;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Rect && qAlpha(item.fill) > 0 && (item.fill & 0xffffff) == (fill & 0xffffff)
            && box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(item.box))
            out.push_back(&item);
    }
    return out;
}

} // namespace summarytest
