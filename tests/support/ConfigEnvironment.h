#pragma once
// Every command reads the user's settings and custom types at start. Each test gets a
// configuration folder of its own, made before it starts and removed when it ends: no real
// user's settings change what the tests see, nothing is written to the user's, and what one
// test writes or removes there (a settings file, filters.dat) cannot reach the next.

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/TempTree.h"

namespace kf::test {

class ConfigEnvironment : public ::testing::EmptyTestEventListener {
public:
    // `sourceDir` is the source tree, whose data/filters.dat becomes the user's copy of the
    // installed types (the tests run from a folder without them).
    explicit ConfigEnvironment(std::string sourceDir) : mSourceDir(std::move(sourceDir)) {}
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

private:
    std::string mSourceDir;
    std::unique_ptr<TempTree> mConfig;
};

} // namespace kf::test
