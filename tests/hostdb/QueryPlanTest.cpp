// The report, totals and anomaly statements on every shape of demo plant the
// project makes (one day or many, a few animals or thousands a day): SQLite
// must reach the animals through the openings of the one line and day and
// their readings, every table of the join by key, and never build an
// automatic index, which sorts a whole table on every run and made one- and
// two-day databases grow faster than their lines.
#include "ModuleConnection.h"
#include "TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Driver_p.h"
#include "platform/hostdb/DemoData.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace hostdbtest;
using platform::hostdb::detail::Statement;

namespace {

struct PlanLine
{
    int id;
    int parent;
    QString detail;
};

// EXPLAIN QUERY PLAN of a statement file, translated and prepared on the
// module's own connection exactly as the module's query would be.
std::vector<PlanLine> queryPlan(platform::db::Connection &c, const QString &file)
{
    auto *db = static_cast<sqlite3 *>(c.driverConnection()->nativeHandle());
    const QString translated = c.dialect()->translate(statementFile(file));
    Statement q(db, QStringLiteral("EXPLAIN QUERY PLAN ") + translated);
    std::vector<PlanLine> plan;
    while (q.step())
        plan.push_back({ int(q.columnInt(0)), int(q.columnInt(1)), q.columnText(3) });
    return plan;
}

QString planText(const std::vector<PlanLine> &plan)
{
    QStringList lines;
    for (const PlanLine &l : plan)
        lines << QStringLiteral("%1 <- %2: %3").arg(l.id).arg(l.parent).arg(l.detail);
    return lines.join(QLatin1Char('\n'));
}

bool isLoop(const QString &detail)
{
    return detail.startsWith(QLatin1String("SCAN ")) || detail.startsWith(QLatin1String("SEARCH "));
}

// "SEARCH R USING ..." -> "R" (the alias the statement gives the table).
QString loopAlias(const QString &detail)
{
    return detail.section(QLatin1Char(' '), 1, 1).toUpper();
}

// The joins of a plan: per SELECT (lines of one parent) its loops, outermost
// first. Single loops (the selection-list subqueries, the outer queries over
// a subquery) are no joins.
std::vector<QStringList> joins(const std::vector<PlanLine> &plan)
{
    std::map<int, QStringList> loops;
    std::vector<int> order;
    for (const PlanLine &l : plan) {
        if (!isLoop(l.detail))
            continue;
        if (!loops.count(l.parent))
            order.push_back(l.parent);
        loops[l.parent] << l.detail;
    }
    std::vector<QStringList> result;
    for (const int parent : order)
        if (loops[parent].size() > 1)
            result.push_back(loops[parent]);
    return result;
}

// Each statement file with the aliases it gives the tables that grow with
// the plant (openings, readings, animals, lots, weighings, DIA records); the
// catalogues (lines, companies, chambers, destinations...) stay small.
struct StatementFile
{
    const char *file;
    QString readings;
    QStringList growing;
    bool range = false; // the pH summary's: the openings of a range of days
};

const StatementFile kStatements[] = {
    { "report.sql", "I", { "H", "I", "R", "L", "D", "CP" } },
    { "total.sql", "I", { "H", "I", "R", "L", "D" } },
    { "anomalias.sql", "HI", { "H", "HI", "R", "LO" } },
    { "resumo_leituras.sql", "I", { "H", "I", "R", "L" }, true },
    { "resumo_anomalias.sql", "HI", { "H", "HI", "R", "LO" }, true },
};

struct Shape
{
    int days;
    int animals;
};

// One or two days with many animals are the shapes whose statistics once
// flipped the plans (an automatic index on the animals from about a thousand
// animals a day; the totals scanning the typifications around the readings
// from about 8,000); long plants and tiny days are there so that no shape
// flips the other way.
const Shape kShapes[] = {
    { 1, 60 },
    { 1, 8000 },
    { 2, 1500 },
    { 30, 40 },
    { 6, 300 },
};

class QueryPlan : public ::testing::TestWithParam<Shape>
{ };

TEST_P(QueryPlan, ReportStatementsStartFromTheDaysOpeningsWithoutAutomaticIndexes)
{
    const Shape shape = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    platform::hostdb::DemoOptions options;
    options.days = shape.days;
    options.animalsPerDay = shape.animals;
    options.firstDate = QDate(2024, 3, 1);
    platform::hostdb::createDemoDatabase(path, options, { kUser, kPassword, kRolePassword });
    auto c = openModuleConnection(path);

    for (const StatementFile &statement : kStatements) {
        SCOPED_TRACE(statement.file);
        const std::vector<PlanLine> plan = queryPlan(*c, QLatin1String(statement.file));
        const QString text = planText(plan);
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(QLatin1String("AUTOMATIC")));
        const std::vector<QStringList> found = joins(plan);
        // Each statement joins once per half (the two arms of its UNION ALL).
        EXPECT_EQ(found.size(), 2u);
        for (const QStringList &loops : found) {
            QStringList growing;
            for (const QString &loop : loops)
                if (statement.growing.contains(loopAlias(loop)))
                    growing << loop;
            ASSERT_GE(growing.size(), 2);
            // The day's openings of the line come first, then their readings...
            EXPECT_EQ(growing[0].toUpper(),
                statement.range ? QStringLiteral("SEARCH H USING INDEX NEXOR_PEC__HAC_LINHA_DATA (ID_LINHA_PRODUCAO=? "
                                                 "AND DATA_ABATE>? AND DATA_ABATE<?)")
                                : QStringLiteral("SEARCH H USING INDEX NEXOR_PEC__HAC_LINHA_DATA (ID_LINHA_PRODUCAO=? "
                                                 "AND DATA_ABATE=?)"));
            EXPECT_EQ(growing[1].toUpper(),
                QStringLiteral("SEARCH %1 USING INDEX NEXOR_PEC__HACI_ABERTURA (ID_HISTORICO_ABERTURA_CAMARA=?)")
                    .arg(statement.readings));
            // ...and every table of the join is reached by key: a scan inside
            // a join reads the whole table once per row of the loops outside it.
            for (const QString &loop : loops)
                EXPECT_TRUE(loop.startsWith(QLatin1String("SEARCH "))) << loop.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DemoPlants, QueryPlan, ::testing::ValuesIn(kShapes),
    [](const ::testing::TestParamInfo<Shape> &info) {
        return std::to_string(info.param.days) + "days_" + std::to_string(info.param.animals) + "animals";
    });

} // namespace
