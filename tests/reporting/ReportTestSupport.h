// Helpers of the engine tests: small hand-made pipelines and lookups of
// display items by text.
#pragma once

#include "platform/reporting/DataPipeline.h"
#include "platform/reporting/DisplayList.h"

#include <QStringList>
#include <vector>

namespace reportingtest {

using namespace platform::reporting;

// Rows 1..n with fields N (number) and NAME ("row N").
inline MemoryPipeline numberedRows(int n)
{
    MemoryPipeline rows({ QStringLiteral("N"), QStringLiteral("NAME") });
    // Row i holds i and "row i", so N is 1-based.
    for (int i = 1; i <= n; ++i)
        rows.addRow({ i, QStringLiteral("row %1").arg(i) });
    return rows;
}

inline std::vector<const DisplayItem *> itemsWithText(const Page &page, const QString &text)
{
    // The pointers point into page.items and stay valid only while that page lives unchanged.
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Text && item.text == text)
            found.push_back(&item);
    }
    return found;
}

inline const DisplayItem *itemWithText(const Page &page, const QString &text)
{
    const auto found = itemsWithText(page, text);
    // The first match in item order, or nullptr when there is none.
    return found.empty() ? nullptr : found.front();
}

inline QStringList texts(const Page &page)
{
    // Texts in item order; other kinds are skipped.
    QStringList out;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Text)
            out << item.text;
    }
    return out;
}

inline std::vector<const DisplayItem *> itemsOfKind(const Page &page, DisplayItem::Kind kind)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        if (item.kind == kind)
            found.push_back(&item);
    }
    return found;
}

} // namespace reportingtest
