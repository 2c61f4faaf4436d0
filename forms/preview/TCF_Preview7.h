// The modal preview window of a report: the report viewer with a toolbar
// (Sair, Imprime), the "Paginação" group with the page-number box, the "Zoom"
// group, a status line, a pop-up menu with its shortcut keys and the
// navigation keys of the page-number box.
//
// Beyond those, a "Localizar" button (Ctrl+F) opens a search box that finds a
// text in every produced page, and an "Exportar" button writes the pages to
// PDF or PNG files, or the report's rows to CSV or a spreadsheet (.xlsx).
//
// The report is produced the first time the page-number box takes the focus
// after the window is shown; as it is the first control that can take the
// focus, that happens as soon as the window is on screen.
#pragma once

#include "platform/reporting/DocumentSearch.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace platform::reporting {
class Document;
class Report;
class ReportViewer;
}
namespace platform::widgets {
class ChoiceBox;
class TNumEdit;
}

namespace forms {

class TCF_Preview7 : public QDialog
{
    Q_OBJECT
public:
    // What an export writes and where; the dialog runner fills `path` (and
    // `dpi` for images), starting from the suggested name.
    struct ExportRequest
    {
        enum class Kind { Pdf, PdfA, Png, Csv, Xlsx }; // PdfA: PDF/A-1b, for archives
        Kind kind = Kind::Pdf;
        QString path;
        int dpi = 150;
    };
    // Asks the user for the file; false when cancelled.
    using ExportDialogRunner = std::function<bool(ExportRequest &request, QWidget *parent)>;

    explicit TCF_Preview7(QWidget *parent = nullptr);
    ~TCF_Preview7() override;

    // Attaches `Report` to the viewer and shows the window modally, maximized;
    // returns when the user closes it. The report belongs to the caller, who
    // sets its output device before ("Screen").
    void Execute(platform::reporting::Report &Report);

    // The first half of Execute, without the modal loop: for embedding the
    // window in another loop (and for tests, which show it themselves).
    void attachReport(platform::reporting::Report &Report);

    platform::reporting::ReportViewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr; // status strip
    QLabel *L_Status = nullptr;
    QFrame *ToolBar1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    QFrame *ToolButton7 = nullptr; // divider
    QToolButton *B_Sair = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel2 = nullptr; // "Paginação"
    QToolButton *SpeedButton3 = nullptr; // first page
    QToolButton *SpeedButton4 = nullptr; // previous page
    QToolButton *SpeedButton5 = nullptr; // next page
    QToolButton *SpeedButton6 = nullptr; // last page
    platform::widgets::TNumEdit *NumEdit1 = nullptr; // page number
    QLabel *Label2 = nullptr;
    QFrame *Panel3 = nullptr; // "Zoom"
    QLabel *Label3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr; // Ctrl+P
    QAction *N1 = nullptr;
    QAction *Irparapgina1 = nullptr; // Ctrl+G
    QAction *Zoom1 = nullptr; // Ctrl+Z
    QAction *N3 = nullptr;
    QAction *Sair1 = nullptr; // Esc
    platform::widgets::ChoiceBox *AdrockComboBox1 = nullptr; // also shows a zoom none of its items names
    bool Executed = false; // produced for the current showing of the window

    QToolButton *B_Localiza = nullptr; // opens the search box
    QToolButton *B_Exporta = nullptr; // its menu holds the exports
    QLineEdit *E_Localiza = nullptr; // search box, hidden until asked for
    QMenu *M_Exporta = nullptr;
    QAction *Localiza1 = nullptr; // Ctrl+F
    QAction *ExportaPdf1 = nullptr;
    QAction *ExportaPdfA1 = nullptr; // "PDF/A (arquivo)"
    QAction *ExportaPng1 = nullptr;
    QAction *ExportaCsv1 = nullptr; // only for reports that provide rows
    QAction *ExportaXlsx1 = nullptr; // only for reports that provide a workbook

    // Commands and controls of the report on display, for the report's own
    // code (the preview knows nothing of what they do). A command goes on the
    // toolbar as a button after the exports, and into the pop-up menu; a
    // control goes on the toolbar after the last command or control; the
    // search box moves along to their right. The action and the control
    // become the window's children; returns the toolbar's button.
    QToolButton *addToolAction(QAction *action);
    void addToolWidget(QWidget *widget);

    // Replaces the file dialogs of the exports (automated runs, tests).
    void setExportDialogRunner(ExportDialogRunner runner) { m_exportDialog = std::move(runner); }
    // How long an export runs before its progress dialog shows (ms).
    void setExportProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }
    // The report's file name with the format's suffix, in the session's
    // last folder, else the documents folder, else home (the first that exists).
    static QString defaultExportPath(const platform::reporting::Report &report, ExportRequest::Kind kind);

    // A search is active while the box is shown with a text in it; only then
    // does F3 outside the box go to the next match.
    bool searchActive() const;
    int matchCount() const { return int(m_matches.size()); }
    int currentMatch() const { return m_match; } // 0-based; -1 for none

    // Event handlers, by the event that calls them. Each catches once and
    // routes failures to the error display.
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(QKeyEvent *Key);
    void ppViewer1PageChange(int page);
    void ppViewer1StatusChange(const QString &text);
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void AdrockComboBox1Change(int index);
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();
    void Localiza1Click();
    void E_LocalizaChange(const QString &text);
    void FindNext();
    void FindPrevious();
    void ExportaPdf1Click();
    void ExportaPdfA1Click();
    void ExportaPng1Click();
    void ExportaCsv1Click();
    void ExportaXlsx1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildToolBar();
    void buildMenu();
    void goToTypedPage(); // throws when the box holds no 32-bit page number
    void showTop(); // of the page on display
    void closeSearchBox(); // the keys go back to the page box
    void buildFindAndExport();
    void runSearch(bool fromCurrentPage); // throws on production errors
    void stepMatch(int direction);
    void showMatch(int index);
    void exportPages(ExportRequest::Kind kind);

    // A place in the report: the page on display and its scroll positions.
    struct Place
    {
        int page = 0;
        int top = 0;
        int left = 0;
        bool operator==(const Place &other) const
        {
            return page == other.page && top == other.top && left == other.left;
        }
    };
    Place place() const;
    void goBackTo(const Place &where);
    void searchNotFound();

    ExportDialogRunner m_exportDialog;
    // Where the search started: the place the user left the view at before
    // the typed text moved it. A text not found goes back there, not to the
    // page of a shorter text's last hit.
    Place m_searchStart;
    std::optional<Place> m_searchLeft; // where the search last put the view
    int m_progressDelayMs = 500;
    int m_toolEnd = 0; // x of the toolbar's free room, px
    QAction *m_reportActions = nullptr; // separator before the report's own commands in the pop-up menu
    std::vector<platform::reporting::TextMatch> m_matches;
    int m_match = -1;
    std::weak_ptr<const platform::reporting::Document> m_searched; // the page cache m_matches belong to
    int m_searchedPages = 0;
};

// The preview window while it exists (set when one is created).
extern QPointer<TCF_Preview7> CF_Preview7;

// Creates the preview window, runs Execute and releases the window once
// pending events are handled, also when Execute ends by an exception. Fits
// the print window's preview runner.
void runPreview(platform::reporting::Report &report);

} // namespace forms
