// The `treemap` command: the command-line program hands it to the window program, which
// draws the picture without a display.

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "support/TempTree.h"

namespace kf::test {

// The command line hands the picture to the window program, which draws it without a display.
TEST(TreemapCommand, WritesAPictureOfTheRequestedSizeWithoutADisplay) {
    TempTree t;
    t.File("data/music/live.flac", 400000000);
    t.File("data/music/encore.mp3", 9000000);
    t.File("data/videos/holiday.mkv", 1600000000);
    t.File("data/notes.txt", 2000);
    t.Dir("config");
    const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME='" +
                            t.Path("config") + "' '" + KF_CLI_BINARY + "' ";
    struct Case {
        std::string arguments;
        QSize size;
    } cases[] = {
        {"treemap '" + t.Path("data") + "' -o '" + t.Path("map.png") + "' --size 320x200", {320, 200}},
        {"treemap '" + t.Path("data") + "' --folder music --size 90x700 -o '" + t.Path("music") + "'",
         {90, 700}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string said = Shell(run + c.arguments + " 2>&1; echo \"exit $?\"");
        EXPECT_NE(said.find("exit 0"), std::string::npos) << said;
    }
    const QImage map(QString::fromStdString(t.Path("map.png")));
    ASSERT_FALSE(map.isNull());
    EXPECT_EQ(map.size(), QSize(320, 200));
    // Not blank: the cushions shade each tile, so a map has many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < map.height(); y += 3)
        for (int x = 0; x < map.width(); x += 3)
            colours.insert(map.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
    const QImage music(QString::fromStdString(t.Path("music.png")));
    EXPECT_EQ(music.size(), QSize(90, 700));

    // What the user gets wrong is said, and no file is written.
    const std::string wrong[] = {
        "treemap '" + t.Path("data") + "' -o '" + t.Path("bad.png") + "' --size 10x10",
        "treemap '" + t.Path("data") + "' -o '" + t.Path("bad.png") + "' --size 320",
        "treemap '" + t.Path("data") + "' --size 320x200",
        "treemap '" + t.Path("data") + "' -o '" + t.Path("bad.png") + "' --folder nowhere",
        "treemap '" + t.Path("nothing-here") + "' -o '" + t.Path("bad.png") + "'",
    };
    for (const std::string &w : wrong) {
        const std::string said = Shell(run + w + " 2>&1; echo \"exit $?\"");
        EXPECT_NE(said.find("kestrafold: "), std::string::npos) << said;
        EXPECT_EQ(said.find("exit 0"), std::string::npos) << said;
    }
    EXPECT_EQ(Shell("ls '" + t.Root() + "'"), "config\ndata\nmap.png\nmusic.png\n");
    // The command is listed with the others.
    EXPECT_NE(Shell(std::string("'") + KF_CLI_BINARY + "' help")
                  .find("kestrafold treemap PATH|FILE.mxf -o FILE.png"),
              std::string::npos);
}

} // namespace kf::test
