// The text a lookup dialog runs: the caller's statement wrapped as a sub-query,
// followed by two marker comments that later searches and sorts find again.
//
//   <head line>               "SELECT T.*  FROM (" or "SELECT * FROM ("
//   <the caller's statement>  one entry, whatever line breaks it holds
//   <tail line>               ") T " or ")"
//   /* Clausula WHERE */      followed by the search condition, if any
//   /* Clausula ORDER BY */   followed by the order line, if any
//   [activity line]           multi-choice dialog only; continues the WHERE
//
// A search rewrites what lies between the two markers; a sort rewrites what
// follows the second. So each keeps what the other set.
#pragma once

#include <QString>
#include <QStringList>

namespace forms {

inline constexpr auto kWhereMarker = "/* Clausula WHERE */";
inline constexpr auto kOrderByMarker = "/* Clausula ORDER BY */";

class LookupStatement
{
public:
    void setLines(const QStringList &lines) { m_lines = lines; }
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    void appendLine(const QString &line) { m_lines.append(line); }
    // The entries joined with line breaks, as the database receives them.
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    // Index of the last entry containing `marker`; 0 when none does.
    int lastLineContaining(const QString &marker) const;

    // Deletes the entries from the WHERE marker up to, not including, the
    // ORDER BY marker, and puts the WHERE marker back followed by `condition`.
    void setWhereCondition(const QString &condition);

    // Deletes the ORDER BY marker and every entry after it, then appends the
    // marker and `orderLine`.
    void setOrderBy(const QString &orderLine);

private:
    QStringList m_lines;
};

} // namespace forms
