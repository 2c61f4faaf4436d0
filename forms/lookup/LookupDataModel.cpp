// In-memory rows of a lookup statement and their grid columns.
#include "forms/lookup/LookupDataModel.h"

#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "platform/compat/QtCompat.h"
#include "platform/db/DataType.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <stdexcept>

namespace forms {

namespace {

    // The 1e15 bound keeps the whole value exactly representable and well inside the qlonglong
    // range before the cast; for example 3.0 gives "3", while 2.5 falls through to the locale
    // branch.
    QString doubleText(double value)
    {
        // Whole values read as plain digits; 15 significant digits otherwise,
        // as the platform's float-to-text conversion gives them.
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
            return QString::number(qlonglong(value));
        // A default-constructed QLocale uses the application's default locale, so the decimal
        // separator follows it; group separators are turned off so 1234567.5 never gains thousands
        // marks.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'g', 15);
    }

    QString dateTimeText(const QDateTime &value)
    {
        // The date part always goes through the module's FormatSettings, the same route plain
        // QDate values take in lookupValueText.
        QString text = data::FormatSettings().dateToStr(value.date());
        // Only a non-midnight time is appended, so 14:05 on a date reads as the date text plus "
        // 14:05:00", and a midnight value reads as the date alone.
        if (value.time() != QTime(0, 0))
            text += QLatin1Char(' ') + value.time().toString(QStringLiteral("hh:mm:ss"));
        return text;
    }

} // namespace

QString lookupValueText(const QVariant &value)
{
    // Null values are checked before the type switch, so a null of any type reads as an empty
    // text.
    if (platform::compat::holdsNoValue(value))
        return {};
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return data::FormatSettings().dateToStr(value.toDate());
    default:
        break;
    }
    // Types not matched above that holdsNumber accepts are written through toLongLong as plain
    // digits.
    if (platform::db::holdsNumber(value))
        return QString::number(value.toLongLong());
    // Anything else uses QVariant's own text conversion.
    return value.toString();
}

QString lookupResultText(const QVariant &value)
{
    // Null throws here instead of giving "", so a caller can tell a missing value from an empty
    // text.
    if (platform::compat::holdsNoValue(value))
        throw std::runtime_error("Não foi possível converter um valor nulo (Null) em texto (String).");
    return lookupValueText(value);
}

bool isTickedValue(const QVariant &value)
{
    // Comparing the text means integer 1, the string "1" and the double 1.0, which doubleText
    // writes as "1", all count as ticked.
    return lookupValueText(value) == QLatin1String("1");
}

LookupDataModel::LookupDataModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void LookupDataModel::open(const QString &sql)
{
    // The whole reload sits inside one model reset, so attached views drop their rows and read the
    // new ones only once endResetModel runs.
    beginResetModel();
    // The old data is cleared before the query runs, so a failing query leaves the model closed
    // with no rows or field names.
    m_open = false;
    m_rows.clear();
    m_fieldNames.clear();
    try {
        platform::db::Query query(data::dbConnection());
        query.setSql(sql);
        query.open();
        const int columns = query.fieldCount();
        m_fieldNames = query.fieldNames();
        const int records = query.recordCount();
        m_rows.reserve(size_t(records));
        for (int r = 0; r < records; ++r) {
            std::vector<QVariant> row;
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(query.cell(r, c));
            m_rows.push_back(std::move(row));
        }
        // Set only after every row has been copied.
        m_open = true;
    } catch (...) {
        m_rows.clear();
        m_fieldNames.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void LookupDataModel::close()
{
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_fieldNames.clear();
    endResetModel();
}

int LookupDataModel::fieldIndex(const QString &name) const
{
    // Linear search that returns the first case-insensitive match, so of two fields differing only
    // in case the earlier one wins.
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QVariant &LookupDataModel::value(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        throw std::out_of_range("Índice de campo ou de registro fora dos limites.");
    return m_rows[size_t(row)][size_t(field)];
}

void LookupDataModel::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        throw std::out_of_range("Índice de campo ou de registro fora dos limites.");
    // The row is replaced in the model's copy only.
    m_rows[size_t(row)][size_t(field)] = value;
    // Grid columns do not map one to one to fields, since a field can be bound to any column or be
    // the tick column, so the whole grid row is reported changed; with no columns nothing is
    // emitted.
    const int columns = columnCount();
    if (columns > 0)
        emit dataChanged(index(row, 0), index(row, columns - 1));
}

void LookupDataModel::setFixedColumnCount(int count)
{
    beginResetModel();
    // Every binding and caption is reset, so previously bound columns start unbound; a count of 0
    // returns to one grid column per field.
    m_fixedColumns = count;
    m_bindings.assign(size_t(count), Binding {});
    m_captions.assign(size_t(count), std::nullopt);
    endResetModel();
}

void LookupDataModel::bindByName(int gridColumn, const QString &fieldName)
{
    if (gridColumn < 0 || gridColumn >= m_fixedColumns)
        throw std::out_of_range("Índice de coluna da grade fora dos limites.");
    // Position -1 makes boundField look the name up on every call, so the binding still finds its
    // field after the data reopens with the fields in another order.
    m_bindings[size_t(gridColumn)] = Binding { -1, fieldName };
    bindingsChanged();
}

void LookupDataModel::bindByPosition(int gridColumn, int field)
{
    if (gridColumn < 0 || gridColumn >= m_fixedColumns)
        throw std::out_of_range("Índice de coluna da grade fora dos limites.");
    // The current field's name is kept as well; headerData shows it when a later data set has too
    // few fields for this position.
    m_bindings[size_t(gridColumn)] = Binding { field, field < fieldCount() ? m_fieldNames.at(field) : QString() };
    bindingsChanged();
}

int LookupDataModel::boundField(int gridColumn) const
{
    // Without fixed columns the grid column number is the field number.
    if (m_fixedColumns == 0)
        return gridColumn >= 0 && gridColumn < fieldCount() ? gridColumn : -1;
    if (gridColumn < 0 || gridColumn >= m_fixedColumns)
        return -1;
    const Binding &b = m_bindings[size_t(gridColumn)];
    // A position binding beats the stored name; a position past the current fields gives -1.
    if (b.field >= 0)
        return b.field < fieldCount() ? b.field : -1;
    // An empty name means the column was never bound.
    return b.fieldName.isEmpty() ? -1 : fieldIndex(b.fieldName);
}

void LookupDataModel::setHeaderCaption(int gridColumn, const QString &caption)
{
    if (gridColumn < 0 || gridColumn >= m_fixedColumns)
        throw std::out_of_range("Índice de coluna da grade fora dos limites.");
    m_captions[size_t(gridColumn)] = caption;
    emit headerDataChanged(Qt::Horizontal, gridColumn, gridColumn);
}

void LookupDataModel::setTickColumn(int gridColumn)
{
    // No range check: a value matching no grid column simply leaves no column drawn as a tick box.
    m_tickColumn = gridColumn;
    // The tick column changes display, check-state and alignment roles of every cell, hence the
    // full refresh.
    bindingsChanged();
}

void LookupDataModel::bindingsChanged()
{
    const int columns = columnCount();
    // With no columns there are no valid indexes to report.
    if (columns == 0)
        return;
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
}

int LookupDataModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : recordCount();
}

int LookupDataModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_fixedColumns > 0 ? m_fixedColumns : fieldCount();
}

QVariant LookupDataModel::data(const QModelIndex &index, int role) const
{
    // Column validity is left to boundField, which gives -1 for any column it cannot map.
    if (!index.isValid() || index.row() >= recordCount())
        return {};
    const int field = boundField(index.column());
    if (field < 0)
        return {};
    // boundField only returns fields below fieldCount, so this indexing stays within the row.
    const QVariant &cell = m_rows[size_t(index.row())][size_t(field)];
    const bool tick = index.column() == m_tickColumn;
    switch (role) {
    case Qt::DisplayRole:
        // The tick column shows no text, only its check box.
        return tick ? QVariant() : QVariant(lookupValueText(cell));
    case ValueRole:
        return cell;
    case Qt::CheckStateRole:
        // For example a stored 1 reads Checked; 0, null or "2" read Unchecked.
        return tick ? QVariant(isTickedValue(cell) ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        if (tick)
            return int(Qt::AlignCenter);
        // Numbers are right-aligned and everything else left-aligned, both vertically centred.
        return platform::db::holdsNumber(cell) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool LookupDataModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the tick column's check state can be written; every other edit is refused.
    if (!index.isValid() || index.column() != m_tickColumn || role != Qt::CheckStateRole)
        return false;
    const int field = boundField(index.column());
    if (field < 0 || index.row() >= recordCount())
        return false;
    // Qt::Checked is 2, so a partially checked state counts as unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    // Stored as integer 1 or 0 so isTickedValue reads it back, and setValue reports the row
    // changed.
    setValue(index.row(), field, QVariant(qlonglong(ticked ? 1 : 0)));
    return true;
}

Qt::ItemFlags LookupDataModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // An unbound tick column gets no check box at all.
    if (index.column() == m_tickColumn && boundField(index.column()) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant LookupDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // A caption set with setHeaderCaption takes precedence over any field name.
    if (m_fixedColumns > 0 && section >= 0 && section < m_fixedColumns && m_captions[size_t(section)])
        return *m_captions[size_t(section)];
    const int field = boundField(section);
    if (field >= 0)
        return m_fieldNames.at(field);
    if (m_fixedColumns > 0 && section >= 0 && section < m_fixedColumns)
        return m_bindings[size_t(section)].fieldName;
    return {};
}

} // namespace forms
