// Entry point of the printed map's tests: one QApplication for every test
// (text is measured with real fonts; the offscreen platform comes from CTest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
