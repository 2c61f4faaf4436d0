// The report's statement texts, built into the library as resources
// (report/sql/, resource paths ":/sql/<file>"): one place that loads them.
#pragma once

#include <QString>

namespace report {

// The bytes of ":/sql/<fileName>" as UTF-8 text, unchanged (several pieces end
// with blanks that matter). Throws std::runtime_error naming the file when
// the resource does not exist.
QString sqlText(const QString &fileName);

} // namespace report
