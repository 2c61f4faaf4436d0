// The four filter buttons: the memo written under the dialog key, a lookup
// statement that leaves those values out, the values ticked in the dialog
// (real clicks) appended to the memo; and the statements' exact text.
#include "WindowFixture.h"

#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "report/NullableDateEdit.h"
#include "report/ReportSql.h"
#include "report/TF_RMapaRegistroPHV10.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace windowtest {
namespace {

    using report::TF_RMapaRegistroPHV10;
    using Filter = TF_RMapaRegistroPHV10::Filter;

    // Fixture giving each test a new report window, shown and active, whose local clock always
    // answers kDay at 09:00, so the day spliced into the lookup statements is the same on every
    // run.
    class FilterButtons : public WindowTestBase
    {
    protected:
        void SetUp() override
        {
            WindowTestBase::SetUp();
            window = std::make_unique<TF_RMapaRegistroPHV10>();
            window->ensureCreated();
            window->setLocalClock([] { return QDateTime(kDay, QTime(9, 0)); });
            window->show();
            window->activateWindow();
            // Clicks and focus checks need an active window, so the test stops here if the window
            // never becomes one.
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        void TearDown() override
        {
            // The window is destroyed before the base teardown, while whatever the base set up is
            // still in place.
            window.reset();
            WindowTestBase::TearDown();
        }
        std::unique_ptr<TF_RMapaRegistroPHV10> window;
    };

    TEST_F(FilterButtons, EachOffersWhatTheMemoLacksAndAppendsTheTickedValues)
    {
        // One row per filter button; widgets are named by object name so a single loop drives all
        // four buttons through findChild.
        struct Case
        {
            Filter filter;
            const char *memoName, *buttonName, *captionName;
            const char *memo; // before the click
            int dialogKey;
            QStringList written; // under the dialog key
            QStringList offered; // the dialog's rows, second column
            QList<int> ticked; // grid rows ticked before OK
            const char *memoAfter;
        };
        // Worked case for the chamber memo: " 101\n\n" reaches key 1 only as "101", with blanks
        // and empty lines left out; the dialog then offers 102 and 103, both are ticked, and they
        // are appended after the memo's text as it stood, blank line kept, giving "
        // 101\n\n102\n103".
        const Case cases[] = {
            // Type P only, by priority; DSC is of another type.
            { Filter::Destino, "edtDestinos", "b_pesquisaDestino", "lblDestinos", "UE\nHIL", 3, { "UE", "HIL" },
                { "CHI", "RUS", "MI" }, { 0, 2 }, "UE\nHIL\nCHI\nMI" },
            // Company 1's lots of the day: lot 7 is company 2's, lot 9 of the next day.
            { Filter::Lote, "edtLote", "btnLote", "txtLote", "1", 4, { "1" }, { "2", "3" }, { 1 }, "1\n3" },
            // Company 1's chambers opened on the day: 105 opens the next day, 201 is company 2's.
            { Filter::Camara, "edtCamara", "btnCamara", "txtCamara", " 101\n\n", 1, { "101" }, { "102", "103" },
                { 0, 1 }, " 101\n\n102\n103" },
            { Filter::Idade, "edtIdade", "btnIdade", "txtIdade", "1", 6, { "1" }, { "2", "3" }, { 0 }, "1\n2" },
        };
        for (const Case &c : cases) {
            // SCOPED_TRACE tags every failure with the memo's name, since the four buttons share
            // the same assertions.
            SCOPED_TRACE(c.memoName);
            auto *memo = window->findChild<QPlainTextEdit *>(QLatin1String(c.memoName));
            auto *button = window->findChild<QToolButton *>(QLatin1String(c.buttonName));
            auto *caption = window->findChild<QLabel *>(QLatin1String(c.captionName));
            ASSERT_TRUE(memo && button && caption);
            // The memo is filled before the click: what the handler finds under the dialog key
            // while the dialog is open comes from this text.
            memo->setPlainText(QString::fromUtf8(c.memo));

            QStringList offered;
            QString statement;
            QStringList writtenWhileOpen;
            // The handler is armed before the click, since the dialog opens while the click is
            // still being handled; it records the offered rows and what the key holds at that
            // moment, ticks the case's rows and presses OK.
            WhenModal choose([this] { return static_cast<QWidget *>(dialog.get()); },
                [&](QWidget *) {
                    offered = dialogValues(*dialog);
                    writtenWhileOpen = clausulaIn(c.dialogKey);
                    for (const int row : c.ticked)
                        tickRow(*dialog, row);
                    QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
                });
            // The statement is built from the memo's pre-click text; the loop's last check
            // requires the dialog to have run this exact text, for the lot button the one that
            // excludes key 4, the case's dialog key.
            statement = window->lookupStatement(c.filter);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(choose.ran());
            EXPECT_EQ(writtenWhileOpen, c.written);
            EXPECT_EQ(offered, c.offered);
            EXPECT_EQ(memo->toPlainText(), QString::fromUtf8(c.memoAfter));
            EXPECT_EQ(window->focusWidget(), memo); // the memo has the focus and its caption follows it
            EXPECT_EQ(caption->text(), QString());
            EXPECT_TRUE(dialog->sqlText().contains(statement));
        }
    }

    TEST_F(FilterButtons, OkWithNothingTickedAppendsNothingButStillLeavesTheMemo)
    {
        QStringList offered;
        WhenModal ok([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *) {
                offered = dialogValues(*dialog);
                QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
            });
        QTest::mouseClick(window->btnLote, Qt::LeftButton);
        ASSERT_TRUE(ok.ran());
        EXPECT_EQ(offered, (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
        EXPECT_EQ(window->edtLote->toPlainText(), QString());
        EXPECT_EQ(window->txtLote->text(), QStringLiteral("<Todos>"));
    }

    TEST_F(FilterButtons, AnInvalidLineStopsTheButtonBeforeTheDialog)
    {
        window->edtIdade->setPlainText(QStringLiteral("1\n2x\n3"));
        MessageBoxCatcher boxes;
        // Should the dialog open anyway, the handler cancels it so the test cannot stay stuck
        // inside it, and ran() then reports that it opened.
        WhenModal unexpected([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *) { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); }, 300);
        QTest::mouseClick(window->btnIdade, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList { QStringLiteral("'2x' não é um valor inteiro válido") });
        // Gives a dialog that would open late the time to appear before ran() is checked.
        QTest::qWait(100);
        EXPECT_FALSE(unexpected.ran());
        // Lines are checked in order: "1" is written under key 6, "2x" stops the button with the
        // message, and "3" is not written.
        EXPECT_EQ(clausulaIn(6), QStringList { QStringLiteral("1") }); // the lines before the bad one
    }

    TEST_F(FilterButtons, LookupStatementsAreBuiltExactlyFromTheirPieces)
    {
        const QString destino = report::sqlText(QStringLiteral("lookup_destino.sql"));
        // The statement file is checked on its own first, so an empty or wrong file cannot make
        // the next equality pass.
        EXPECT_TRUE(destino.startsWith(QStringLiteral("select 0 SEL       ,d.sigla \"Destino\"")));
        EXPECT_EQ(window->lookupStatement(Filter::Destino), destino);
        EXPECT_EQ(window->lookupStatement(Filter::Idade), report::sqlText(QStringLiteral("lookup_idade.sql")));

        // Expected lot statement: company 1 and the day as 05/03/2024 are spliced between fixed
        // pieces, and lots already under key 4 are left out.
        const QString lote = QStringLiteral(
            "select 0 SEL       ,l.sequencia \"Sequência\"      ,'( '||l.sequencia||' )'||"
            "nexor_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)||' - '||"
            "nexor_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\"    "
            "from nexor_pec.lote_abate l       ,nexor_pec.ordem_compra_gado o  "
            "where l.id_ordem_compra_gado = o.id_ordem_compra_gado    and o.codigo_empresa = "
            "1"
            "   and l.data =  "
            "'05/03/2024'"
            "   and not exists (select 1 from nexor.clausula_in c where c.chave = 4 and c.numero = l.sequencia) "
            " order by l.sequencia ");
        EXPECT_EQ(window->lookupStatement(Filter::Lote), lote);

        // Expected chamber statement: chambers under key 1 are left out, company 1 must own a
        // storage address in the chamber, and the chamber must have an opening record on the day.
        const QString camara = QStringLiteral(
            "SELECT 0 SEL,        C.CODIGO_CAMARA \"Código\",        C.DESCRICAO \"Descrição\" ,        C.ATIVO       "
            "              FROM NEXOR_MAT.CAMARA C  WHERE  C.TIPO_CAMARA = 'C'   AND C.CODIGO_CAMARA NOT IN (SELECT "
            "NUMERO FROM NEXOR.CLAUSULA_IN C WHERE C.CHAVE = 1)    AND EXISTS (SELECT 1                   FROM "
            "NEXOR_MAT.ENDERECO_ALMOXARIFADO E                      ,NEXOR_MAT.ALMOXARIFADO A                 WHERE "
            "E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO                   AND A.CODIGO_EMPRESA = "
            "1"
            "                  AND E.ID_CAMARA = C.ID_CAMARA) "
            "   AND EXISTS (SELECT 1  "
            "                FROM NEXOR_PEC.HISTORICO_ABERTURA_CAMARA H "
            "               WHERE H.ID_CAMARA   =  C.ID_CAMARA  "
            "                 AND H.DATA_ABATE  =  "
            "'05/03/2024'"
            ")"
            " ORDER BY C.CODIGO_CAMARA ASC   ");
        EXPECT_EQ(window->lookupStatement(Filter::Camara), camara);

        // An empty date edit: the lot statement gets empty quotes, the chamber
        // statement day 0.
        window->cxDateEditDataAbate->clear();
        // With the date edit cleared the lot statement compares with empty quotes, while the
        // chamber statement gets 30/12/1899, the date for day 0.
        EXPECT_TRUE(window->lookupStatement(Filter::Lote).contains(QStringLiteral("   and l.data =  ''   and not")));
        EXPECT_TRUE(window->lookupStatement(Filter::Camara).contains(QStringLiteral("H.DATA_ABATE  =  '30/12/1899')")));
    }

} // namespace
} // namespace windowtest
