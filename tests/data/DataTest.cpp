// The data module and its routines on a real stand-in database: settings
// parsing, session set-up and its failures, company change, logo, selection
// lists, server clock and the daily log.
#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/hostdb/DemoData.h"
#include "tests/support/FileAccess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using data::SettingsText;
using data::TaggedValue;

namespace {

// The role password is made of capitals and digits only, which is the form roleStatement accepts.
// It is shared by the demo database account and the module settings.
const QString kRolePassword = QStringLiteral("ROJV2ZANVIFAC6OSY5AABSF2GKQLU");

// Each case parses its text as ANSI and looks up one name. A missing name and an empty text both
// give an empty value.
TEST(SettingsText, FollowsTheParsingRules)
{
    struct Case {
        const char *text;
        const char *name;
        const char *expected;
    } cases[] = {
        { "SERVER NAME=/db\r\nUSER NAME=ana", "SERVER NAME", "/db" },
        { "server name=/db", "SERVER NAME", "/db" }, // names ignore case
        { "SERVER NAME =/db", "SERVER NAME", "" }, // no trimming: a blank before '=' is another name
        { "SERVER NAME=a\nSERVER NAME=b", "SERVER NAME", "a" }, // first line wins
        { "A=1\rPASSWORD=x=y\r\nB=2", "PASSWORD", "x=y" }, // CR alone ends a line; value keeps later '='
        { "PASSWORD= spaced ", "PASSWORD", " spaced " },
        { "", "USER NAME", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsText::fromAnsi(c.text).value(QLatin1String(c.name)), QString::fromUtf8(c.expected))
            << c.text;
    // A null text pointer parses to an empty set of settings, not a crash.
    EXPECT_EQ(SettingsText::fromAnsi(nullptr).value(QStringLiteral("SERVER NAME")), QString());
}

// The accepted password is appended after IDENTIFIED BY unquoted. Every value with lower case,
// blanks or punctuation, and the empty value, must throw DbError.
TEST(RoleStatement, AcceptsOnlyCapitalsAndDigits)
{
    EXPECT_EQ(data::roleStatement(kRolePassword), "SET ROLE NEXOR_USER IDENTIFIED BY " + kRolePassword);
    for (const char *bad : { "", "abc", "ABC DEF", "ABC;DROP", "ABC'--" }) {
        try {
            data::roleStatement(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const platform::db::DbError &e) {
            // Every message contains the empty string, so the `*bad` guard skips the echo check
            // for the empty case.
            EXPECT_FALSE(e.message().contains(QLatin1String(bad)) && *bad) << "the error must not echo the password";
        }
    }
}

// The same file is first refused while everyone can read it, then read once it is owner-only,
// which shows the refusal came from the permissions alone.
TEST(ModuleSettings, RefusesAPasswordFileReadableByOthers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("phmap.conf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("DRIVER=sqlite\nROLE PASSWORD=" + kRolePassword.toUtf8() + "\n");
    f.close();
    ASSERT_TRUE(testsupport::makeReadableByEveryone(path));
    try {
        data::ModuleSettings::fromFile(path);
        FAIL() << "a world-readable password file was accepted";
    } catch (const std::runtime_error &e) {
        // The refusal's text must not carry the password that was in the file.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(kRolePassword));
    }
    ASSERT_TRUE(testsupport::makeOwnerOnly(path));
    const auto s = data::ModuleSettings::fromFile(path);
    EXPECT_EQ(s.driver, "sqlite");
    EXPECT_EQ(s.rolePassword, kRolePassword);
}

// A settings file is a few lines: --settings /dev/zero used to read on until
// the memory ran out. Up to 64 KiB is read, anything longer refused by name.
TEST(ModuleSettings, RefusesASettingsFileLongerThan64KiB)
{
    QTemporaryDir dir;
    // Builds a file of exactly size bytes: the 14-byte DRIVER line, size − 15 '#' characters and a
    // final newline. For 64 KiB that is 14 + 65521 + 1 = 65536.
    const auto fileOf = [&](const char *name, qint64 size) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text("DRIVER=sqlite\n");
        text += QByteArray(int(size - text.size() - 1), '#') + '\n';
        f.write(text);
        return path;
    };
    // A file of exactly 64 KiB is still read in full, and its DRIVER line is found.
    EXPECT_EQ(data::readSettingsFile(fileOf("limit.conf", 64 * 1024)).value("DRIVER"), "sqlite");
    // One byte over the limit, and a device that never ends, both get the same message naming the
    // path.
    for (const QString &path : { fileOf("over.conf", 64 * 1024 + 1), QStringLiteral("/dev/zero") }) {
        try {
            data::readSettingsFile(path);
            ADD_FAILURE() << path.toStdString() << " was taken as a settings file";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("O arquivo de configuração %1 passa de 64 KiB: não é um arquivo de configuração "
                               "(linhas NOME=VALOR).")
                    .arg(path));
        }
    }
}

// A 4×3 red image encoded as a BMP in memory is the bitmap the logo decoder is fed.
QByteArray bitmapBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Prepends an 8-byte little-endian header: a 16-bit count, a 16-bit type, then a 32-bit size equal
// to the bitmap's length plus sizeDelta. Changing count or sizeDelta makes a header the decoder
// must not take.
QByteArray withHeader(const QByteArray &bitmap, quint16 count = 1, quint16 type = 0x0100, int sizeDelta = 0)
{
    QByteArray header(8, 0);
    qToLittleEndian<quint16>(count, header.data());
    qToLittleEndian<quint16>(type, header.data() + 2);
    qToLittleEndian<quint32>(quint32(bitmap.size() + sizeDelta), header.data() + 4);
    return header + bitmap;
}

// Both the bare bitmap and the headed one decode to the 4×3 image. Truncated bytes, empty bytes
// and plain text give no image.
TEST(DecodeLogo, TakesBitmapsWithOrWithoutTheHeader)
{
    const QByteArray bmp = bitmapBytes();
    EXPECT_TRUE(data::decodeLogo(bmp).has_value());
    EXPECT_TRUE(data::decodeLogo(withHeader(bmp)).has_value());
    auto img = data::decodeLogo(withHeader(bmp));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(4, 3));
    EXPECT_FALSE(data::decodeLogo(withHeader(bmp, 2)).has_value()) << "wrong count: read from byte 0, no bitmap";
    EXPECT_FALSE(data::decodeLogo(withHeader(bmp, 1, 0x0100, 1)).has_value()) << "wrong size";
    EXPECT_FALSE(data::decodeLogo(bmp.left(7)).has_value());
    EXPECT_FALSE(data::decodeLogo(QByteArray()).has_value());
    EXPECT_FALSE(data::decodeLogo(QByteArray("not a picture at all")).has_value());
}

// A stand-in database with a small demo plant, and the data module on it.
class DataModule : public ::testing::Test
{
protected:
    // One demo database is built per suite, with 20 animals on a single day, 2026-03-02, and the
    // DEMO account with its role password. Each test opens its own session on it.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath("host.db");
        platform::hostdb::DemoOptions options;
        options.animalsPerDay = 20;
        options.days = 1;
        options.firstDate = QDate(2026, 3, 2);
        platform::hostdb::createDemoDatabase(path, options, { "DEMO", "demo-pass", kRolePassword });
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    // Each test gets a fresh global library with the sqlite driver. Tests that need other settings
    // delete and replace it, and TearDown deletes whichever one is current.
    void SetUp() override
    {
        data::ModuleSettings s;
        s.driver = "sqlite";
        s.rolePassword = kRolePassword;
        data::Global_Library = new data::TGlobal_Library(s);
    }
    void TearDown() override
    {
        delete data::Global_Library;
        data::Global_Library = nullptr;
    }
    // The server name is the demo file's path. The extra lines go after the password, so a case
    // can add DEFAULT COMPANY or other settings.
    static QString settings(const QString &extra = {}, const QString &password = "demo-pass")
    {
        return "SERVER NAME=" + path + "\nUSER NAME=DEMO\nPASSWORD=" + password + "\n" + extra;
    }
    static void connect(const QString &text)
    {
        data::Global_Library->applySettingsAndOpen(SettingsText(text));
    }
    // Reads the session's company through the package function. The value comes back as a float.
    static double company()
    {
        platform::db::Query q(data::dbConnection());
        q.setSql("SELECT NEXOR.PKG_NEXOR.GET_EMPRESA EMP FROM DUAL");
        q.open();
        return q.field(0).asFloat();
    }
    // Counts the selection-list rows matching the given condition, which the tests use to check
    // what inserts and clears wrote.
    static int rows(const QString &where)
    {
        platform::db::Query q(data::dbConnection());
        q.setSql("SELECT COUNT(*) FROM NEXOR.CLAUSULA_IN WHERE " + where);
        q.open();
        return int(q.field(0).asInteger());
    }
    static inline QTemporaryDir *dir = nullptr;
    static inline QString path;
};

// Every case reconnects on the same library. A missing, empty or non-numeric DEFAULT COMPANY gives
// company 0.
TEST_F(DataModule, SessionSetUpTakesTheDefaultCompanyOrZero)
{
    struct Case {
        QString extra;
        double expected;
    } cases[] = {
        { "DEFAULT COMPANY=1", 1 },
        { "DEFAULT COMPANY=2", 2 },
        { "", 0 },
        { "DEFAULT COMPANY=", 0 },
        { "DEFAULT COMPANY=abc", 0 },
    };
    for (const Case &c : cases) {
        connect(settings(c.extra));
        EXPECT_EQ(company(), c.expected) << c.extra.toStdString();
    }
}

// After a wrong logon password, and again after a wrong role password, the error names what failed
// without echoing the secret. No connection stays open.
TEST_F(DataModule, SetUpFailuresLeaveNothingOpenAndHideSecrets)
{
    try {
        connect(settings({}, "wrong-pass"));
        FAIL();
    } catch (const platform::db::DbError &e) {
        EXPECT_TRUE(e.message().contains("ORA-01017")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("wrong-pass"));
    }
    EXPECT_FALSE(data::dbConnection().connected());

    delete data::Global_Library;
    data::ModuleSettings s;
    s.driver = "sqlite";
    s.rolePassword = "WRONGROLEPASSWORD0000000000000";
    data::Global_Library = new data::TGlobal_Library(s);
    try {
        connect(settings());
        FAIL();
    } catch (const platform::db::DbError &e) {
        EXPECT_TRUE(e.message().contains("NEXOR_USER")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(s.rolePassword)) << e.message().toStdString();
    }
    EXPECT_FALSE(data::dbConnection().connected());
}

// Messages carry no secret to begin with, so nothing in them is masked: a
// password that is a letter or a word leaves the database's text whole (when
// every occurrence of it was masked, the text around it gave it away).
TEST_F(DataModule, ShortAndCommonPasswordsLeaveTheMessagesWhole)
{
    // Each of these passwords occurs inside the database's own message. The message must come back
    // whole, with no '*' masking.
    for (const char *wrong : { "e", "password", "logon", "d" }) {
        try {
            connect(settings({}, QString::fromUtf8(wrong)));
            ADD_FAILURE() << wrong;
        } catch (const platform::db::DbError &e) {
            EXPECT_TRUE(e.message().contains("ORA-01017: invalid username/password; logon denied"))
                << wrong << ": " << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("*")) << e.message().toStdString();
        }
    }
    // Each of these role passwords occurs in the role error's text, which must still show the role
    // name intact.
    for (const char *role : { "E", "NEXOR", "USER" }) {
        delete data::Global_Library;
        data::ModuleSettings s;
        s.driver = "sqlite";
        s.rolePassword = QString::fromUtf8(role);
        data::Global_Library = new data::TGlobal_Library(s);
        try {
            connect(settings());
            ADD_FAILURE() << role;
        } catch (const platform::db::DbError &e) {
            EXPECT_TRUE(e.message().contains("Falha ao habilitar o papel NEXOR_USER: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("'NEXOR_USER'")) << role << ": " << e.message().toStdString();
        }
    }
}

// A settings problem names the setting, not the driver's symptom of it.
TEST_F(DataModule, MissingSettingsAreNamed)
{
    // An empty text, binary noise and a missing user name each fail with the names of the missing
    // settings.
    const struct
    {
        const char *why;
        QString text;
        const char *message;
    } cases[] = {
        { "an empty settings text", QString(), "Configuração de conexão incompleta: falta SERVER NAME, USER NAME." },
        { "binary noise", QString::fromLatin1("\x01\x02\xff\xfe"), "falta SERVER NAME, USER NAME" },
        { "no user", "SERVER NAME=" + path, "falta USER NAME." },
    };
    for (const auto &c : cases) {
        try {
            connect(c.text);
            ADD_FAILURE() << c.why;
        } catch (const platform::db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.why << ": " << e.message().toStdString();
        }
    }
    // With the odbc driver, the same complete settings still fail, because no ODBC DRIVER setting
    // names the driver.
    delete data::Global_Library;
    data::ModuleSettings odbc;
    odbc.driver = "odbc";
    data::Global_Library = new data::TGlobal_Library(odbc);
    try {
        connect(settings());
        ADD_FAILURE() << "ODBC without a driver name";
    } catch (const platform::db::DbError &e) {
        EXPECT_TRUE(e.message().contains("ODBC DRIVER")) << e.message().toStdString();
    }
}

TEST_F(DataModule, UnknownCompanyFailsTheOpeningAndSetEmpresaKeepsTheCompany)
{
    // An unknown default company fails the opening and leaves no connection. A failed SetEmpresa
    // afterwards leaves the session on company 2.
    EXPECT_THROW(connect(settings("DEFAULT COMPANY=999")), platform::db::DbError);
    EXPECT_FALSE(data::dbConnection().connected());

    connect(settings("DEFAULT COMPANY=1"));
    data::Global_Library->SetEmpresa(2);
    EXPECT_EQ(company(), 2);
    EXPECT_THROW(data::Global_Library->SetEmpresa(999), platform::db::DbError);
    EXPECT_EQ(company(), 2);
}

// Company 1's logo sits behind the header and company 2's is a plain bitmap. Company 0 has no row.
// Once the connection is closed, the lookup gives no logo rather than an error.
TEST_F(DataModule, LogoOfTheSessionCompany)
{
    connect(settings("DEFAULT COMPANY=1"));
    EXPECT_TRUE(data::LogotipoEmpresa().has_value()) << "logo behind the 8-byte header";
    data::Global_Library->SetEmpresa(2);
    EXPECT_TRUE(data::LogotipoEmpresa().has_value()) << "plain bitmap file";
    data::Global_Library->SetEmpresa(0);
    EXPECT_FALSE(data::LogotipoEmpresa().has_value()) << "no company row";
    data::dbConnection().close();
    EXPECT_FALSE(data::LogotipoEmpresa().has_value()) << "a failure gives none, never an error";
}

// Key 8 holds one row so the test can show that clearing key 7 leaves other keys alone.
TEST_F(DataModule, SelectionListsTakeTheAcceptedKindsOnly)
{
    connect(settings("DEFAULT COMPANY=1"));
    data::LimpaClausulaIn(7);
    data::LimpaClausulaIn(8);
    data::InsereClausulaIn(8, TaggedValue::integer(99));
    data::InsereClausulaIn(7, TaggedValue::smallInt(-2));
    data::InsereClausulaIn(7, TaggedValue::integer(70000));
    data::InsereClausulaIn(7, TaggedValue::single(1.5f));
    data::InsereClausulaIn(7, TaggedValue::dbl(2.25));
    data::InsereClausulaIn(7, TaggedValue::currency(12345)); // 1.2345
    data::InsereClausulaIn(7, TaggedValue::byte(255));
    data::InsereClausulaIn(7, TaggedValue::date(platform::db::toDays(QDate(2026, 3, 2))));
    data::InsereClausulaIn(7, TaggedValue::ansiString("AB"));
    data::InsereClausulaIn(7, TaggedValue::unicodeString("ÇÃ"));
    data::InsereClausulaIn(7, TaggedValue::unicodeString("ÇÃ"));
    // Of the ten inserts on key 7, six are numeric kinds (small integer, integer, single, double,
    // currency and byte), so six rows carry NUMERO.
    EXPECT_EQ(rows("CHAVE = 7 AND NUMERO IS NOT NULL"), 6);
    EXPECT_EQ(rows("CHAVE = 7 AND NUMERO = 1.2345"), 1);
    EXPECT_EQ(rows("CHAVE = 7 AND NUMERO = 255"), 1);
    EXPECT_EQ(rows("CHAVE = 7 AND DATA IS NOT NULL"), 1);
    EXPECT_EQ(rows("CHAVE = 7 AND CARACTER = 'ÇÃ'"), 2) << "the same value twice gives two rows";
    EXPECT_EQ(rows("CHAVE = 7"), 10);

    // Each refused kind must throw the same message, and none of them may add a row.
    const TaggedValue refused[] = {
        TaggedValue::boolean(true),
        TaggedValue::int64(5),
        TaggedValue::null(),
        TaggedValue(),
        TaggedValue::withCode(TaggedValue::OleStr, 0, 0, "x"),
        TaggedValue::withCode(TaggedValue::ShortInt, 1),
        TaggedValue::withCode(TaggedValue::Word, 1),
        TaggedValue::withCode(TaggedValue::LongWord, 1),
        TaggedValue::withCode(TaggedValue::UInt64, 1),
        TaggedValue::withCode(TaggedValue::Integer | TaggedValue::ArrayFlag, 1),
        TaggedValue::withCode(TaggedValue::Integer | TaggedValue::ByRefFlag, 1),
    };
    for (const TaggedValue &v : refused) {
        try {
            data::InsereClausulaIn(7, v);
            ADD_FAILURE() << "code " << v.code() << " accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(rows("CHAVE = 7"), 10) << "refused kinds write nothing";

    // Clearing twice shows that a key with no rows clears without error.
    data::LimpaClausulaIn(7);
    data::LimpaClausulaIn(7); // a key without rows is no error
    EXPECT_EQ(rows("CHAVE = 7"), 0);
    EXPECT_EQ(rows("CHAVE = 8"), 1) << "other keys untouched";
}

TEST_F(DataModule, ServerClockIsADateTimeInDays)
{
    connect(settings("DEFAULT COMPANY=1"));
    const double server = data::DataHoraServidor();
    const double local = platform::db::toDays(QDateTime::currentDateTime());
    // 2.0 / 86400 days is a two-second tolerance between the server clock and the local clock.
    EXPECT_NEAR(server, local, 2.0 / 86400);
    data::dbConnection().close();
    // With the connection closed, reading the server clock throws.
    EXPECT_THROW(data::DataHoraServidor(), std::exception);
}

// Lines are split on CRLF, so a file that ends with CRLF gives a final empty item. An unreadable
// file gives "<missing>".
QStringList logLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return { "<missing>" };
    return QString::fromUtf8(f.readAll()).split("\r\n");
}

// As the expectations show, a text starting "INICIO" is written as-is, and one starting "FIM" is
// written as-is and followed by a blank line. Any other text gets a dd/MM/yyyy hh:mm:ss stamp. An
// empty category writes to Notificacoes_, and the next day opens a new file.
TEST_F(DataModule, SaveLogWritesThreeLineFormsInDailyFiles)
{
    QTemporaryDir root;
    QDateTime now(QDate(2026, 3, 2), QTime(8, 5, 9));
    data::Global_Library->setLogRoot(root.path());
    data::Global_Library->setLogClock([&] { return now; });
    data::Global_Library->SaveLog("INICIO do turno FIM", "Abate");
    data::Global_Library->SaveLog("FIM do turno", "Abate");
    data::Global_Library->SaveLog("pesagem", "Abate");
    data::Global_Library->SaveLog("aviso", "");
    now = now.addDays(1);
    data::Global_Library->SaveLog("dia seguinte", "Abate");

    const QString folder = QDir(root.path()).filePath("LogPDV");
    EXPECT_EQ(logLines(folder + "/Abate260302.txt"),
        QStringList({ "INICIO do turno FIM", "FIM do turno", "", "02/03/2026 08:05:09 - pesagem", "" }));
    EXPECT_EQ(logLines(folder + "/Notificacoes_260302.txt"), QStringList({ "02/03/2026 08:05:09 - aviso", "" }));
    EXPECT_EQ(logLines(folder + "/Abate260303.txt"), QStringList({ "03/03/2026 08:05:09 - dia seguinte", "" }));
}

// The root is a file, so the LogPDV folder under it cannot be made. SaveLog must then write
// nothing and not throw.
TEST_F(DataModule, SaveLogSkipsAFolderThatCannotBeCreated)
{
    QTemporaryDir root;
    QFile blocker(QDir(root.path()).filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    data::Global_Library->setLogRoot(blocker.fileName()); // a file where the folder should go
    EXPECT_NO_THROW(data::Global_Library->SaveLog("x", "y"));
}

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication is created before googletest parses its flags, so Qt takes its own
    // arguments first.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
