// The lookup dialogs' in-memory copy of a statement's rows (their client data
// set) and the grid columns bound to its fields. Ticks are edited in this copy
// only: nothing here ever writes to the database.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace forms {

// Text of a field value as the grid shows it and the multi-choice dialog
// returns it: texts unchanged, whole numbers as plain digits, other numbers
// with the locale's decimal separator, dates in the module's short date format
// (with the time when it is not midnight). Null reads "".
QString lookupValueText(const QVariant &value);

// The same for a value that is to be returned: a null value has no text and
// throws std::runtime_error (the variant-conversion error).
QString lookupResultText(const QVariant &value);

// A tick value reads "1" when ticked.
bool isTickedValue(const QVariant &value);

class LookupDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The cell's own value (number, text, date), for sorting in the view.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit LookupDataModel(QObject *parent = nullptr);

    // ---- the data set --------------------------------------------------
    // Runs `sql` on the module's connection and copies every row. On failure
    // the data set stays closed (no rows) and the database's error goes on.
    void open(const QString &sql);
    void close();
    bool isOpen() const { return m_open; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int fieldCount() const { return int(m_fieldNames.size()); }
    const QStringList &fieldNames() const { return m_fieldNames; }
    // Field names compare without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Throws std::out_of_range for a row or field the data set does not hold.
    const QVariant &value(int row, int field) const;
    void setValue(int row, int field, const QVariant &value);

    // ---- grid columns --------------------------------------------------
    // 0: one grid column per field, made each time the data opens. Otherwise
    // a fixed number of columns, each bound to a field by name or position;
    // bindings stay until they are replaced.
    void setFixedColumnCount(int count);
    int fixedColumnCount() const { return m_fixedColumns; }
    void bindByName(int gridColumn, const QString &fieldName);
    void bindByPosition(int gridColumn, int field);
    // The field shown in a grid column; -1 when unbound or not in the data.
    int boundField(int gridColumn) const;
    // A caption of the header instead of the bound field's name.
    void setHeaderCaption(int gridColumn, const QString &caption);
    // The grid column drawn as a tick box; -1 for none.
    void setTickColumn(int gridColumn);
    int tickColumn() const { return m_tickColumn; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Binding
    {
        int field = -1; // wins when >= 0
        QString fieldName;
    };
    void bindingsChanged();

    bool m_open = false;
    QStringList m_fieldNames;
    std::vector<std::vector<QVariant>> m_rows;

    int m_fixedColumns = 0;
    std::vector<Binding> m_bindings;
    std::vector<std::optional<QString>> m_captions;
    int m_tickColumn = -1;
};

} // namespace forms
