// A small reader of .xlsx files for the tests of the spreadsheet export: the
// zip's central directory, raw deflate through zlib, and the parts read with
// QXmlStreamReader. It reads back what a spreadsheet program would see of a
// cell (its type, its value, its number format, bold, fill and text colour),
// the frozen pane, the auto-filter and the column widths; nothing more.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace xlsxtest {

// The files of a zip archive by name; throws std::runtime_error on a damaged
// archive (bad signature, sizes or CRC).
QMap<QString, QByteArray> unzip(const QByteArray &zip);

struct Style
{
    QString numberFormat; // "General" for the default
    bool bold = false;
    QString fill; // ARGB of a solid fill ("FFFF0000"); empty: none
    QString textColor; // ARGB of the font; empty: automatic
};

struct Cell
{
    // How the cell is stored: "n" number, "s" shared string, "inlineStr",
    // "str" formula text, "b" boolean, "" a cell with a style and no value.
    QString type;
    QString value; // the number's text, or the string itself (shared strings resolved)
    Style style;

    bool isNumber() const { return type == QLatin1String("n"); }
    bool isText() const { return type == QLatin1String("s") || type == QLatin1String("inlineStr") || type == QLatin1String("str"); }
    double number() const { return value.toDouble(); }
};

struct Worksheet
{
    QString name;
    // By row (0-based), then by column (0-based); cells the file leaves out
    // are absent.
    QMap<int, QMap<int, Cell>> cells;
    int frozenRows = 0; // ySplit of a frozen pane
    int frozenColumns = 0;
    QString autoFilter; // its range, "A1:M9"; empty: none
    QMap<int, double> columnWidths; // 0-based column -> width in characters

    const Cell *cell(int row, int column) const;
    int rowCount() const { return cells.isEmpty() ? 0 : cells.lastKey() + 1; }
    // The texts of a row as a spreadsheet shows the values (numbers as stored).
    QStringList rowValues(int row) const;
};

class Workbook
{
public:
    // Throws std::runtime_error naming what is wrong with the file.
    explicit Workbook(const QByteArray &bytes);
    static Workbook load(const QString &path);

    QList<Worksheet> sheets;
    QMap<QString, QString> properties; // dc:title, dc:creator, ... of docProps/core.xml
    QStringList parts() const { return m_parts.keys(); }
    QByteArray part(const QString &name) const { return m_parts.value(name); }
    // Parts (XML and relationships) that are not well-formed XML, with the reason.
    QStringList malformedParts() const;

private:
    QMap<QString, QByteArray> m_parts;
};

} // namespace xlsxtest
