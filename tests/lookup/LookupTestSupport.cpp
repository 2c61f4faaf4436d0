// Fixture database, modal-loop scripting and message catching of the lookup tests.
#include "LookupTestSupport.h"

#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/hostdb/Database.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace lookuptest {

namespace {

    const QString kUser = QStringLiteral("lookup");
    const QString kPassword = QStringLiteral("l00kup-Pass");
    const QString kRolePassword = QStringLiteral("LOOKUPROLEPASSWORD01234567890"); // 29 characters

    // Opens the existing file read-write without the create flag, so it only works after
    // createDatabase has made the file. It runs every statement in `sql` through one sqlite3_exec
    // call and turns any open or run failure into std::runtime_error. On a failed open the handle
    // is still closed, because sqlite3_open_v2 can hand one back even when it fails.
    void execRaw(const QString &path, const char *sql)
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("cannot open the fixture database");
        }
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // The message is copied before sqlite3_free and sqlite3_close, because the error text
        // belongs to SQLite and is gone after the free.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            throw std::runtime_error("fixture: " + message);
    }

} // namespace

// m_path is built from m_dir, which works only because m_dir is declared first and so is
// constructed first. The steps run in order: the schema and login are created, the fixture rows
// are written on a raw connection, and only then is the module's connection opened as the login.
// The connection therefore sees the finished rows.
LookupDatabase::LookupDatabase()
    : m_path(m_dir.filePath(QStringLiteral("host.db")))
{
    platform::hostdb::createDatabase(m_path, { kUser, kPassword, kRolePassword });
    // The tests rely on these rows. RUS has ATIVO 0, EUA has a NULL DESCRICAO, and INT is of type
    // 'I', so the destination lookup leaves it out. In 'Pão d''Ouro' the doubled quote is SQL
    // escaping and stores a single quote.
    execRaw(m_path,
        "INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE) "
        "VALUES (10, 'UE', 'União Européia', 'P', 1, 1),"
        "       (20, 'CHI', 'China', 'P', 1, 2),"
        "       (30, 'RUS', 'Rússia', 'P', 0, 3),"
        "       (40, 'EUA', NULL, 'P', 1, 4),"
        "       (50, 'ARA', 'MERCADO ÁRABE', 'P', 1, 5),"
        "       (60, 'PDO', 'Pão d''Ouro', 'P', 1, 6),"
        "       (70, 'INT', 'Interno', 'I', 1, 7);"
        "INSERT INTO NEXOR_PEC__IDADE (ID_IDADE, DESCRICAO) "
        "VALUES (1, 'Dente de leite'), (2, 'Dois dentes'), (3, 'Quatro dentes'), (4, 'Seis dentes'),"
        "       (5, 'Oito dentes');"
        "INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA) "
        "VALUES (1, 7, '2024-03-05 00:00:00'), (2, 8, '2024-03-06 00:00:00');");

    // Global_Library is a plain global pointer. The destructor deletes whatever it points to and
    // sets it to null, so the object built here lives exactly as long as this fixture.
    data::ModuleSettings settings;
    settings.driver = QStringLiteral("sqlite");
    settings.rolePassword = kRolePassword;
    data::Global_Library = new data::TGlobal_Library(settings);
    platform::db::Connection &c = data::Global_Library->DBXConnection;
    c.setDatabase(m_path);
    c.setUserName(kUser);
    c.setPassword(kPassword);
    c.open();
}

LookupDatabase::~LookupDatabase()
{
    delete data::Global_Library;
    data::Global_Library = nullptr;
}

QString destinationLookup()
{
    return QStringLiteral(
        "select 0 SEL       ,d.sigla \"Destino\"       ,d.descricao \"Descrição\"       , d.ativo     from "
        "nexor_pec.destino_abate d  where d.tipo_destino = 'P'    and not exists (select 1 from nexor.clausula_in c "
        "where c.chave = 3 and c.caracter = d.sigla)  order by prioridade ");
}

QString ageLookup()
{
    return QStringLiteral(
        "SELECT 0 SEL,        I.ID_IDADE \"Código\",        I.DESCRICAO \"Descrição\"   FROM NEXOR_PEC.IDADE I  "
        "WHERE  I.ID_IDADE NOT IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN C WHERE C.CHAVE = 6)  ORDER BY I.ID_IDADE ASC  "
        " ");
}

// Both timers start before the dialog's modal loop is entered, so they fire from inside that loop.
// The poll checks every 5 ms and runs the body at most once. The single-shot watchdog fires after
// 20 s; if the dialog is still visible, it records a test failure and rejects the dialog so the
// loop ends.
ModalScript::ModalScript(QDialog &dialog, std::function<void()> body)
    : m_dialog(dialog)
    , m_body(std::move(body))
{
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] {
        // A message box raised while the dialog is being shown becomes the active modal widget.
        // The body therefore waits until that box is closed, for example by a MessageBoxCatcher.
        if (m_ran || !m_dialog.isVisible() || QApplication::activeModalWidget() != &m_dialog)
            return;
        // The flag is set and the poll stopped before the body runs. The body can run nested event
        // loops (window activation waits, message boxes) that deliver timer events, and a later
        // poll must not start the body a second time.
        m_ran = true;
        m_poll.stop();
        m_body();
    });
    m_poll.start();
    m_watchdog.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
        if (m_dialog.isVisible()) {
            ADD_FAILURE() << "the dialog was left open; rejected by the watchdog";
            m_dialog.reject();
        }
    });
    m_watchdog.start(20000);
}

ModalScript::~ModalScript() = default;

// The sweep runs every 5 ms while the catcher lives. texts() and icons() also sweep first, so a
// box shown just before they are read is still counted.
MessageBoxCatcher::MessageBoxCatcher()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
    m_timer.start();
}

QStringList MessageBoxCatcher::texts()
{
    sweep();
    return m_texts;
}

QList<QMessageBox::Icon> MessageBoxCatcher::icons()
{
    sweep();
    return m_icons;
}

// done() hides each box it closes, so a later sweep skips it and each box is recorded once. The
// override cursor is checked while the box is still showing; that is what waitCursorSeen reports.
void MessageBoxCatcher::sweep()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->isVisible()) {
            m_texts << box->text();
            m_icons << box->icon();
            if (QGuiApplication::overrideCursor())
                m_waitCursorSeen = true;
            box->done(QMessageBox::Ok);
        }
    }
}

// Only the application's override-cursor stack is checked, not the cursor of any widget.
bool cursorIsNormal()
{
    return QGuiApplication::overrideCursor() == nullptr;
}

// Three passes let events that were posted while handling the previous pass run as well.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace lookuptest
