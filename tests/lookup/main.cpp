// Entry point of the lookup dialog tests: one QApplication (offscreen through
// CTest's environment) and one stand-in database for every test.
#include "LookupTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    lookuptest::LookupDatabase database;
    return RUN_ALL_TESTS();
}
