// Text search over a page cache.
#include "platform/reporting/DocumentSearch.h"

#include "platform/reporting/DisplayList.h"

namespace platform::reporting {

QString foldForSearch(const QString &text)
{
    // NFKD splits an accented letter into its base letter and combining marks, so "ç" becomes "c"
    // plus a mark that the loop drops; compatibility forms such as ligatures also split into plain
    // letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing
            || c.category() == QChar::Mark_SpacingCombining)
            continue;
        folded += c;
    }
    // Case folding comes after the marks are gone, so "Ação" ends as "acao".
    return folded.toCaseFolded();
}

std::vector<TextMatch> findText(const Document &document, const QString &text)
{
    std::vector<TextMatch> matches;
    // The query is trimmed, then folded, so an all-blank query ends empty and returns no matches.
    const QString wanted = foldForSearch(text.trimmed());
    if (wanted.isEmpty())
        return matches;
    for (int index = 0; index < document.pageCount(); ++index) {
        const Page &page = document.page(index);
        for (const DisplayItem &item : page.items) {
            // Each item's text is folded again on every search, and only within one item, so a
            // phrase split across two text items is not found.
            if (item.kind == DisplayItem::Kind::Text && foldForSearch(item.text).contains(wanted))
                matches.push_back({ index + 1, item.box });
        }
    }
    return matches;
}

} // namespace platform::reporting
