// Secrets out of a driver's words: a driver (a third-party ODBC driver above
// all) may echo part of what it was given, the connection string or the role
// statement, into its error text. Only what follows a secret's keyword goes;
// every other word of the text stays as the driver wrote it.
#pragma once

#include <QString>

namespace platform::db {

// The text with the value after every PWD= and PASSWORD= (any case, blanks
// around '=') and after IDENTIFIED BY replaced by "***". A braced value
// ({...}, '}}' standing for '}') goes up to its closing brace (the rest of
// the text when it has none); an unbraced one up to ';' or the end of the
// line; the role password's up to a blank, ';', quote or parenthesis.
QString withoutSecrets(const QString &driverText);

} // namespace platform::db
