// The report command and the writers under test get a configuration folder of their own.

#include "support/ConfigEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new kf::test::ConfigEnvironment(KF_SOURCE_DIR));

} // namespace
