// The plant of the window tests and the helpers that act inside modal loops.
#include "WindowFixture.h"

#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "forms/lookup/LookupDataModel.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "platform/db/Query.h"
#include "platform/hostdb/Accounts.h"
#include "platform/hostdb/Database.h"
#include "platform/hostdb/Settings.h"
#include "platform/hostdb/Sqlite_p.h"
#include "report/MapaReport.h"
#include "report/TF_RMapaRegistroPHV10.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

namespace windowtest {

namespace {

    // One slaughter day (05/03/2024) on line 1 of company 1: four animals in
    // three lots, read in three chambers, each here for a reason given beside it.
    const char *const kPlantSql = R"SQL(
-- Companies 1 and 2 are open to the user, 3 is not. Company 1 prints the issue
-- date and decides anomalies per side; company 2 neither.
INSERT INTO NEXOR_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES
  (1, 'Matriz', 1234, 'Campo Grande', 'MS'), (2, 'Filial', 4321, 'Naviraí', 'MS'), (3, 'Outra', NULL, 'Dourados', 'MS');
INSERT INTO NEXOR__USUARIO_EMPRESA VALUES ('TESTER', 1), ('TESTER', 2);
INSERT INTO NEXOR_PEC__PARAMETROS VALUES (1, 1, 1), (2, 0, 0);

-- The company's lines come first although "Abate Alfa" sorts before them;
-- 4 is no slaughter line, 5 belongs to company 3, 6 is inactive.
INSERT INTO NEXOR_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, TIPO_PROCESSO, SIF, LOCAL_PRODUCAO) VALUES
  (1, 1, 'Abate Bovinos', 1, 'M', 1234, 'Campo Grande - MS'), (2, 1, 'Abate Bubalinos', 1, 'M', 1234, NULL),
  (3, 2, 'Abate Alfa', 1, 'M', 4321, NULL), (4, 1, 'Desossa', 1, 'D', NULL, NULL),
  (5, 3, 'Abate Outra', 1, 'M', NULL, NULL), (6, 1, 'Abate Antigo', 0, 'M', NULL, NULL);

-- Destinations of type P by priority; DSC is of another type.
INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE, CLASSIFICACAO_RASTREABILIDADE) VALUES
  (1, 'UE', 'União Europeia', 'P', 1, 1, 'SISBOV'), (2, 'HIL', 'Cota Hilton', 'P', 1, 2, 'SISBOV'),
  (3, 'CHI', 'China', 'P', 1, 3, 'RASTREADO'), (4, 'RUS', 'Rússia', 'P', 1, 4, 'RASTREADO'),
  (6, 'MI', 'Mercado Interno', 'P', 1, 9, 'NAO RASTREADO'), (7, 'DSC', 'Descarte', 'D', 1, 5, NULL);
INSERT INTO NEXOR_PEC__IDADE VALUES (1, 'Dente de leite'), (2, 'Até 2 dentes'), (3, 'Até 4 dentes');
INSERT INTO NEXOR_PEC__QUALIDADE_CARCACA VALUES (1, '1 - Magra'), (2, '2 - Escassa');
INSERT INTO NEXOR_PEC__TIPIFICACAO_GADO VALUES (1, 'Macho', 0, NULL);
INSERT INTO NEXOR_PEC__MOTIVO_DESCLASSIFICACAO VALUES (3, 'Contusão grau 3'), (5, 'Hematoma');

-- Chambers 101, 102 and 103 of company 1 open on the day; 105 of company 1
-- only on the next day; 201 belongs to company 2.
INSERT INTO NEXOR_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO, TIPO_CAMARA) VALUES
  (1, 101, 'Câmara 01', 1, 'C'), (2, 102, 'Câmara 02', 1, 'C'), (3, 105, 'Câmara 05', 1, 'C'),
  (4, 201, 'Câmara Filial', 1, 'C'), (5, 103, 'Câmara 03', 1, 'C');
INSERT INTO NEXOR_MAT__ALMOXARIFADO VALUES (1, 1, 'Câmaras Matriz'), (2, 2, 'Câmaras Filial');
INSERT INTO NEXOR_MAT__ENDERECO_ALMOXARIFADO VALUES (1, 1, 1, 'A'), (2, 1, 2, 'B'), (3, 1, 3, 'C'), (4, 2, 4, 'D'),
  (5, 1, 5, 'E');
INSERT INTO NEXOR_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (200, 'João Silva'), (201, 'Maria Souza');
INSERT INTO NEXOR_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, NOME) VALUES (300, 200, 'Fazenda Santa Fé');
INSERT INTO NEXOR_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL) VALUES
  (50, 1, 200, 300), (51, 1, 201, NULL), (52, 2, 200, 300);
-- Lots 1, 2 and 3 of company 1 on the day; 7 is company 2's, 9 is of the next day.
INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO, ID_DESTINO_ABATE) VALUES
  (10, 1, '2024-03-05 00:00:00', 50, 1), (11, 2, '2024-03-05 00:00:00', 51, 6), (12, 3, '2024-03-05 00:00:00', 50, 2),
  (13, 7, '2024-03-05 00:00:00', 52, 3), (14, 9, '2024-03-06 00:00:00', 50, 1);
INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, ID_LINHA_PRODUCAO, DATA_ABATE, ID_ENTIDADE_FUNCIONARIO) VALUES
  (1000, 1, 1, '2024-03-05 00:00:00', NULL), (1001, 2, 1, '2024-03-05 00:00:00', NULL),
  (1002, 5, 1, '2024-03-05 00:00:00', NULL), (1003, 3, 1, '2024-03-06 00:00:00', NULL),
  (1004, 4, 3, '2024-03-05 00:00:00', NULL);
INSERT INTO NEXOR_PEC__CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, PESO1, PESO2, ID_QUALIDADE_CARCACA, ID_QUALIDADE_CARCACA_B) VALUES
  (700, 10, 130.5, 131.25, 1, 1), (701, 11, 120, 121, 1, 1), (702, 12, 110, 112, 1, 2), (703, 10, 100, 100.5, 2, 2);

-- Animals: 100 (lot 1) without anomalies; 101 (lot 2) side A with codes 3
-- and 5; 102 (lot 3) side A with code 5; 103 (lot 1, rejected) side B with 3.
INSERT INTO NEXOR_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA, NUMERO_BRINCO, ID_IDADE, SEXO,
  ID_QUALIDADE, ID_QUALIDADE_B, ID_CARCACA_PESAGEM, ID_TIPIFICACAO, CODIGO_EMPRESA, RESULTADO_CLASSIFICACAO, PROCEDENCIA_PH, PROCEDENCIA_PH_B) VALUES
  (100, 10, 1, NULL, '00011111', 1, 'M', 1, 1, 700, 1, 1, 'EX', 1, NULL),
  (101, 11, 2, NULL, '00022222', 2, 'F', 1, 1, 701, 1, 1, 'EX', 6, NULL),
  (102, 12, 3, NULL, '00033333', 2, 'M', 1, 2, 702, 1, 1, 'EX', 2, NULL),
  (103, 10, 4, NULL, '00044444', 3, 'M', 2, 2, 703, 1, 1, 'NC', 1, NULL);
INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) VALUES
  (1, 1000, 100, 1, 5.6, 'EX'), (2, 1000, 100, 2, 5.62, 'EX'), (3, 1001, 101, 1, 5.7, 'EX'), (4, 1001, 101, 2, 5.71, 'EX'),
  (5, 1002, 102, 1, 5.8, 'EX'), (6, 1002, 102, 2, 5.81, 'EX'), (7, 1000, 103, 1, 6.1, 'NC'), (8, 1000, 103, 2, 6.2, 'NC');
INSERT INTO NEXOR_PEC__REGISTRO_ABATE_DESTINO VALUES (100, 'A', 1), (100, 'B', 1), (101, 'A', 6), (101, 'B', 6),
  (102, 'A', 2), (102, 'B', 2);
INSERT INTO NEXOR_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, BANDA, CODIGO_ANOMALIA) VALUES
  (1, 101, 'PH', 'A', '3'), (2, 101, 'PH', 'A', '5'), (3, 102, 'PH', 'A', '5'), (4, 103, 'PH', 'B', '3');
)SQL";

} // namespace

// The temporary folder m_dir is declared before m_database and m_settings, so C++ builds it first
// and both paths below are taken from a folder that already exists; reordering the members in the
// header would build them from a folder not yet made.
Plant::Plant()
    : m_database(m_dir.filePath(QStringLiteral("host.db")))
    , m_settings(m_dir.filePath(QStringLiteral("host.settings")))
{
    // The plant script only inserts rows, so the tables it fills must come from createDatabase,
    // which therefore runs first; the rows are then written over a second, read-write handle to
    // the same file.
    platform::hostdb::createDatabase(m_database, { kUser, kPassword, kRolePassword });
    platform::hostdb::detail::Database db(m_database, SQLITE_OPEN_READWRITE);
    // The whole script runs in one call, using the underscore-joined table names, whereas the
    // tests' own statements go through WindowTestBase::exec in the dotted form on the module's
    // connection.
    platform::hostdb::detail::exec(db.handle(), QString::fromUtf8(kPlantSql));
    // Closed here so this handle does not stay open beside the connection the module opens on the
    // same file in SetUp.
    db.close();
    // The name matches the one m_settings was built from, so settingsPath() names the file written
    // here; the returned path is not needed because it equals m_settings.
    settingsFor(m_database, QStringLiteral("host.settings"));
}

// Fills a fresh Settings with the given database path as server name, the test user's credentials
// and role password, the sqlite driver and a default company, then saves it in the plant's folder
// and returns that path, so another settings file can point the module at another database.
QString Plant::settingsFor(const QString &databasePath, const QString &name) const
{
    using platform::hostdb::Settings;
    Settings s;
    s.setValue(QLatin1String(Settings::ServerName), databasePath);
    s.setValue(QLatin1String(Settings::UserName), kUser);
    s.setValue(QLatin1String(Settings::Password), kPassword);
    // Company 1 is the default, matching the plant, where company 1 owns the day's lots, chambers
    // and animals.
    s.setValue(QLatin1String(Settings::DefaultCompany), QStringLiteral("1"));
    s.setValue(QLatin1String(Settings::Driver), QStringLiteral("sqlite"));
    s.setValue(QLatin1String(Settings::RolePassword), kRolePassword);
    // The file lands inside the temporary folder, so it is removed together with the folder when
    // the Plant goes.
    const QString path = m_dir.filePath(name);
    s.save(path);
    return path;
}

// Builds a fresh plant for each test, then the data module from its settings file, then the
// multi-choice dialog; the module-wide pointers Global_Library and F_PesquisaGlobal7Report are set
// to these owned objects, so code reaching for those globals finds this test's instances.
void WindowTestBase::SetUp()
{
    plant = std::make_unique<Plant>();
    // Fixes the short date format the window's date texts are checked against, day/month/year,
    // whatever the system locale says.
    data::FormatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    // The module settings come from the plant's settings file; applySettingsAndOpen below then
    // reads that same file's text to connect, the two steps together repeating the module's own
    // start-up.
    library = std::make_unique<data::TGlobal_Library>(data::ModuleSettings::fromFile(plant->settingsPath()));
    data::Global_Library = library.get();
    QFile file(plant->settingsPath());
    // A failed ASSERT here ends SetUp with the library made but never opened; GoogleTest still
    // calls TearDown, which resets it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    library->applySettingsAndOpen(data::SettingsText(QString::fromUtf8(file.readAll())));
    // Made last and published through the module-wide pointer, through which the window opens it
    // modally; tests reach the same instance through `dialog` to act on it inside WhenModal.
    dialog = std::make_unique<forms::TF_PesquisaGlobal7Report>();
    forms::F_PesquisaGlobal7Report = dialog.get();
}

// Undoes SetUp in reverse order: each global is cleared before its object is destroyed so no
// dangling global pointer remains, the dialog goes before the library, and the plant, with its
// folder and database file, goes last, after the connection using that file is gone.
void WindowTestBase::TearDown()
{
    forms::F_PesquisaGlobal7Report = nullptr;
    dialog.reset();
    data::Global_Library = nullptr;
    library.reset();
    plant.reset();
}

// Reads the selection lists on the module's own connection, so it sees the rows the window's
// dialogs wrote in the same session. For each row NUMERO wins when not null and is printed as an
// integer, otherwise CARACTER is taken: a row (4, 99) reads "99", a destination row reads "UE".
QStringList WindowTestBase::clausulaIn(int key) const
{
    platform::db::Query q(library->DBXConnection);
    q.setSql(QStringLiteral("SELECT NUMERO, CARACTER FROM NEXOR.CLAUSULA_IN WHERE CHAVE = :CHAVE"));
    q.param(QStringLiteral("CHAVE")).setInt32(key);
    q.open();
    QStringList values;
    // Loops until eof, so a key with no rows gives an empty list, which the tests use to check
    // that nothing was written.
    for (; !q.eof(); q.next()) {
        platform::db::Field &numero = q.field(0);
        values << (numero.isNull() ? q.field(1).asString() : QString::number(numero.asInteger()));
    }
    return values;
}

// Runs one statement without reading results; tests pass dotted table names here, e.g.
// NEXOR_PEC.PARAMETROS, to change the plant in the middle of a test.
void WindowTestBase::exec(const QString &oracleSql) const
{
    platform::db::Query q(library->DBXConnection);
    q.setSql(oracleSql);
    q.execute();
}

// The window is created and its clocks pinned before it is shown, so the date it opens with comes
// from the pinned local clock rather than the machine's; the report's separate clock fixes only
// the footer's print time.
std::unique_ptr<report::TF_RMapaRegistroPHV10> openReportWindow()
{
    auto window = std::make_unique<report::TF_RMapaRegistroPHV10>();
    window->ensureCreated();
    window->setLocalClock([] { return QDateTime(kDay, QTime(14, 0)); });
    window->report().setClock([] { return QDateTime(QDate(2024, 3, 6), QTime(8, 0)); });
    window->show();
    window->activateWindow();
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function returning a value; a
    // window that never becomes active is reported and still returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

// A 10 ms timer polls. QTimer events are delivered by whatever event loop is running, including
// the nested loop of a modal exec(), so the check runs while the call that opened the modal window
// is still blocked. The action fires once, then the timer stops.
WhenModal::WhenModal(std::function<QWidget *()> window, std::function<void(QWidget *)> action, int timeoutMs)
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this, window, action, timeoutMs] {
        QWidget *w = window();
        // Requiring the active modal widget and not mere visibility makes the action wait until
        // the window's modal loop is running, so that, for example, clicking Cancel ends that
        // loop.
        if (w && w->isVisible() && QApplication::activeModalWidget() == w) {
            m_timer.stop();
            m_ran = true;
            action(w);
            return;
        }
        // The timeout is counted in polls of 10 ms: with the default 30000 the helper gives up on
        // the 3001st poll without a match (3001 × 10 > 30000), and with 300 on the 31st.
        if (++m_ticks * 10 > timeoutMs) {
            m_timer.stop();
            // Nothing may hang the suite: the awaited window, if it is up after all, is closed.
            if (w && w->isVisible())
                w->close();
        }
    });
    // Started from the constructor, so the object must exist before the call that opens the modal
    // window; if the window never becomes modal within the timeout, ran() stays false.
    m_timer.start();
}

// Sweeps every 5 ms; like WhenModal it depends on a running event loop, so a box shown by a
// blocking call is answered from inside that call's loop.
MessageBoxCatcher::MessageBoxCatcher()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
    m_timer.start();
}

// Sweeps once more before returning, so a box still open at this moment is counted; texts pile up
// over the catcher's life, so two warnings read as a count of 2.
QStringList MessageBoxCatcher::texts()
{
    sweep();
    return m_texts;
}

// Checks every top-level widget; a visible QMessageBox has its text recorded, then done(Ok) hides
// it and ends its exec loop, so on later sweeps it is no longer visible and is not counted again.
void MessageBoxCatcher::sweep()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->isVisible()) {
            m_texts << box->text();
            box->done(QMessageBox::Ok);
        }
    }
}

// Scrolls the tick cell into view and clicks its centre, so the click lands on the row even far
// down the grid; Space then toggles the cell if the click left it unticked (including a row the
// click itself unticked), and the final ASSERT fails the test if neither ticked it.
void tickRow(forms::TF_PesquisaGlobal7Report &dialog, int viewRow)
{
    QTableView *grid = dialog.cxGrid1;
    // The column index is looked up by the column's name and not hard-coded.
    const int tick = forms::TF_PesquisaGlobal7Report::gridColumn(QStringLiteral("grdColunSelecionado"));
    const QModelIndex index = grid->model()->index(viewRow, tick);
    ASSERT_TRUE(index.isValid());
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
    if (index.data(Qt::CheckStateRole).toInt() != Qt::Checked)
        QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_EQ(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "row " << viewRow;
}

// Reads column 1 of every record of the dialog's data set, in the data set's order rather than the
// grid view's, as text through lookupValueText; the F3 tests use it to see which destination codes
// were offered.
QStringList dialogValues(const forms::TF_PesquisaGlobal7Report &dialog)
{
    QStringList values;
    const forms::LookupDataModel *rows = dialog.dataSet();
    for (int r = 0; r < rows->recordCount(); ++r)
        values << forms::lookupValueText(rows->value(r, 1));
    return values;
}

} // namespace windowtest
