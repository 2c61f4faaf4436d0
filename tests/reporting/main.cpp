// Entry point of the report engine tests: one QApplication for every test
// (fonts and the viewer need it; the offscreen platform comes from CTest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
