#pragma once
// Every command reads the user's settings and custom types at start. A test program that runs
// commands registers this environment, so that it gets a configuration folder of its own: no
// real user's settings change what the tests see, and nothing is written to the user's.

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/TempTree.h"

namespace kf::test {

class ConfigEnvironment : public ::testing::Environment {
public:
    // `sourceDir` is the source tree, whose data/filters.dat becomes the user's copy of the
    // installed types (the tests run from a folder without them).
    explicit ConfigEnvironment(std::string sourceDir) : mSourceDir(std::move(sourceDir)) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string mSourceDir;
    std::unique_ptr<TempTree> mConfig;
};

} // namespace kf::test
