// Marker-based rewriting of a lookup dialog's statement text.
#include "forms/lookup/LookupStatement.h"

namespace forms {

int LookupStatement::lastLineContaining(const QString &marker) const
{
    // With no line holding the marker the result is 0, so rewriting then starts at the first line.
    int found = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).contains(marker))
            found = i;
    }
    return found;
}

void LookupStatement::setWhereCondition(const QString &condition)
{
    const int where = lastLineContaining(QLatin1String(kWhereMarker));
    const int orderBy = lastLineContaining(QLatin1String(kOrderByMarker));
    // The old marker and condition lines between the two markers are removed; when the order
    // marker is not after the where marker nothing is removed.
    for (int i = where; i < orderBy; ++i)
        m_lines.removeAt(where);
    m_lines.insert(where, QLatin1String(kWhereMarker));
    m_lines.insert(where + 1, condition);
}

void LookupStatement::setOrderBy(const QString &orderLine)
{
    const int orderBy = lastLineContaining(QLatin1String(kOrderByMarker));
    // The order marker line and everything after it are dropped before the new ones are appended.
    while (m_lines.size() > orderBy)
        m_lines.removeLast();
    m_lines.append(QLatin1String(kOrderByMarker));
    m_lines.append(orderLine);
}

} // namespace forms
