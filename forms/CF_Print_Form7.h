// Base print window: the toolbar commands Visualiza, Imprime and Sair with
// their pop-up menu, the printer dialog, the command guard that keeps a second
// command from starting while one runs, and the preview of a report.
#pragma once

#include "forms/CF_Global_Form7.h"

#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace platform::reporting {
class Report;
}

namespace forms {

class TCF_Print_Form7 : public TCF_Global_Form7
{
    Q_OBJECT

public:
    // A click handler; `Sender` is the control that raised the event.
    using NotifyEvent = std::function<void(QObject *Sender)>;

    explicit TCF_Print_Form7(QWidget *parent = nullptr);
    ~TCF_Print_Form7() override;

    // Toolbar buttons (they take no focus, like speed buttons).
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QWidget *Template_Separator2 = nullptr;
    QToolButton *B_Sair = nullptr;

    QPrintDialog *PrintDialog1 = nullptr; // printer choice and set-up, page ranges allowed
    QPrinter *printer() const { return m_printer.get(); } // the printer PrintDialog1 sets up

    // Not attached to anything: its shortcuts act only once a derived window
    // attaches it (attachPopupMenu).
    QMenu *Print_PopupMenu = nullptr;
    QAction *Visualiza1 = nullptr; // Ctrl+I
    QAction *Imprime1 = nullptr; // Ctrl+P
    QAction *N2 = nullptr; // separator
    QAction *Sair1 = nullptr; // Ctrl+F4

    // Makes Print_PopupMenu the pop-up menu of `control` (right click) and
    // puts its shortcuts to work wherever the control's window has the focus.
    void attachPopupMenu(QWidget *control);

    // What a click of a toolbar button runs, with the button as sender. A
    // derived window binds its commands in its constructor, before the
    // window's creation event captures them; by default B_Visualiza runs
    // B_VisualizaClick, B_Imprime B_ImprimeClick and B_Sair B_SairClick, so
    // overriding those is the other way to supply a command.
    NotifyEvent onClick(const QAbstractButton *button) const;
    void setOnClick(const QAbstractButton *button, NotifyEvent handler);

    // Runs the creation event (FormCreate) unless it has run. A C++
    // constructor cannot run it (the derived window's bindings come after the
    // base constructor), so whoever creates a print window calls this right
    // after construction, as the toolkit ran the event at the end of creating
    // a window. If nobody does, it runs before the window is first shown or
    // before the first click of a toolbar button, whichever comes first; its
    // processing of pending events then happens there.
    void ensureCreated();

    // True exactly while a guarded Visualiza or Imprime command runs.
    bool botaoClicado() const { return BotaoClicado; }

    // Shows `Report` in the modal preview window; returns when the user closes it.
    void Preview(QObject *Sender, platform::reporting::Report &Report);

    // Event handlers, bound by name in the original design: a derived window
    // overrides them to take their place.
    virtual void B_VisualizaClick(QObject *Sender); // does nothing
    virtual void B_ImprimeClick(QObject *Sender); // does nothing
    virtual void B_SairClick(QObject *Sender); // closes the window
    virtual void ToolButton6Click(QObject *Sender); // closes the window; bound to nothing here
    virtual void B_ConfiguraClick(QObject *Sender); // opens PrintDialog1; bound to nothing here
    virtual void Visualiza1Click(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

protected:
    // Installs the command guard around the commands bound to B_Visualiza and B_Imprime.
    virtual void FormCreate(QObject *Sender);

    void setVisible(bool visible) override;

private:
    QToolButton *speedButton(const char *name, int left, const QString &caption, const QString &hint);
    void buttonClicked(QAbstractButton *button);
    void VisualizaClickProtegido(QObject *Sender);
    void ImprimeClickProtegido(QObject *Sender);
    void runGuarded(const NotifyEvent &command, QObject *Sender);

    bool BotaoClicado = false;
    NotifyEvent EventoVisualizaFilho;
    NotifyEvent EventoImprimeFilho;

    std::unique_ptr<QPrinter> m_printer;
    std::map<const QAbstractButton *, NotifyEvent> m_onClick;
    bool m_created = false;
};

} // namespace forms
