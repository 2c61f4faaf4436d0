// Test support of the lookup dialogs: a stand-in host database in a temporary
// folder with a few hand-made rows, the module's data module connected to it,
// and the means to act inside a modal dialog and to catch the error display.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

// Readable texts in the tests' failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}

namespace lookuptest {

// The destinations of the fixture (NEXOR_PEC.DESTINO_ABATE), in priority
// order; rows of another type and one inactive row are planted among them.
//   prio sigla descricao           tipo ativo
//   1    UE    União Européia      P    1
//   2    CHI   China               P    1
//   3    RUS   Rússia              P    0
//   4    EUA   (null)              P    1
//   5    ARA   MERCADO ÁRABE       P    1
//   6    PDO   Pão d'Ouro          P    1
//   7    INT   Interno             I    1    (not of type P)
// Age classes (NEXOR_PEC.IDADE): 1 "Dente de leite", 2 "Dois dentes",
// 3 "Quatro dentes", 4 "Seis dentes", 5 "Oito dentes".
class LookupDatabase
{
public:
    LookupDatabase(); // creates the file and connects data::Global_Library
    ~LookupDatabase(); // releases data::Global_Library
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The destination lookup of the report window, word for word.
QString destinationLookup();
// The age lookup of the report window, word for word (no ATIVO in it).
QString ageLookup();

// Runs `body` inside a modal dialog's own loop once the dialog is the active
// modal window (after its show handling and any message it raised). A
// watchdog rejects the dialog when a test leaves it open, so nothing hangs.
class ModalScript
{
public:
    ModalScript(QDialog &dialog, std::function<void()> body);
    ~ModalScript();
    bool ran() const { return m_ran; }

private:
    QDialog &m_dialog;
    std::function<void()> m_body;
    QTimer m_poll;
    QTimer m_watchdog;
    bool m_ran = false;
};

// While alive, closes every message box as soon as it shows and keeps its
// text and icon, and whether the wait cursor was still set at that moment.
class MessageBoxCatcher
{
public:
    MessageBoxCatcher();
    QStringList texts();
    QList<QMessageBox::Icon> icons();
    bool waitCursorSeen() const { return m_waitCursorSeen; }

private:
    void sweep();
    QTimer m_timer;
    QStringList m_texts;
    QList<QMessageBox::Icon> m_icons;
    bool m_waitCursorSeen = false;
};

// True when no override cursor (the wait cursor) is left on the screen.
bool cursorIsNormal();

// Lets queued work run (posted events, zero timers).
void settle();

} // namespace lookuptest
