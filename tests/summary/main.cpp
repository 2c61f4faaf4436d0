// Entry point of the pH summary's tests: one QApplication (the map they are
// held against measures text with real fonts; offscreen from CTest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
