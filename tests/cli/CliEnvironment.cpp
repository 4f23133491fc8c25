// Every command reads the user's settings and custom types at start. The tests of this
// program get a configuration folder of their own, so that no real user's settings change
// what they see, and nothing of theirs is written to the user's.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/FileBytes.h"
#include "support/TempTree.h"

namespace {

class CliEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        mConfig = std::make_unique<kf::test::TempTree>();
        setenv("XDG_CONFIG_HOME", mConfig->Root().c_str(), 1);
        // The installed types, as the user's copy: the tests run from a folder without them.
        kf::test::WriteBytes(mConfig->Path("Kestrafold30/filters.dat"),
                             kf::test::ReadBytes(std::string(KF_SOURCE_DIR) + "/data/filters.dat"));
    }
    void TearDown() override { mConfig.reset(); }

private:
    std::unique_ptr<kf::test::TempTree> mConfig;
};

[[maybe_unused]] ::testing::Environment *const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new CliEnvironment);

} // namespace
