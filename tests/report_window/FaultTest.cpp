// Database faults during a run and a production, struck with the stand-in's
// fault switch on every statement a filtered run sends, once as a failing
// statement and once as a dropped connection: the error reaches the user with
// the database's text, nothing half-built is printed or shown, the window is
// usable, and the next run prints the same map as a run without a fault.
// Also the server clock read at the window's entry and a preview whose
// production fails.
#include "WindowFixture.h"

#include "data/DatabaseRoutines.h"
#include "forms/preview/TCF_Preview7.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/hostdb/FaultSwitch.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "report/MapaReport.h"
#include "report/ReportEntry.h"
#include "report/TF_RMapaRegistroPHV10.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace windowtest {
namespace {

    using platform::hostdb::FaultSwitch;
    using report::TF_RMapaRegistroPHV10;

    // Statements whose failure the map survives by design: the logo read
    // (the header then prints without it) and a tally row (a failing
    // anomaly-code row is left out; a failing destination row ends the
    // production, and both rows share this text).
    bool faultMaySurvive(const QString &statement)
    {
        return statement.contains(QLatin1String("SELECT LOGOTIPO"))
            || statement.contains(QLatin1String("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)"));
    }

    QString firstLine(const QString &statement)
    {
        return statement.section(QLatin1Char('\n'), 0, 0).left(80);
    }

    struct Outcome
    {
        QStringList errors; // message boxes, in order
        QString printed; // text dump of what reached the printer; empty when nothing did
        bool clicked = false; // the window's guard still set
    };

    class Faults : public WindowTestBase
    {
    protected:
        void SetUp() override
        {
            WindowTestBase::SetUp();
            QFile file(plant->settingsPath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            settingsText = QString::fromUtf8(file.readAll());

            // The company's logo, so that a run also reads it.
            QImage logo(120, 40, QImage::Format_RGB32);
            logo.fill(Qt::darkBlue);
            QByteArray bmp;
            QBuffer buffer(&bmp);
            ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
            ASSERT_TRUE(logo.save(&buffer, "BMP"));
            platform::db::Query q(library->DBXConnection);
            q.setSql(QStringLiteral("UPDATE NEXOR_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 1"));
            q.param(QStringLiteral("LOGO")).setBlob(bmp);
            q.execute();
        }
        void TearDown() override
        {
            FaultSwitch::instance().reset();
            report::releaseWindows();
            WindowTestBase::TearDown();
        }

        // A fresh window with every filter in use, so that one run goes
        // through the four list builders, both queries, the logo, the tally
        // and the legend.
        std::unique_ptr<TF_RMapaRegistroPHV10> openWindow()
        {
            auto w = openReportWindow();
            w->edtDestinos->setPlainText(QStringLiteral("UE\nMI"));
            w->edtLote->setPlainText(QStringLiteral("1\n2"));
            w->edtCamara->setPlainText(QStringLiteral("101\n102"));
            w->edtIdade->setPlainText(QStringLiteral("1\n2\n3"));
            return w;
        }

        static Outcome print(TF_RMapaRegistroPHV10 &w)
        {
            Outcome o;
            w.setPrintOutput([&o](platform::reporting::Report &report) {
                o.printed = platform::reporting::TextDump::document(*report.produce());
            });
            MessageBoxCatcher boxes;
            QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
            o.errors = boxes.texts();
            o.clicked = w.botaoClicado();
            return o;
        }

        // What the host does after its connection was lost: DBSyncXE again.
        void reconnect() { library->applySettingsAndOpen(data::SettingsText(settingsText)); }

        QString settingsText;
    };

    TEST_F(Faults, EveryStatementOfARunFailingOrDroppingTheConnectionLeavesNoWrongMapAndTheNextRunIsRight)
    {
        FaultSwitch &faults = FaultSwitch::instance();
        QString baseline;
        QStringList statements;
        {
            auto w = openWindow();
            faults.record();
            const Outcome clean = print(*w);
            statements = faults.statements();
            faults.reset();
            ASSERT_TRUE(clean.errors.isEmpty()) << clean.errors.join(QLatin1Char('|')).toStdString();
            baseline = clean.printed;
        }
        // The run must reach every step for the matrix to mean anything.
        ASSERT_TRUE(baseline.contains(QLatin1String("image "))) << "the logo is printed";
        ASSERT_TRUE(baseline.contains(QStringLiteral("Contusão grau 3"))) << "the legend is printed";
        ASSERT_GE(statements.size(), 25);
        for (const char *step : { "DELETE NEXOR.CLAUSULA_IN", "INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , ", "SELECT LOGOTIPO",
                 "INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)" }) {
            EXPECT_TRUE(std::any_of(statements.cbegin(), statements.cend(),
                [step](const QString &s) { return s.contains(QLatin1String(step)); }))
                << step;
        }

        int survived = 0;
        for (const FaultSwitch::Kind kind : { FaultSwitch::Kind::FailStatement, FaultSwitch::Kind::DropConnection }) {
            const bool drop = kind == FaultSwitch::Kind::DropConnection;
            for (int at = 1; at <= statements.size(); ++at) {
                const QString &statement = statements[at - 1];
                SCOPED_TRACE(QStringLiteral("%1 on statement %2: %3")
                                 .arg(drop ? QStringLiteral("drop") : QStringLiteral("failure"))
                                 .arg(at)
                                 .arg(firstLine(statement))
                                 .toStdString());
                const QString message = QStringLiteral("ORA-01089: falha simulada no comando %1").arg(at);
                auto w = openWindow();
                faults.arm(kind, at, drop ? QString() : message);
                const Outcome faulted = print(*w);
                ASSERT_TRUE(faults.fired());
                faults.reset();
                EXPECT_FALSE(faulted.clicked);

                if (faulted.printed.isEmpty()) {
                    // Stopped: one message with the database's own text.
                    ASSERT_EQ(faulted.errors.size(), 1);
                    if (drop) {
                        EXPECT_TRUE(faulted.errors[0] == FaultSwitch::defaultMessage(kind)
                            || faulted.errors[0] == QLatin1String("ORA-03114: not connected to ORACLE"))
                            << faulted.errors[0].toStdString();
                    } else {
                        EXPECT_EQ(faulted.errors[0], message);
                    }
                } else {
                    // Printed: only where the design lets the map go on, and silently.
                    ++survived;
                    EXPECT_TRUE(faultMaySurvive(statement));
                    EXPECT_TRUE(faulted.errors.isEmpty());
                    if (statement.contains(QLatin1String("SELECT LOGOTIPO"))) {
                        EXPECT_FALSE(faulted.printed.contains(QLatin1String("image ")));
                    }
                }

                if (drop) {
                    // Until the host reconnects, every attempt reports the lost session.
                    const Outcome lost = print(*w);
                    EXPECT_TRUE(lost.printed.isEmpty());
                    EXPECT_EQ(lost.errors, QStringList { QStringLiteral("ORA-03114: not connected to ORACLE") });
                    reconnect();
                }
                // The logo is asked for once per window, also when that attempt failed.
                const bool logoLost = statement.contains(QLatin1String("SELECT LOGOTIPO"));
                const Outcome next = print(*w);
                EXPECT_TRUE(next.errors.isEmpty()) << next.errors.join(QLatin1Char('|')).toStdString();
                if (logoLost) {
                    EXPECT_FALSE(next.printed.contains(QLatin1String("image ")));
                } else {
                    EXPECT_EQ(next.printed, baseline);
                }
            }
        }
        // Failing single statements: the logo and the anomaly-code rows (3).
        EXPECT_EQ(survived, 4);
    }

    TEST_F(Faults, APreviewWhoseProductionFailsShowsNoPageAndTheNextPreviewIsWhole)
    {
        auto w = openWindow();
        FaultSwitch &faults = FaultSwitch::instance();
        faults.record();
        ASSERT_TRUE(print(*w).errors.isEmpty()); // count the statements of a run
        const QStringList statements = faults.statements();
        ASSERT_FALSE(statements.isEmpty());
        ASSERT_TRUE(statements.last().contains(QLatin1String("CLAUSULA_IN"))) << "the legend query ends the production";

        // The next production reads no logo: its last statement is the legend's.
        const int legend = int(statements.size()) - 1;
        faults.arm(FaultSwitch::Kind::FailStatement, legend, QStringLiteral("ORA-01089: legenda indisponível"));
        int pagesAfterFailure = -1;
        bool documentAfterFailure = true;
        QString status;
        QStringList errors;
        {
            MessageBoxCatcher boxes;
            WhenModal inspect([] { return static_cast<QWidget *>(forms::CF_Preview7.data()); },
                [&](QWidget *window) {
                    auto *preview = static_cast<forms::TCF_Preview7 *>(window);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts().isEmpty(); }, 10000));
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->ppViewer1->isBusy(); }, 10000));
                    pagesAfterFailure = preview->ppViewer1->pageCount();
                    documentAfterFailure = preview->ppViewer1->document() != nullptr;
                    status = preview->L_Status->text();
                    QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
                });
            QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
            ASSERT_TRUE(inspect.ran());
            errors = boxes.texts();
        }
        EXPECT_TRUE(faults.fired());
        faults.reset();
        EXPECT_EQ(errors, QStringList { QStringLiteral("ORA-01089: legenda indisponível") });
        EXPECT_EQ(pagesAfterFailure, 0);
        EXPECT_FALSE(documentAfterFailure);
        EXPECT_EQ(status, QStringLiteral("ORA-01089: legenda indisponível"));
        EXPECT_FALSE(w->botaoClicado());

        int pages = 0;
        WhenModal close([] { return static_cast<QWidget *>(forms::CF_Preview7.data()); },
            [&](QWidget *window) {
                auto *preview = static_cast<forms::TCF_Preview7 *>(window);
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return preview->ppViewer1->pageCount() > 0 && !preview->ppViewer1->isBusy(); }, 10000));
                pages = preview->ppViewer1->pageCount();
                QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
            });
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(close.ran());
        EXPECT_GE(pages, 1);
    }

    TEST_F(Faults, AServerClockThatFailsStopsTheEntryWithTheDatabasesTextAndNoWindow)
    {
        for (const bool modal : { true, false }) {
            SCOPED_TRACE(modal);
            FaultSwitch::instance().arm(FaultSwitch::Kind::FailStatement, 1, QStringLiteral("ORA-01089: sem relógio"));
            try {
                report::Ex_F_RMapaRegistroPHV10(modal);
                ADD_FAILURE() << "the entry went on without the server clock";
            } catch (const platform::db::DbError &error) {
                EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("ORA-01089: sem relógio"));
            }
            EXPECT_EQ(report::windowCount(), 0);
            FaultSwitch::instance().reset();
        }
        // The connection lives on: the clock reads again.
        EXPECT_GT(data::DataHoraServidor(), 0.0);
    }

} // namespace
} // namespace windowtest
