// Entry point of the PDF writer's tests: one QApplication (text is measured
// and embedded with real fonts; the offscreen platform comes from CTest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
