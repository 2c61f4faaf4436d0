// CSV text of tabular rows (the printed grid of the map, raw statement rows):
// RFC 4180 (fields with a comma, a double quote or a line break are quoted,
// quotes doubled; CRLF after every record), encoded as UTF-8 without a BOM.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// One field as RFC 4180 writes it.
QString csvField(const QString &value);

// The header record, then one record per row; every record ends with CRLF.
QByteArray gridCsv(const QStringList &header, const QList<QStringList> &rows);

// Writes gridCsv() to `path`, replacing the file only when the whole text is
// written. Throws std::runtime_error naming the file when it cannot be written.
void writeGridCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows);

} // namespace report
