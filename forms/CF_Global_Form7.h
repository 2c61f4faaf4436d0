// Base window of the module's windows: the white toolbar strip across the top,
// Enter-key navigation between controls, and the marking of how a data set's
// fields take part in generated update statements.
#pragma once

#include <QChar>
#include <QDialog>
#include <QStringList>
#include <memory>

class QFrame;
class QTableView;

namespace platform::db {
class Query;
}

namespace forms {

class TCF_Global_Form7 : public QDialog
{
    Q_OBJECT

public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    // Gives each named field, in list order, exactly `Flags` (bits of
    // platform::db::ProviderFlag) and makes it optional. A name the data set
    // lacks throws the data set's field-not-found error; the names before it
    // are already changed, those after it are not.
    void SetFlagField(platform::db::Query &DataSet, const QStringList &Field, unsigned Flags);
    // Fields named in `Keys` (exact, case-sensitive) get InUpdate, InWhere and
    // InKey; every other field loses InWhere and keeps its other flags. An
    // empty list changes nothing.
    void SetFlagKey(platform::db::Query &DataSet, const QStringList &Keys);

    // The client area; the border is fixed, so this is also the window's size.
    void setClientSize(int width, int height);

    // The toolbar strip (children of the window, named as their objectName).
    QWidget *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr; // the separator line under the toolbar
    QWidget *Panel_TopToolBar = nullptr; // margin above the buttons
    QWidget *ToolBar1 = nullptr; // holds the buttons of derived windows, placed by their left
    QWidget *Template_Separator1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;

protected:
    // The window's key-press event: sees every character typed in the window
    // before the focused control does. `Key` is the character, in and out:
    // set it to 0 to consume the key, or to another character to replace it.
    // Enter (13) moves to the next control, or steps a data grid's column.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);

    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void setVisible(bool visible) override;

private:
    friend class GlobalFormKeyPreview;
    bool previewKey(QObject *watched, QEvent *event);
    QTableView *activeGrid() const;
    void layoutToolBarStrip();

    std::unique_ptr<QObject> m_keyPreview; // the application-wide filter; goes before the children
    bool m_positioned = false;
    bool m_replayingKey = false;
};

} // namespace forms
