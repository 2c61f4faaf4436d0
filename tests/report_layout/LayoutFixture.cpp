// The hand-made plant, the data module on it and display-list lookups of the
// printed map's tests.
#include "LayoutFixture.h"

#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/db/Driver_p.h"
#include "platform/db/Query.h"
#include "platform/hostdb/Database.h"
#include "platform/hostdb/Sqlite_p.h"
#include "platform/reporting/Report.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace layouttest {

namespace {

    // These are the login and role credentials that the test database is created with.
    // ModuleSession logs in with the same ones.
    const QString kUser = QStringLiteral("tester");
    const QString kPassword = QStringLiteral("s3cret-Pass");
    const QString kRolePassword = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");

    // The base rows are one company linked to the test user, one production line, destinations 1
    // and 6, two lots (10 and 11, with destinations 1 and 6), one chamber, and chamber opening
    // 1000. Every side item added by addAnimal points at opening 1000.
    const char *const kPlantSql = R"SQL(
INSERT INTO NEXOR_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES
  (1, 'Frigorífico Teste', 1234, 'Campo Grande', 'MS');
INSERT INTO NEXOR__USUARIO_EMPRESA VALUES ('TESTER', 1);
INSERT INTO NEXOR_PEC__PARAMETROS VALUES (1, 1, 1);
INSERT INTO NEXOR_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, TIPO_PROCESSO, SIF, LOCAL_PRODUCAO)
  VALUES (1, 1, 'Abate Bovinos', 1, 'M', 1234, 'Campo Grande - MS');
INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE, CLASSIFICACAO_RASTREABILIDADE)
  VALUES (1, 'UE', 'União Europeia', 'P', 1, 1, 'SISBOV'), (6, 'MI', 'Mercado Interno', 'P', 1, 9, 'NAO RASTREADO');
INSERT INTO NEXOR_PEC__IDADE VALUES (1, 'Dente de leite'), (2, 'Até 2 dentes');
INSERT INTO NEXOR_PEC__QUALIDADE_CARCACA VALUES (1, '1 - Magra'), (2, '2 - Escassa');
INSERT INTO NEXOR_PEC__TIPIFICACAO_GADO VALUES (1, 'Macho', 0, NULL);
INSERT INTO NEXOR_PEC__MOTIVO_DESCLASSIFICACAO VALUES (3, 'Contusão grau 3'), (5, 'Hematoma'), (7, 'Fratura');
INSERT INTO NEXOR_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO, TIPO_CAMARA) VALUES (1, 101, 'Câmara 01', 1, 'C');
INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_DESTINO_ABATE) VALUES
  (10, 1, '2024-03-05 00:00:00', 1), (11, 2, '2024-03-05 00:00:00', 6);
INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, ID_LINHA_PRODUCAO, DATA_ABATE)
  VALUES (1000, 1, 1, '2024-03-05 00:00:00');
)SQL";

    QString sqlNumber(double v)
    {
        // QString::number always uses '.' and three decimals whatever the locale, so 130.5 becomes
        // "130.500", a valid SQL literal.
        return QString::number(v, 'f', 3);
    }

    QString joinCaption(const QStringList &values)
    {
        // An empty filter gives the caption "<Todas>". Otherwise the values are joined with ", ",
        // so {10, 11} gives "10, 11".
        return values.isEmpty() ? QStringLiteral("<Todas>") : values.join(QStringLiteral(", "));
    }

    template <class T> QStringList asTexts(const QList<T> &values)
    {
        QStringList out;
        for (const T &v : values)
            out << QString::number(v);
        return out;
    }

    bool near(double a, double b)
    {
        // Layout coordinates are compared with an absolute tolerance, kEps, rather than exactly.
        return std::abs(a - b) < kEps;
    }

} // namespace

// ---- the plant ------------------------------------------------------------

Plant::Plant()
    : m_path(m_dir.filePath(QStringLiteral("plant.db")))
{
    // The database is created with the credentials first, and then the base rows are inserted.
    platform::hostdb::createDatabase(m_path, { kUser, kPassword, kRolePassword });
    exec(QString::fromUtf8(kPlantSql));
}

void Plant::exec(const QString &sql) const
{
    // Each call opens its own read-write connection to the file, apart from any connection the
    // module session holds.
    platform::hostdb::detail::Database db(m_path, SQLITE_OPEN_READWRITE);
    platform::hostdb::detail::exec(db.handle(), sql);
}

void Plant::addAnimal(const Animal &a) const
{
    // Weighing ids are offset by 5000 from animal ids, so animal 7 gets weighing 5007. Animal ids
    // below 5000 never collide with them.
    const int weighing = a.id + 5000;
    QString sql
        = QStringLiteral("INSERT INTO NEXOR_PEC__CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, PESO1, PESO2, "
                         "ID_QUALIDADE_CARCACA, ID_QUALIDADE_CARCACA_B) VALUES (%1, %2, %3, %4, 1, 2);\n")
              .arg(weighing)
              .arg(a.lote)
              .arg(sqlNumber(a.peso1), sqlNumber(a.peso2));
    // The ear tag is built from the animal id, so animal 7 gets 'BR7'.
    sql += QStringLiteral(
        "INSERT INTO NEXOR_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA, "
        "NUMERO_BRINCO, ID_IDADE, SEXO, ID_QUALIDADE, ID_QUALIDADE_B, ID_CARCACA_PESAGEM, ID_TIPIFICACAO, "
        "CODIGO_EMPRESA, RESULTADO_CLASSIFICACAO, PROCEDENCIA_PH, PROCEDENCIA_PH_B) "
        "VALUES (%1, %2, %3, NULL, 'BR%1', %4, 'M', 1, 2, %5, 1, 1, '%6', NULL, NULL);\n")
               .arg(a.id)
               .arg(a.lote)
               .arg(a.sequencia)
               .arg(a.idade)
               .arg(weighing)
               .arg(a.resultado);
    // Side item ids are id*10+banda, so animal 7 gets 71 and 72. Anomaly ids are
    // id*100+banda*10+i, so the second code on side B of animal 7 is 721. These stay distinct
    // while a side has fewer than ten codes.
    auto side = [&](int banda, const QString &letter, const QStringList &codes, const QList<int> &destinos) {
        sql += QStringLiteral(
            "INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, "
            "ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) "
            "VALUES (%1, 1000, %2, %3, 5.6, 'EX');\n")
                   .arg(a.id * 10 + banda)
                   .arg(a.id)
                   .arg(banda);
        for (int i = 0; i < codes.size(); ++i)
            sql += QStringLiteral(
                "INSERT INTO NEXOR_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                "PONTO_CONTROLE, BANDA, CODIGO_ANOMALIA) VALUES (%1, %2, 'PH', '%3', '%4');\n")
                       .arg(a.id * 100 + banda * 10 + i)
                       .arg(a.id)
                       .arg(letter, codes.at(i));
        for (const int destino : destinos)
            sql += QStringLiteral("INSERT INTO NEXOR_PEC__REGISTRO_ABATE_DESTINO VALUES (%1, '%2', %3);\n")
                       .arg(a.id)
                       .arg(letter)
                       .arg(destino);
    };
    side(1, QStringLiteral("A"), a.anomaliasA, a.destinosA);
    // Side B rows are written only when sideB is set. Side A rows are always written.
    if (a.sideB)
        side(2, QStringLiteral("B"), a.anomaliasB, a.destinosB);
    // All the statements for one animal run as one batch through a single exec call.
    exec(sql);
}

void Plant::addAnimals(int count, int firstId) const
{
    // Ids run from firstId and sequences from 1, so count 3 with firstId 20 gives ids 20, 21 and
    // 22 with sequences 1, 2 and 3. Every other field keeps Animal's defaults.
    for (int i = 0; i < count; ++i) {
        Animal a;
        a.id = firstId + i;
        a.sequencia = i + 1;
        addAnimal(a);
    }
}

void Plant::setLogo(int company, const QByteArray &blob) const
{
    platform::hostdb::detail::Database db(m_path, SQLITE_OPEN_READWRITE);
    platform::hostdb::detail::Statement s(
        db.handle(), QStringLiteral("UPDATE NEXOR_FIS__EMPRESA SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = ?"));
    // An empty blob stores NULL, not a zero-length logo.
    if (blob.isEmpty())
        s.bindNull(1);
    else
        s.bindBlob(1, blob);
    s.bind(2, company);
    s.run();
}

// This builds the bytes of a solid-colour BMP of the given size, to be used as a company logo
// through setLogo.
QByteArray bmp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// ---- the data module --------------------------------------------------------

ModuleSession::ModuleSession(const QString &path)
{
    data::ModuleSettings settings;
    // The sqlite driver is chosen here, which is what nativeHandle's cast at 785 relies on.
    settings.driver = QStringLiteral("sqlite");
    settings.rolePassword = kRolePassword;
    m_library = std::make_unique<data::TGlobal_Library>(settings);
    // The global pointer is set before the library opens, and the destructor clears it before
    // m_library is destroyed.
    data::Global_Library = m_library.get();
    // The server name is the plant's file path, and the default company 1 matches the company
    // inserted by the plant SQL.
    m_library->applySettingsAndOpen(data::SettingsText(QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\n"
                                                                      "DEFAULT COMPANY=1")
                                                           .arg(path, kUser, kPassword)));
}

ModuleSession::~ModuleSession()
{
    data::Global_Library = nullptr;
}

sqlite3 *ModuleSession::nativeHandle() const
{
    return static_cast<sqlite3 *>(m_library->DBXConnection.driverConnection()->nativeHandle());
}

// ---- the run ----------------------------------------------------------------

void runReport(report::MapaReport &report, report::MapaState &state, const RunFilters &filters)
{
    // For each numeric filter, its clause key is emptied and refilled. The run flag is 1 only when
    // there are values, and the caption is built from the same values.
    auto numbers = [](int key, const QList<int> &values, int16_t &flag, QString &caption) {
        data::LimpaClausulaIn(key);
        for (const int v : values)
            data::InsereClausulaIn(key, data::TaggedValue::integer(v));
        flag = values.isEmpty() ? 0 : 1;
        caption = joinCaption(asTexts(values));
    };
    numbers(2, filters.camaras, state.filtrarCamara, state.listaCamaraFiltro);
    numbers(4, filters.lotes, state.filtrarLote, state.listaLoteFiltro);
    // Destinations use key 3 and are stored as strings, not integers, so they go through the same
    // steps written out here.
    data::LimpaClausulaIn(3);
    for (const QString &d : filters.destinos)
        data::InsereClausulaIn(3, data::TaggedValue::unicodeString(d));
    state.filtrarProcedencia = filters.destinos.isEmpty() ? 0 : 1;
    state.listaProcedenciaFiltro = joinCaption(filters.destinos);
    numbers(6, filters.idades, state.filtrarIdade, state.listaIdadeFiltro);
    // The ages are rebuilt from scratch, so no values from an earlier run carry over.
    state.idadesDaExecucao.clear();
    for (const int v : filters.idades)
        state.idadesDaExecucao << v;

    // Both queries are closed, rebound and reopened after the clause rows and state are filled, so
    // each run sees the current filters.
    for (platform::db::Query *q : { &report.Q_Relatorio(), &report.Q_Total() }) {
        q->close();
        report.bindRunParameters(*q);
        q->open();
    }
}

std::vector<std::pair<QString, double>> clausulaRows(int key)
{
    platform::db::Query q(data::dbConnection());
    q.setSql(QStringLiteral("SELECT CARACTER, NUMERO FROM NEXOR.CLAUSULA_IN WHERE CHAVE = :CHAVE"));
    q.param(QStringLiteral("CHAVE")).setInt32(key);
    q.open();
    std::vector<std::pair<QString, double>> rows;
    for (q.first(); !q.eof(); q.next())
        rows.emplace_back(q.field(0).asString(), q.field(1).asFloat());
    // The rows are sorted by text and then by number, so tests can compare them without depending
    // on database order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---- display lists ----------------------------------------------------------

std::vector<const DisplayItem *> textItems(const Page &page, const QString &text)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Text && item.text == text)
            found.push_back(&item);
    }
    return found;
}

const DisplayItem *textItem(const Page &page, const QString &text)
{
    const auto found = textItems(page, text);
    // This returns the first match in page order, or nullptr when the text is absent.
    return found.empty() ? nullptr : found.front();
}

QStringList allTexts(const Document &document)
{
    QStringList out;
    // Texts are collected page by page, in each page's item order.
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const DisplayItem &item : document.page(p).items) {
            if (item.kind == DisplayItem::Kind::Text)
                out << item.text;
        }
    }
    return out;
}

std::vector<const DisplayItem *> rectsAt(const Page &page, double left, double width)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        // A rectangle matches when both its left edge and its width lie within kEps of the values
        // asked for.
        if (item.kind == DisplayItem::Kind::Rect && near(item.box.left(), left) && near(item.box.width(), width))
            found.push_back(&item);
    }
    return found;
}

std::vector<const DisplayItem *> linesAt(const Page &page, double left, double length)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        // Length is measured as right minus left, so only the horizontal extent counts. A vertical
        // line has a length near zero.
        if (item.kind == DisplayItem::Kind::Line && near(item.box.left(), left)
            && near(item.box.right() - item.box.left(), length))
            found.push_back(&item);
    }
    return found;
}

QList<QStringList> textRows(const Page &page, double top, double bottom)
{
    std::vector<const DisplayItem *> items;
    for (const DisplayItem &item : page.items) {
        // The band takes tops in [top-kEps, bottom-kEps), and blank texts are skipped.
        if (item.kind == DisplayItem::Kind::Text && item.box.top() >= top - kEps && item.box.top() < bottom - kEps
            && !item.text.trimmed().isEmpty())
            items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(),
        [](const DisplayItem *a, const DisplayItem *b) { return a->box.top() < b->box.top(); });
    // Texts of one printed row may stand a few tenths apart (0.53 and 0.79 in
    // one line of a block): a row gathers the texts within 1 mm of its first.
    std::vector<std::vector<const DisplayItem *>> grouped;
    for (const DisplayItem *item : items) {
        // A new row starts when a top lies more than 1.0 below the first top of the current row.
        // Tops of 10.0, 10.53, 10.79 and 12.0 give two rows: {10.0, 10.53, 10.79} and {12.0}.
        if (grouped.empty() || item->box.top() - grouped.back().front()->box.top() > 1.0)
            grouped.emplace_back();
        grouped.back().push_back(item);
    }
    QList<QStringList> rows;
    for (auto &row : grouped) {
        // Within a row, texts are ordered left to right. The stable sort keeps page order for
        // equal left edges.
        std::stable_sort(row.begin(), row.end(),
            [](const DisplayItem *a, const DisplayItem *b) { return a->box.left() < b->box.left(); });
        QStringList texts;
        for (const DisplayItem *item : row)
            texts << item->text;
        rows << texts;
    }
    return rows;
}

// ---- fixture ------------------------------------------------------------------

void MapaTest::SetUp()
{
    state.dataAbate = kDay;
    state.idLinhaProducao = 1;
    state.situacao = 2;
}

void MapaTest::TearDown()
{
    // The report is released before the session, the reverse of the order mapa() creates them in.
    report.reset();
    session.reset();
}

report::MapaReport &MapaTest::mapa()
{
    // The session and report are created lazily on the first call, so a test can add plant rows
    // and adjust state before that.
    if (!session)
        session = std::make_unique<ModuleSession>(plant.path());
    if (!report)
        report = std::make_unique<report::MapaReport>(state);
    return *report;
}

std::shared_ptr<Document> MapaTest::runAndProduce(const RunFilters &filters)
{
    // The filters are applied and both queries reopened before the layout is produced.
    runReport(mapa(), state, filters);
    return mapa().ppRelatorio().produce();
}

} // namespace layouttest
