// Names, saved paths and messages with control characters in them reach the terminal escaped.

#include <gtest/gtest.h>

#include "CliRun.h"
#include "common/TerminalText.h"
#include "engine/AnalysisText.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;

namespace {

// The first control character a terminal would act on, or an empty text when there is none.
std::string FirstControl(const std::string &text)
{
    // Bytes below 0x20, other than newline and tab, count, as does 0x7f. C1 controls are found in
    // their UTF-8 form, 0xC2 followed by 0x80 to 0x9F. For example, "a\xc2\x9b" gives "a C1
    // control at 1".
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
            return "byte " + std::to_string(c) + " at " + std::to_string(i);
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return "a C1 control at " + std::to_string(i);
    }
    // Empty means nothing was found, so EXPECT_EQ against "" prints the finding when it fails.
    return {};
}

const std::string kTitle = "\x1b]0;owned\x07";
const std::string kClear = "\x1b[2J\x1b[H";
// Splitting the literal ends the \x escape. Otherwise the hex digits 3 and 1 would join it.
const std::string kCsi = "\xc2\x9b"
                         "31m"; // CSI as a C1 control

} // namespace

TEST(TerminalText, EscapesWhatATerminalActsOn)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"tab\tand\nline", "tab\tand\nline"},
        {kTitle, "\\x1b]0;owned\\x07"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"cr\rdel\x7f", "cr\\x0ddel\\x7f"},
        {kCsi, "\\u009b31m"},
        {"caf\xc3\xa9 \xc2\xa0nbsp \xc2", "caf\xc3\xa9 \xc2\xa0nbsp \xc2"},
        {"bad\xff\xfe bytes", "bad\xff\xfe bytes"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TerminalText(c.in), c.out) << c.in;
    // Written in pieces, a C1 control split between two writes is still caught.
    std::ostringstream target;
    {
        // The stream holds a trailing 0xC2 until the next write. When the scope ends, the final
        // "b\xc2" is written unchanged.
        TTerminalStream out(target);
        out << "a\xc2";
        out << "\x9b"
            << "b\xc2";
    }
    EXPECT_EQ(target.str(), "a\\u009bb\xc2");
}

TEST(TerminalText, NamesPathsAndMessagesPrintEscaped)
{
    kf::test::TempTree t;
    t.File("tree/" + kTitle + ".txt", 10);
    t.File("tree/x." + kClear, 20);
    t.File("tree/" + kCsi + ".log", 30);
    t.File("tree/bell\x07\x08"
           ".bin",
           40);
    const std::string tree = t.Path("tree");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root>";
    const std::string drive = "/tmp/" + kTitle + kClear + "/";
    // The drive path goes in base64 in Enc, so its control bytes fit inside the XML.
    kf::test::MakeZip(t.Path("drive.mxf"), {{"drive.xml", head + "<Drive Enc=\"" + Base64Encode(drive) +
                                                              "\">x</Drive>"
                                                              "<File Name=\"a\" Type=\"t\"/></Root>"}});
    // Names no folder can hold, refused with the name in the message.
    const std::string refused[] = {"a/" + kClear, std::string("nul\0", 4) + kTitle};
    for (int i = 0; i < 2; ++i)
        kf::test::MakeZip(t.Path("name" + std::to_string(i) + ".mxf"),
                          {{"x.xml", head + "<Drive>/tmp/</Drive><File Name=\"x\" NameEnc=\"" +
                                         Base64Encode(refused[i]) + "\" Type=\"t\"/></Root>"}});

    // Scan, list, load, a failing scan of a file path and a report whose output name carries the
    // sequence. Each one prints a name or path holding one of the test sequences.
    const std::vector<cli::Args> commands = {
        {"scan", tree, "--top", "10"},
        {"list", tree, "--filter", "ALLFILES"},
        {"load", t.Path("drive.mxf")},
        {"load", t.Path("name0.mxf")},
        {"load", t.Path("name1.mxf")},
        {"scan", tree + "/" + kTitle},
        {"report", tree, "--page", "Files", "--format", "csv", "-o", t.Path(kClear + ".csv")},
    };
    for (const cli::Args &args : commands) {
        const CliRun r = RunCli(args);
        SCOPED_TRACE(args[0] + " " + args[1]);
        EXPECT_EQ(FirstControl(r.out), "") << r.out;
        EXPECT_EQ(FirstControl(r.err), "") << r.err;
        // The escaped \x1b must appear, showing the name reached the output escaped rather than
        // being dropped.
        EXPECT_NE((r.out + r.err).find("\\x1b"), std::string::npos) << r.out << r.err;
    }
}
