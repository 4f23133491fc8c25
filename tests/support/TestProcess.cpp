/*
 * Sets TZ and the Qt platform only where they are unset, applies the zone with tzset, and appends
 * ConfigEnvironment to the test listeners.
 */
#include "support/TestProcess.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "support/ConfigEnvironment.h"

namespace kf::test {

void PrepareTestProcess() {
    setenv("TZ", "Europe/Berlin", 0);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ConfigEnvironment(KF_SOURCE_DIR));
}

} // namespace kf::test
