// Splitting a reading's anomaly text ("3,5", "12 15", "\"a,b\"") into the
// codes that the anomaly tally counts: a comma-delimited list in which blanks
// and control characters also separate, double quotes enclose an item.
#pragma once

#include <QString>
#include <QStringList>

namespace report {

// The rule, step by step (c <= ' ' means a character with code 1 to 32):
//   1. skip c <= ' ';
//   2. an item starting with '"' runs to the matching closing quote (or the
//      end), "" standing for one quote, without the enclosing quotes; any
//      other item is the run up to the next ',' or character with code <= 32;
//   3. add the item, skip c <= ' ';
//   4. at a ',': when it is the last character add one empty item; skip the
//      comma and the c <= ' ' after it;
//   5. repeat from 2 until the end of the text.
// A NUL character ends the text, as it ends the C string the rule was written
// for; without that the rule would add empty items at the NUL forever.
// Examples: "12,15", "12, 15" and "12 15" give 12 and 15; "12,,15" gives 12,
// "" and 15; "12," gives 12 and "".
QStringList splitAnomalias(const QString &text);

} // namespace report
