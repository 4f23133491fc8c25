#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "cli/WindowChoice.h"
#include "platform/DisplayAvailable.h"

using namespace kf;

namespace {

// Sets the display variables for one case and puts back what the test run had.
class DisplayEnvironment {
public:
    explicit DisplayEnvironment(const char *display)
    {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            const char *value = std::getenv(name);
            mSaved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        if (display)
            setenv("DISPLAY", display, 1);
    }
    ~DisplayEnvironment()
    {
        for (const auto &[name, value] : mSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    DisplayEnvironment(const DisplayEnvironment &) = delete;
    DisplayEnvironment &operator=(const DisplayEnvironment &) = delete;

private:
    std::map<std::string, std::optional<std::string>> mSaved;
};

} // namespace

TEST(WindowChoice, WindowOnlyWithoutACommandAndWithADisplay)
{
    const struct {
        cli::Args args;
        const char *display;
        bool window;
    } cases[] = {
        {{}, ":0", true},
        {{"/home/u"}, ":0", true},
        {{"/home/u"}, nullptr, false}, // no display: the analysis goes to the terminal
        {{}, nullptr, false},
        {{"scan", "/home/u"}, ":0", false},
        {{"load", "a.mxf"}, ":0", false},
        {{"help"}, ":0", false},
        {{"--help"}, ":0", false},
        {{"/home/u", "/tmp"}, ":0", false}, // two folders are no window's start
        {{"--settings", "s.ini", "/home/u"}, ":0", true},
        {{"--settings", "s.ini", "scan", "/home/u"}, ":0", false},
        {{"--settings"}, ":0", false}, // malformed: the command line says what is wrong
        {{"--screenshots", "out", "/home/u"}, nullptr, true},
        {{"--screenshots", "out"}, ":0", false},
    };
    for (const auto &c : cases) {
        DisplayEnvironment env(c.display);
        std::string shown;
        for (const auto &a : c.args)
            shown += a + " ";
        EXPECT_EQ(cli::WantsWindow(c.args), c.window) << shown << (c.display ? "with" : "without") << " a display";
    }
}

TEST(WindowChoice, AnyDisplayKindCounts)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        DisplayEnvironment env(nullptr);
        EXPECT_FALSE(DisplayAvailable());
        setenv(name, name[0] == 'Q' ? "offscreen" : "wayland-0", 1);
        EXPECT_TRUE(DisplayAvailable()) << name;
        setenv(name, "", 1); // set but empty is no display
        EXPECT_FALSE(DisplayAvailable()) << name;
    }
}

// A picture is drawn by the window program, with or without a display; the window itself is
// not opened for it.
TEST(WindowChoice, TheTreemapGoesToTheWindowProgramWithOrWithoutADisplay)
{
    const struct {
        cli::Args args;
        bool windowCommand;
    } cases[] = {
        {{"treemap", "/home/u", "-o", "map.png"}, true},
        {{"--settings", "s.ini", "treemap", "/home/u"}, true},
        {{"treemap"}, true}, // the window program says what is missing
        {{"scan", "/home/u"}, false},
        {{"/home/u"}, false},
        {{}, false},
        {{"--settings"}, false},
    };
    for (const char *display : {":0", static_cast<const char *>(nullptr)}) {
        DisplayEnvironment env(display);
        for (const auto &c : cases) {
            std::string shown;
            for (const auto &a : c.args)
                shown += a + " ";
            EXPECT_EQ(cli::IsWindowCommand(c.args), c.windowCommand) << shown;
            if (c.windowCommand) {
                EXPECT_FALSE(cli::WantsWindow(c.args)) << shown;
            }
        }
    }
}
