/*
 * Before each test a new TempTree becomes XDG_CONFIG_HOME and gets a copy of the source tree's
 * filters.dat under Kestrafold30. After the test, the reset deletes that tree.
 */
#include "support/ConfigEnvironment.h"

#include <cstdlib>

#include "support/FileBytes.h"

namespace kf::test {

void ConfigEnvironment::OnTestStart(const ::testing::TestInfo &)
{
    mConfig = std::make_unique<TempTree>();
    setenv("XDG_CONFIG_HOME", mConfig->Root().c_str(), 1);
    WriteBytes(mConfig->Path("Kestrafold30/filters.dat"), ReadBytes(mSourceDir + "/data/filters.dat"));
}

void ConfigEnvironment::OnTestEnd(const ::testing::TestInfo &)
{
    mConfig.reset();
}

} // namespace kf::test
