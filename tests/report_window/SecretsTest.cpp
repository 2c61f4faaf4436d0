// The secrets audit: a whole session (a wrong role password, a wrong user
// password, an ODBC source that does not exist, a run that fails, a run that
// prints, the log, a settings file others can read) with every message, log
// line, standard-error byte and file it leaves behind collected, and neither
// password, right or wrong, anywhere in them.
#include "WindowFixture.h"

#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "platform/hostdb/FaultSwitch.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Report.h"
#include "report/TF_RMapaRegistroPHV10.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace windowtest {
namespace {

    using platform::hostdb::FaultSwitch;

    const QString kWrongPassword = QStringLiteral("Wr0ng-Guess!");
    const QString kWrongRolePassword = QStringLiteral("ZZZZWRONGROLE99999");

    QStringList g_messages;

    void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        g_messages << text;
    }

    // Qt's messages and the process's standard error, from construction on.
    class Capture
    {
    public:
        explicit Capture(const QString &stderrFile)
            : m_file(stderrFile)
        {
            g_messages.clear();
            m_previous = qInstallMessageHandler(keepMessage);
            std::fflush(stderr);
            m_savedStderr = ::dup(STDERR_FILENO);
            const int fd = ::open(stderrFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
        }
        ~Capture() { stop(); }
        void stop()
        {
            if (m_savedStderr < 0)
                return;
            std::fflush(stderr);
            ::dup2(m_savedStderr, STDERR_FILENO);
            ::close(m_savedStderr);
            m_savedStderr = -1;
            qInstallMessageHandler(m_previous);
        }
        QString stderrText() const
        {
            QFile f(m_file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }

    private:
        QString m_file;
        QtMessageHandler m_previous = nullptr;
        int m_savedStderr = -1;
    };

    class Secrets : public WindowTestBase
    {
    protected:
        void TearDown() override
        {
            FaultSwitch::instance().reset();
            WindowTestBase::TearDown();
        }

        QString settingsText() const
        {
            QFile file(plant->settingsPath());
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }

        // The text a failing call throws; empty (and a test failure) when it does not fail.
        template<typename Call>
        static QString failureOf(Call call)
        {
            try {
                call();
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what());
            }
            ADD_FAILURE() << "the call was expected to fail";
            return QString();
        }
    };

    TEST_F(Secrets, NoPasswordRightOrWrongReachesAMessageALogAPrintOrAFile)
    {
        const QString folder = plant->folder();
        const QString pdf = QDir(folder).filePath(QStringLiteral("mapa.pdf"));
        QStringList seen; // every text the session showed or threw
        QString dump;
        {
            Capture capture(QDir(folder).filePath(QStringLiteral("stderr.txt")));

            // A wrong role password, then a wrong user password.
            data::ModuleSettings wrongRole = data::ModuleSettings::fromFile(plant->settingsPath());
            wrongRole.rolePassword = kWrongRolePassword;
            seen << failureOf([&] {
                data::TGlobal_Library lib(wrongRole);
                lib.applySettingsAndOpen(data::SettingsText(settingsText()));
            });
            QString wrongUser = settingsText();
            wrongUser.replace(kPassword, kWrongPassword);
            seen << failureOf([&] { library->applySettingsAndOpen(data::SettingsText(wrongUser)); });

            // An ODBC source that does not exist, with the right password.
            data::ModuleSettings odbc = data::ModuleSettings::fromFile(plant->settingsPath());
            odbc.driver = QStringLiteral("odbc");
            odbc.odbcDriver = QStringLiteral("No Such Driver");
            seen << failureOf([&] {
                data::TGlobal_Library lib(odbc);
                lib.applySettingsAndOpen(data::SettingsText(settingsText()));
            });

            // Back on line; a run that fails, then one that prints.
            library->applySettingsAndOpen(data::SettingsText(settingsText()));
            const std::unique_ptr<report::TF_RMapaRegistroPHV10> owned = openReportWindow();
            report::TF_RMapaRegistroPHV10 &window = *owned;
            window.setPrintOutput([&](platform::reporting::Report &report) {
                const std::shared_ptr<platform::reporting::Document> doc = report.produce();
                dump = platform::reporting::TextDump::document(*doc);
                platform::reporting::PdfDevice::write(*doc, pdf);
            });
            {
                MessageBoxCatcher boxes;
                FaultSwitch::instance().arm(FaultSwitch::Kind::DropConnection, 3);
                QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
                FaultSwitch::instance().reset();
                library->applySettingsAndOpen(data::SettingsText(settingsText()));
                QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
                seen << boxes.texts();
            }
            ASSERT_FALSE(dump.isEmpty());

            // The log, and a settings file that others may read.
            library->setLogRoot(folder);
            library->SaveLog(QStringLiteral("sessão auditada"), QStringLiteral("audit"));
            const QString open = QDir(folder).filePath(QStringLiteral("open.settings"));
            ASSERT_TRUE(QFile::copy(plant->settingsPath(), open));
            QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            const QString refusal = failureOf([&] { data::ModuleSettings::fromFile(open); });
            EXPECT_TRUE(refusal.contains(open)) << refusal.toStdString();
            seen << refusal;
            QFile::remove(open);

            // The capture itself is checked, so that an empty capture cannot pass for a clean one.
            qWarning("audit marker");
            std::fprintf(stderr, "stderr marker\n");
            capture.stop();
            EXPECT_TRUE(g_messages.contains(QStringLiteral("audit marker")));
            EXPECT_TRUE(capture.stderrText().contains(QStringLiteral("stderr marker")));
            seen << g_messages << capture.stderrText();
        }
        // The three refused connections, the failed run's box and the refused file.
        ASSERT_GE(seen.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(seen[i].isEmpty()) << i;

        // Every file the session left in its folder except the settings file,
        // the only place the passwords belong; the database keeps hashes.
        QStringList files;
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (path != plant->settingsPath())
                files << path;
        }
        EXPECT_TRUE(files.contains(pdf));
        EXPECT_TRUE(std::any_of(files.cbegin(), files.cend(), [](const QString &f) { return f.contains(QLatin1String("LogPDV")); }));

        QString pdfText;
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
            ASSERT_TRUE(text.waitForFinished(30000));
            pdfText = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(pdfText.contains(QStringLiteral("Relatório de Abate por Tipificação")));
        }

        for (const QString &secret : { kPassword, kRolePassword, kWrongPassword, kWrongRolePassword }) {
            SCOPED_TRACE(secret.toStdString());
            for (const QString &text : seen)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
            EXPECT_FALSE(dump.contains(secret));
            EXPECT_FALSE(pdfText.contains(secret));
            for (const QString &path : files) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
                const QByteArray bytes = f.readAll();
                EXPECT_FALSE(bytes.contains(secret.toUtf8())) << path.toStdString();
                EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)))
                    << path.toStdString() << " (UTF-16)";
            }
        }
    }

} // namespace
} // namespace windowtest
