// Entry of the database-layer tests: registers the SQLite ODBC driver in a
// private odbcinst.ini before the first ODBC call, then runs every suite.
#include "tests/db/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir odbcFolder;
    if (!odbcFolder.isValid()) {
        fprintf(stderr, "cannot create a temporary folder for odbcinst.ini\n");
        return 2;
    }
    const QString library = dbtest::registerOdbcDriver(odbcFolder.path());
    if (library.isEmpty())
        fprintf(stderr, "warning: the SQLite ODBC driver (libsqliteodbc) is not installed; the odbc cases will fail\n");
    return RUN_ALL_TESTS();
}
