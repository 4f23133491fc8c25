/*
 * Death tests for TDeferredSignals: each EXPECT_EXIT statement runs in a child process, and the
 * parent then checks the child's exit signal or code, its error output and what it left on disk.
 * They show a first interrupt held until the guard's scope ends, a second one acting at once, an
 * open TReplaceFile leaving nothing behind when killed that way, and an ignored signal staying
 * ignored.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "cli/TDeferredSignals.h"
#include "platform/TReplaceFile.h"
#include "support/TempTree.h"

using namespace kf;

namespace {
void Touch(const std::string &path)
{
    if (FILE *f = std::fopen(path.c_str(), "w"))
        std::fclose(f);
}
bool Exists(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}
} // namespace

TEST(DeferredSignals, AnInterruptWaitsForTheWriteThenStops)
{
    kf::test::TempTree t;
    const std::string written = t.Path("written");
    // SIGTERM raised inside the guard is held until the guard's scope ends; the expected error
    // text names the description given to the guard.
    EXPECT_EXIT(
        {
            {
                cli::TDeferredSignals whole("the test file");
                std::raise(SIGTERM);
                Touch(written); // the write goes on to its end
            }
            std::exit(0); // not reached: the interrupt is honoured when the write is done
        },
        testing::KilledBySignal(SIGTERM), "finishing the test file before stopping");
    EXPECT_TRUE(Exists(written));
}

TEST(DeferredSignals, ASecondInterruptStopsAtOnce)
{
    kf::test::TempTree t;
    const std::string after = t.Path("after-second");
    EXPECT_EXIT(
        {
            cli::TDeferredSignals whole("the test file");
            std::raise(SIGINT);
            std::raise(SIGINT);
            Touch(after);
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_FALSE(Exists(after));
}

TEST(DeferredSignals, ASecondInterruptLeavesNoTemporaryBehind)
{
    kf::test::TempTree t;
    // The empty listing shows that nothing TReplaceFile opened is left once the second SIGINT
    // kills the child.
    EXPECT_EXIT(
        {
            TReplaceFile file; // as a save has it while the document is packed
            std::string error;
            if (!file.Open(t.Path("target.mxf"), error))
                std::exit(3);
            cli::TDeferredSignals whole("the test file");
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_EQ(kf::test::Shell("ls -A '" + t.Root() + "'"), "");
}

TEST(DeferredSignals, AnIgnoredSignalStaysIgnored)
{
    // SIG_IGN set before the guard must survive it: the raised SIGHUP stays ignored and the child
    // reaches exit(7).
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN); // as under nohup
            {
                cli::TDeferredSignals whole("the test file");
                std::raise(SIGHUP);
            }
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}
