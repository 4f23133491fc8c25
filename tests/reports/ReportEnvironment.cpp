// The report command reads the user's settings and custom types at start, as every command
// does. This program gets a configuration folder of its own, so that no real user's settings
// change what the tests see, and nothing is written to the user's.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/FileBytes.h"
#include "support/TempTree.h"

namespace {

class ReportEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        mConfig = std::make_unique<kf::test::TempTree>();
        setenv("XDG_CONFIG_HOME", mConfig->Root().c_str(), 1);
        kf::test::WriteBytes(mConfig->Path("Kestrafold30/filters.dat"),
                             kf::test::ReadBytes(std::string(KF_SOURCE_DIR) + "/data/filters.dat"));
    }
    void TearDown() override { mConfig.reset(); }

private:
    std::unique_ptr<kf::test::TempTree> mConfig;
};

[[maybe_unused]] ::testing::Environment *const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ReportEnvironment);

} // namespace
