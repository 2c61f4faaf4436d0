// Finding a text in produced pages: every text item of the page cache whose
// text holds the wanted one, ignoring case and accents. No new production.
#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace platform::reporting {

class Document;

struct TextMatch
{
    int page = 0; // 1-based
    QRectF box; // mm, the text item's box
};

// Lower case without accents ("Ação" -> "acao"), for comparing as users read.
QString foldForSearch(const QString &text);

// Matches in page order, then in the order the items were laid out. An empty
// (or all-blank) text finds nothing.
std::vector<TextMatch> findText(const Document &document, const QString &text);

} // namespace platform::reporting
