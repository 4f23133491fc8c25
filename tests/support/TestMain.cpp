// The main of the test programs without a window.
#include <gtest/gtest.h>

#include "support/TestProcess.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    kf::test::PrepareTestProcess();
    return RUN_ALL_TESTS();
}
