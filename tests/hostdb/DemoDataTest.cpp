// The demo plant: same seed, same rows; the planted cases are there; the
// options are checked.
#include "TestDatabase.h"

#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/HostSession.h"
#include "platform/hostdb/Schema.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

using namespace hostdbtest;
using namespace platform::hostdb;

namespace {

// The first date is fixed because the tests below find rows by the literal date '2024-03-04
// 00:00:00'.
DemoOptions smallPlant(uint64_t seed)
{
    DemoOptions o;
    o.animalsPerDay = 60;
    o.days = 2;
    o.seed = seed;
    o.firstDate = QDate(2024, 3, 4);
    return o;
}

// A digest of every row of the host's tables (not of the logins, whose
// hashes are salted at random).
QByteArray contentDigest(const QString &path)
{
    detail::Database db(path, SQLITE_OPEN_READONLY);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto tables
        = rows(db.handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    int hostTables = 0;
    for (const auto &t : tables) {
        const QString name = t.front().toString();
        if (!isHostTable(name))
            continue;
        ++hostTables;
        hash.addData(name.toUtf8());
        // Rows are read in rowid order, and each cell ends with '|'. Without the separator, cells
        // "1","23" and "12","3" would feed the same bytes. NULL becomes "<null>", so it differs
        // from an empty string.
        for (const auto &row : rows(db.handle(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name)))
            for (const QVariant &cell : row)
                hash.addData((cell.isValid() ? cell.toString() : QStringLiteral("<null>")).toUtf8() + '|');
    }
    // Guards against the filter dropping nearly every table, which would make any two databases
    // hash alike.
    EXPECT_GT(hostTables, 20);
    return hash.result();
}

// Owns its temporary directory, so the database file is removed when the object is destroyed. The
// constructor body runs after dir is built, so filePath has a directory to name.
struct Generated
{
    Generated(const DemoOptions &o)
    {
        path = dir.filePath(QStringLiteral("demo.db"));
        summary = createDemoDatabase(path, o, { kUser, kPassword, kRolePassword });
    }
    QTemporaryDir dir;
    QString path;
    DemoSummary summary;
};

TEST(DemoData, SameSeedSameRowsOtherSeedOtherRows)
{
    const Generated a(smallPlant(7)), b(smallPlant(7)), c(smallPlant(8));
    EXPECT_EQ(contentDigest(a.path), contentDigest(b.path));
    EXPECT_NE(contentDigest(a.path), contentDigest(c.path));
    // Each day gives 60 animals on the main line and 8 on the branch's line, so two days give 2 ×
    // 68 = 136.
    EXPECT_EQ(a.summary.animals, 2 * (60 + 8)) << "main line plus the branch's line";
    EXPECT_EQ(a.summary.firstDate, QDate(2024, 3, 4));
    // The last date is the first date plus days − 1: 4 March + 1 = 5 March.
    EXPECT_EQ(a.summary.lastDate, QDate(2024, 3, 5));
}

class DemoPlant : public testing::Test
{
protected:
    // One database is generated for the whole suite and shared by its tests. Each test only opens
    // its own read-write handle on it in SetUp.
    static void SetUpTestSuite() { plant = std::make_unique<Generated>(smallPlant(3)); }
    static void TearDownTestSuite() { plant.reset(); }
    void SetUp() override { db = detail::Database(plant->path, SQLITE_OPEN_READWRITE); }
    QVariant value(const QString &sql) { return scalar(db.handle(), sql); }
    // The animal with slaughter sequence `seq` of the main line on the first day.
    QString animal(int seq)
    {
        // Returns SQL text for a scalar subquery, not a value. It can be spliced into other
        // statements with arg(). Company 1 and the first date single out the main line's first
        // day.
        return QStringLiteral("(SELECT R.ID_REGISTRO_ABATE FROM NEXOR_PEC__REGISTRO_ABATE R"
                              " JOIN NEXOR_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
                              " WHERE R.CODIGO_EMPRESA = 1 AND L.DATA = '2024-03-04 00:00:00'"
                              " AND R.SEQUENCIA_ABATE = %1)")
            .arg(seq);
    }
    static std::unique_ptr<Generated> plant;
    detail::Database db;
};

std::unique_ptr<Generated> DemoPlant::plant;

TEST_F(DemoPlant, CompaniesLinesAndChambersCoverTheCases)
{
    const QByteArray mainLogo
        = value(QStringLiteral("SELECT LOGOTIPO FROM NEXOR_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1")).toByteArray();
    ASSERT_GT(mainLogo.size(), 8);
    EXPECT_EQ(mainLogo.left(4), QByteArray("\x01\x00\x00\x01", 4)) << "count 1, type 0x0100";
    // Bytes 4 to 7 are read as a little-endian 32-bit size; for example 36 10 00 00 gives 0x1036 =
    // 4150. The size must equal the bytes after the 8-byte header, and those bytes must start with
    // "BM".
    const uint32_t size = uint8_t(mainLogo[4]) | uint8_t(mainLogo[5]) << 8 | uint8_t(mainLogo[6]) << 16
        | uint32_t(uint8_t(mainLogo[7])) << 24;
    EXPECT_EQ(size, uint32_t(mainLogo.size() - 8));
    EXPECT_EQ(mainLogo.mid(8, 2), QByteArray("BM"));
    // Company 2's logo starts directly with "BM", with no header, and company 3 has no logo at all
    // (NULL). Together these cover all three forms.
    EXPECT_EQ(value(QStringLiteral("SELECT substr(LOGOTIPO, 1, 2) FROM NEXOR_FIS__EMPRESA WHERE CODIGO_EMPRESA = 2"))
                  .toByteArray(),
        QByteArray("BM"));
    EXPECT_FALSE(value(QStringLiteral("SELECT LOGOTIPO FROM NEXOR_FIS__EMPRESA WHERE CODIGO_EMPRESA = 3")).isValid());

    // Each pair of counts asks for at least one inactive row of the given type and at least one
    // active row of another type. The same is asked of lines and then of chambers.
    EXPECT_GE(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_PCP__LINHA_PRODUCAO WHERE ATIVA = 0 AND TIPO_PROCESSO = 'M'"))
            .toInt(),
        1);
    EXPECT_GE(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_PCP__LINHA_PRODUCAO WHERE ATIVA = 1 AND TIPO_PROCESSO <> 'M'"))
            .toInt(),
        1);
    EXPECT_GE(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_MAT__CAMARA WHERE ATIVO = 0 AND TIPO_CAMARA = 'C'")).toInt(),
        1);
    EXPECT_GE(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_MAT__CAMARA WHERE ATIVO = 1 AND TIPO_CAMARA <> 'C'")).toInt(),
        1);
    EXPECT_GE(value(QStringLiteral(
                        "SELECT COUNT(DISTINCT PRIORIDADE) FROM NEXOR_PEC__DESTINO_ABATE WHERE TIPO_DESTINO = 'P'"))
                  .toInt(),
        4);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NEXOR__USUARIO_EMPRESA WHERE USUARIO = 'TESTER'")).toInt(), 2);
    // Openings of the inactive chamber and the tunnel hold readings the report leaves out.
    EXPECT_GT(value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I"
                                   " JOIN NEXOR_PEC__HISTORICO_ABERTURA_CAMARA H USING (ID_HISTORICO_ABERTURA_CAMARA)"
                                   " WHERE H.ID_CAMARA IN (7, 8)"))
                  .toInt(),
        0);
    EXPECT_GE(
        value(QStringLiteral(
                  "SELECT COUNT(*) FROM NEXOR_PEC__HISTORICO_ABERTURA_CAMARA WHERE ID_ENTIDADE_FUNCIONARIO IS NULL"))
            .toInt(),
        1);
    // Every lot must point to a purchase order. No lot may be left without one.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_PEC__LOTE_ABATE WHERE ID_ORDEM_COMPRA_GADO IS NULL")).toInt(),
        0);
}

TEST_F(DemoPlant, PlantedAnimalsAreThere)
{
    // The column text is spliced into the query, so it can itself be a correlated subquery. There
    // ID_TIPIFICACAO and ID_CARCACA_PESAGEM refer to the animal's own row.
    auto field = [&](int seq, const char *column) {
        return value(QStringLiteral("SELECT %1 FROM NEXOR_PEC__REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %2")
                         .arg(QLatin1String(column), animal(seq)));
    };
    EXPECT_FALSE(field(3, "ID_DIA").isValid()) << "no DIA record";
    EXPECT_FALSE(field(5, "ID_IDADE").isValid()) << "no age class";
    EXPECT_TRUE(field(7, "PROCEDENCIA_PH").isValid());
    EXPECT_FALSE(field(7, "PROCEDENCIA_PH_B").isValid());
    EXPECT_FALSE(field(8, "PROCEDENCIA_PH").isValid());
    EXPECT_FALSE(field(8, "PROCEDENCIA_PH_B").isValid());
    EXPECT_TRUE(field(9, "PROCEDENCIA_PH_B").isValid());
    EXPECT_EQ(field(13, "(SELECT GRAXARIA FROM NEXOR_PEC__TIPIFICACAO_GADO WHERE ID_TIPIFICACAO_GADO = ID_TIPIFICACAO)")
                  .toInt(),
        1);
    EXPECT_FALSE(field(37, "RESULTADO_CLASSIFICACAO").isValid());
    EXPECT_FALSE(field(47, "SEXO").isValid());
    EXPECT_FALSE(field(41,
        "(SELECT PESO2 FROM NEXOR_PEC__CARCACA_PESAGEM WHERE ID_CARCACA_PESAGEM = "
        "NEXOR_PEC__REGISTRO_ABATE.ID_CARCACA_PESAGEM)")
                     .isValid());

    // Returns, for one animal and one side (BANDA), each reading's opening id, pH and
    // classification.
    auto readings = [&](int seq, int side) {
        return rows(db.handle(),
            QStringLiteral(
                "SELECT ID_HISTORICO_ABERTURA_CAMARA, VALOR_PH, RESULTADO_CLASSIFICACAO"
                " FROM NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE ID_REGISTRO_ABATE = %1 AND BANDA = %2")
                .arg(animal(seq))
                .arg(side));
    };
    // Animal 11, side 1: two openings that give the same pH and classification. Animal 12, side 2:
    // two openings that give different pH values.
    const auto same = readings(11, 1);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_NE(same[0][0], same[1][0]) << "two openings";
    EXPECT_EQ(same[0][1], same[1][1]);
    EXPECT_EQ(same[0][2], same[1][2]);
    const auto different = readings(12, 2);
    ASSERT_EQ(different.size(), 2u);
    EXPECT_NE(different[0][0], different[1][0]);
    EXPECT_NE(different[0][1], different[1][1]);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_PEC__REGISTRO_ABATE_DESTINO WHERE ID_REGISTRO_ABATE = %1")
                  .arg(animal(31)))
            .toInt(),
        0);
}

TEST_F(DemoPlant, PlantedAnomalyTexts)
{
    // A session for kUser is installed on this connection and the role is enabled before the
    // registered anomaly function is called. The session is closed at the end.
    auto session = HostSession::install(db.handle(), kUser);
    session->setRole(QStringLiteral("NEXOR_USER"), kRolePassword);
    auto anomalies = [&](int seq, const char *side) {
        return value(QStringLiteral("SELECT NEXOR_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL(%1, "
                                    "'PH', 0, 0, '%2')")
                         .arg(animal(seq), QLatin1String(side)));
    };
    EXPECT_GT(anomalies(17, "AB").toString().size(), 40);
    EXPECT_TRUE(anomalies(19, "A").toString().contains(QStringLiteral("5,5")));
    // The text lists code 999, yet the next check finds no motive with that code. The anomaly
    // therefore names a motive that does not exist.
    EXPECT_TRUE(anomalies(23, "B").toString().split(QLatin1Char(',')).contains(QStringLiteral("999")));
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM NEXOR_PEC__MOTIVO_DESCLASSIFICACAO WHERE CODIGO = 999")).toInt(), 0);
    EXPECT_TRUE(anomalies(29, "B").toString().trimmed().isEmpty());
    EXPECT_TRUE(anomalies(29, "B").isValid()) << "blank, not null";
    session->close();
}

TEST(DemoDataPh, AroundFivePointSevenWithATailAboveSix)
{
    DemoOptions o = smallPlant(11);
    o.animalsPerDay = 1000;
    o.days = 1;
    const Generated g(o);
    detail::Database db(g.path, SQLITE_OPEN_READONLY);
    const auto r = rows(db.handle(),
        QStringLiteral("SELECT AVG(VALOR_PH), AVG(VALOR_PH >= 6.0), AVG(RESULTADO_CLASSIFICACAO = 'EX') "
                       "FROM NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM"));
    // SQLite comparisons yield 0 or 1, so AVG(VALOR_PH >= 6.0) is the share of readings at 6.0 or
    // above; here it must fall between 3% and 20%.
    EXPECT_NEAR(r[0][0].toDouble(), 5.7, 0.1);
    EXPECT_GT(r[0][1].toDouble(), 0.03);
    EXPECT_LT(r[0][1].toDouble(), 0.2);
    EXPECT_GT(r[0][2].toDouble(), 0.75) << "most readings conform";
}

TEST(DemoDataPh, TailVariesByChamberLotAndDay)
{
    DemoOptions o = smallPlant(3);
    o.animalsPerDay = 600;
    o.days = 30;
    const Generated g(o);
    detail::Database db(g.path, SQLITE_OPEN_READONLY);
    const QString mainLine = QStringLiteral(
        "FROM NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I "
        "JOIN NEXOR_PEC__HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA "
        "JOIN NEXOR_MAT__CAMARA C ON C.ID_CAMARA = H.ID_CAMARA "
        "JOIN NEXOR_PEC__REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE "
        "WHERE H.ID_LINHA_PRODUCAO = 1 AND C.TIPO_CAMARA = 'C' AND C.ATIVO = 1 ");
    auto tail = [&](const QString &groupBy) {
        std::vector<double> shares;
        // "ORDER BY 1" sorts the groups' shares in ascending order, so front() is the lowest and
        // back() the highest.
        for (const auto &row : rows(db.handle(), QStringLiteral("SELECT AVG(I.VALOR_PH >= 6.0) ") + mainLine
                                           + QStringLiteral("GROUP BY ") + groupBy + QStringLiteral(" ORDER BY 1")))
            shares.push_back(row[0].toDouble());
        return shares;
    };
    // The warm chamber carries more of the tail than the cold one.
    const auto byChamber = rows(db.handle(),
        QStringLiteral("SELECT C.CODIGO_CAMARA, AVG(I.VALOR_PH >= 6.0) ") + mainLine
            + QStringLiteral("AND C.CODIGO_CAMARA IN (101, 104) GROUP BY C.CODIGO_CAMARA ORDER BY 1"));
    // Ordered by code, row 0 is chamber 101 and row 1 is chamber 104. Chamber 104's share must be
    // more than twice chamber 101's.
    ASSERT_EQ(byChamber.size(), 2u);
    EXPECT_GT(byChamber[1][1].toDouble(), 2 * byChamber[0][1].toDouble());
    // Days: most near the plant's share, a few well above and below it.
    const auto byDay = tail(QStringLiteral("H.DATA_ABATE"));
    ASSERT_EQ(byDay.size(), 30u);
    // With 30 sorted days, index 15 is the upper of the two middle values.
    const double median = byDay[15];
    EXPECT_GT(byDay.back(), 1.3 * median);
    EXPECT_LT(byDay.front(), 0.8 * median);
    EXPECT_GE(std::count_if(byDay.begin(), byDay.end(), [&](double v) { return std::abs(v - median) < 0.25 * median; }),
        20);
    // Lots of 20 animals or more: some twice the tail of others.
    const auto byLot = tail(QStringLiteral("R.ID_LOTE_ABATE HAVING COUNT(*) >= 40"));
    ASSERT_GT(byLot.size(), 20u);
    // Compares the 90th and the 10th percentile of lot shares. With 30 lots, for example, that is
    // index 27 against index 3.
    EXPECT_GT(byLot[byLot.size() * 9 / 10], 2 * byLot[byLot.size() / 10]);
}

TEST(DemoDataOptions, OutOfRangeIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.db"));
    // Each pair puts the animal count or the day count outside the accepted range, at the low end
    // or the high end.
    const std::pair<int, int> bad[] = { { 0, 1 }, { 10000, 1 }, { 10, 0 }, { 10, 3661 } };
    for (const auto &[animals, days] : bad) {
        DemoOptions o;
        o.animalsPerDay = animals;
        o.days = days;
        EXPECT_THROW(createDemoDatabase(path, o, { kUser, kPassword, kRolePassword }), platform::db::DbError)
            << animals << " " << days;
        // The path did not exist before, so finding no file shows that the options were refused
        // before the database file was created.
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
