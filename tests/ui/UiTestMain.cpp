// The window tests need one QApplication for the whole program; they run offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/TestProcess.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    kf::test::PrepareTestProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
