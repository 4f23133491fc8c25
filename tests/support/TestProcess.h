#pragma once
// What every test program sets up before its first test, so that a test program run by hand
// (with or without a filter) behaves as it does under ctest.

namespace kf::test {

// The time zone the tests' expectations are written for (Europe/Berlin, which has summer
// time) unless TZ is set, windows drawn offscreen unless a Qt platform is chosen, and a
// configuration folder of its own for each test (ConfigEnvironment). Call it once, after
// testing::InitGoogleTest.
void PrepareTestProcess();

} // namespace kf::test
