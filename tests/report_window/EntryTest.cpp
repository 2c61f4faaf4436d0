// The report's entry: the three-hour clock check before a modal window (both
// ends of the interval included), the lifetimes of modal and modeless
// windows, and a server clock that cannot be read.
#include "WindowFixture.h"

#include "data/DatabaseRoutines.h"
#include "data/GlobalLibrary.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/hostdb/StandInDialect.h"
#include "report/ReportEntry.h"
#include "report/TF_RMapaRegistroPHV10.h"

#include <QDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace windowtest {
namespace {

    // Fixed server time shared by every test here; each local clock is given as an offset from it.
    const QDateTime kServer(QDate(2024, 3, 5), QTime(12, 0, 0));

    class ReportEntry : public WindowTestBase
    {
    protected:
        // The dialect's clock only reaches a session attached after it is set, so the connection
        // is closed and reopened; the last assert checks DataHoraServidor now returns kServer in
        // days.
        void SetUp() override
        {
            WindowTestBase::SetUp();
            // The server's SYSDATE, pinned for the sessions attached from now on.
            auto *dialect = dynamic_cast<platform::hostdb::StandInDialect *>(library->DBXConnection.dialect());
            ASSERT_NE(dialect, nullptr);
            dialect->setClock([] { return kServer; });
            library->DBXConnection.close();
            library->DBXConnection.open();
            ASSERT_EQ(data::DataHoraServidor(), platform::db::toDays(kServer));
        }
        void TearDown() override
        {
            // Deletes any modeless windows a test left open and resets the local clock, so the
            // next test starts without them.
            report::releaseWindows();
            report::setLocalClock({});
            WindowTestBase::TearDown();
        }
        // Returns null while no window exists; WhenModal polls it to find the modal window once it
        // appears.
        static QWidget *reportWindow() { return report::F_RMapaRegistroPHV10.data(); }
    };

    TEST_F(ReportEntry, ModalWindowShowsOnlyWithinThreeHoursBothEndsIncluded)
    {
        struct Case
        {
            qint64 localMinusServer; // seconds
            bool shown;
        };
        // The limit is three hours either way, and both ends are included: ±10800 s is accepted,
        // while 10801 s ahead or behind is refused.
        const Case cases[] = {
            { 0, true },
            { 3 * 3600, true }, // exactly three hours ahead
            { -3 * 3600, true }, // exactly three hours behind
            { 3 * 3600 + 1, false }, // one second more
            { -3 * 3600 - 1, false },
            { 2 * 86400, false },
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.localMinusServer);
            // The lambda captures c by value, so each clock keeps its own case's offset after the
            // loop moves on.
            report::setLocalClock([c] { return kServer.addSecs(c.localMinusServer); });
            MessageBoxCatcher boxes;
            bool shown = false;
            // A case expected to show waits up to 30000 ms for the window; a refused case gives up
            // after 300 ms, so it does not stall the loop.
            WhenModal close(
                reportWindow,
                [&](QWidget *) {
                    shown = true;
                    // Closing the modal window is what lets the blocking entry call below return.
                    QTest::mouseClick(report::F_RMapaRegistroPHV10->B_Sair, Qt::LeftButton);
                },
                c.shown ? 30000 : 300);
            // With true, the call blocks until the window closes, or returns right after the
            // refusal message.
            report::Ex_F_RMapaRegistroPHV10(true);
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(boxes.texts(),
                c.shown
                    ? QStringList()
                    : QStringList { QStringLiteral("Data/hora do servidor é muito diferente do computador local.") });
            // Shown or refused, no window of the call remains.
            EXPECT_EQ(report::windowCount(), 0);
            EXPECT_TRUE(report::F_RMapaRegistroPHV10.isNull());
        }
    }

    TEST_F(ReportEntry, ModelessWindowsOpenWhateverTheClocksAndLiveUntilReleased)
    {
        // Three days ahead would be refused for a modal window; a modeless window opens anyway.
        report::setLocalClock([] { return kServer.addDays(3); });
        report::Ex_F_RMapaRegistroPHV10(false);
        // A QPointer turns null when its window is deleted, which is how the test sees when
        // releaseWindows destroys the windows.
        QPointer<report::TF_RMapaRegistroPHV10> first = report::F_RMapaRegistroPHV10;
        report::Ex_F_RMapaRegistroPHV10(false);
        QPointer<report::TF_RMapaRegistroPHV10> second = report::F_RMapaRegistroPHV10;
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(second.isNull());
        // Each modeless call makes a new window instead of reusing the earlier one.
        EXPECT_NE(first.data(), second.data());
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(second->isVisible());
        EXPECT_EQ(report::windowCount(), 2);
        EXPECT_TRUE(report::hasVisibleWindows());

        // Closing hides a modeless window; it stays until the module unloads.
        QTest::mouseClick(first->B_Sair, Qt::LeftButton);
        EXPECT_FALSE(first.isNull());
        EXPECT_TRUE(report::hasVisibleWindows());
        QTest::mouseClick(second->B_Sair, Qt::LeftButton);
        EXPECT_FALSE(report::hasVisibleWindows());
        // Both windows are hidden, but neither is destroyed until releaseWindows runs.
        EXPECT_EQ(report::windowCount(), 2);

        report::releaseWindows();
        EXPECT_EQ(report::windowCount(), 0);
        EXPECT_TRUE(first.isNull());
        EXPECT_TRUE(second.isNull());
    }

    TEST_F(ReportEntry, AServerClockThatCannotBeReadFailsTheCallBeforeAnyWindowShows)
    {
        library->DBXConnection.close();
        // The connection is pointed at a file that does not exist, so the server clock read at
        // entry throws.
        library->DBXConnection.setDatabase(QDir(plant->folder()).filePath(QStringLiteral("missing.db")));
        for (const bool modal : { true, false }) {
            SCOPED_TRACE(modal);
            bool shown = false;
            WhenModal unexpected(
                reportWindow,
                [&](QWidget *w) {
                    shown = true;
                    w->close();
                },
                300);
            EXPECT_THROW(report::Ex_F_RMapaRegistroPHV10(modal), platform::db::DbError);
            // Gives a late window time to appear, so WhenModal would catch it if one did.
            QTest::qWait(50);
            EXPECT_FALSE(shown);
            EXPECT_EQ(report::windowCount(), 0);
            EXPECT_FALSE(report::hasVisibleWindows());
        }
    }

    TEST(ClockCheck, ToleranceIsAnEighthOfADayToTheMillisecond)
    {
        using report::TF_RMapaRegistroPHV10;
        // The tolerance is an eighth of a day: 0.125 × 86,400,000 = 10,800,000 ms. That exact
        // value agrees, and one millisecond more does not.
        const double server = platform::db::toDays(kServer);
        const struct
        {
            qint64 ms;
            bool agree;
        } cases[] = { { 0, true }, { 10800000, true }, { -10800000, true }, { 10800001, false }, { -10800001, false },
            { 10799999, true } };
        for (const auto &c : cases) {
            const double local = platform::db::toDays(kServer.addMSecs(c.ms));
            EXPECT_EQ(TF_RMapaRegistroPHV10::clocksAgree(server, local), c.agree) << c.ms;
        }
        // A NaN local time never agrees with the server time.
        EXPECT_FALSE(TF_RMapaRegistroPHV10::clocksAgree(server, std::nan("")));
    }

} // namespace
} // namespace windowtest
