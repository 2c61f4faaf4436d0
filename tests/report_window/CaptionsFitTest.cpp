// Every caption of every window of the module fits its control in the fonts
// installed here: the report window, the base and print windows, the preview
// and both lookup dialogs, each shown as the user sees it.
#include "WindowFixture.h"

#include "forms/CF_Global_Form7.h"
#include "forms/CF_Print_Form7.h"
#include "forms/lookup/TF_PesquisaGlobal7.h"
#include "forms/preview/TCF_Preview7.h"
#include "platform/reporting/Report.h"
#include "platform/widgets/WindowFont.h"
#include "report/NullableDateEdit.h"
#include "report/TF_RMapaRegistroPHV10.h"
#include "report/WindowControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace windowtest {
namespace {

    // The caption as drawn: '&' marks the underlined letter, "&&" is one '&'.
    QString drawnText(QString text)
    {
        text.replace(QLatin1String("&&"), QLatin1String("\x01"));
        text.remove(QLatin1Char('&'));
        return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }

    // Room left for the text of a check box or radio button beside its mark.
    int textRoom(const QAbstractButton *button)
    {
        const QStyle *style = button->style();
        if (qobject_cast<const QRadioButton *>(button))
            return button->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button)
                - style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        if (qobject_cast<const QCheckBox *>(button))
            return button->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                - style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        return button->width();
    }

    // "window/control: text needs N px, has M" for every caption wider than its control.
    QStringList captionsCut(QWidget *window)
    {
        QStringList cut;
        const auto check = [&](const QWidget *w, const QString &text, int room) {
            const int needed = w->fontMetrics().horizontalAdvance(drawnText(text));
            if (!text.isEmpty() && needed > room)
                cut << QStringLiteral("%1/%2 \"%3\": %4 px in %5")
                           .arg(window->objectName(), w->objectName(), text)
                           .arg(needed)
                           .arg(room);
        };
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisibleTo(window) && !label->text().isEmpty() && label->wordWrap() == false)
                check(label, label->text(), label->contentsRect().width());
        }
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(window))
                continue;
            const auto *tool = qobject_cast<const QToolButton *>(button);
            // Picture-only buttons carry no caption on screen.
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            check(button, button->text(), textRoom(button));
        }
        // A drop-down list shows its longest item whole ("Largura da Página").
        for (const QComboBox *combo : window->findChildren<QComboBox *>()) {
            if (!combo->isVisibleTo(window))
                continue;
            for (int i = 0; i < combo->count(); ++i)
                check(combo, combo->itemText(i),
                    combo->width() - combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo) - 8);
        }
        for (const QGroupBox *group : window->findChildren<QGroupBox *>()) {
            if (group->isVisibleTo(window))
                check(group, group->title(), group->width() - 16);
        }
        return cut;
    }

    class CaptionsFit : public WindowTestBase
    {
    };

    TEST_F(CaptionsFit, TheWindowFontIsTheDeliberateSubstitute)
    {
        const QFont font = platform::widgets::windowFont(8);
        EXPECT_EQ(QFontInfo(font).family(), QLatin1String(platform::widgets::WindowFontSubstitute))
            << "fontconfig's own fallback for the name is wider";
    }

    TEST_F(CaptionsFit, NoCaptionOfTheReportWindowIsCut)
    {
        std::unique_ptr<report::TF_RMapaRegistroPHV10> window = openReportWindow();
        EXPECT_EQ(captionsCut(window.get()), QStringList());
        // Texts the filters put in the echo labels later still fit.
        window->edtLote->setPlainText(QStringLiteral(" "));
        window->DBLookupComboBoxLinha->setFocus();
        window->edtLote->setFocus();
        window->cxDateEditDataAbate->setFocus();
        EXPECT_EQ(captionsCut(window.get()), QStringList());
    }

    TEST_F(CaptionsFit, NoCaptionOfTheBaseWindowsIsCut)
    {
        forms::TCF_Global_Form7 base;
        forms::TCF_Print_Form7 print;
        for (QWidget *w : { static_cast<QWidget *>(&base), static_cast<QWidget *>(&print) }) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_EQ(captionsCut(w), QStringList());
            w->hide();
        }
    }

    TEST_F(CaptionsFit, NoCaptionOfThePreviewIsCut)
    {
        platform::reporting::Report empty;
        forms::TCF_Preview7 preview;
        preview.attachReport(empty);
        MessageBoxCatcher boxes; // an empty report may have nothing to produce
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        EXPECT_EQ(captionsCut(&preview), QStringList());
        preview.hide();
    }

    TEST_F(CaptionsFit, NoCaptionOfTheLookupDialogsIsCut)
    {
        // The multi-choice dialog as the destination filter opens it (with
        // its situation panel and selection buttons).
        std::unique_ptr<report::TF_RMapaRegistroPHV10> window = openReportWindow();
        QStringList cut { QStringLiteral("not shown") };
        WhenModal multi([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *w) {
                cut = captionsCut(w);
                QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
            });
        QTest::mouseClick(window->b_pesquisaDestino, Qt::LeftButton);
        ASSERT_TRUE(multi.ran());
        EXPECT_EQ(cut, QStringList());

        forms::TF_PesquisaGlobal7 single;
        QStringList singleCut { QStringLiteral("not shown") };
        WhenModal choose([&single] { return static_cast<QWidget *>(&single); },
            [&](QWidget *w) {
                singleCut = captionsCut(w);
                QTest::mouseClick(single.B_Cancela, Qt::LeftButton);
            });
        // Two rows, so that the search on show does not accept one by itself.
        single.Open(QStringLiteral("SELECT 1 \"Código\", 'Um' \"Descrição\" FROM DUAL UNION ALL "
                                   "SELECT 2, 'Dois' FROM DUAL"),
            1, 2, 3, forms::pgWordSearch, QString());
        ASSERT_TRUE(choose.ran());
        EXPECT_EQ(singleCut, QStringList());
    }

} // namespace
} // namespace windowtest
