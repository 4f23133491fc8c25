/*
 * Runs the treemap command without a window. It takes the settings option out of the arguments and
 * reads the output file, the picture size and an optional folder, then starts the program's
 * settings and opens the analysis. It paints the treemap on Qt's offscreen platform and writes the
 * PNG in one atomic step. Usage errors return the usage code before anything is started; later
 * failures return the failed code.
 */
#include "ui/WindowTreemap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "cli/CliAnalysis.h"
#include "cli/CliStartUp.h"
#include "cli/CliSupport.h"
#include "cli/TDeferredSignals.h"
#include "common/TOptions.h"
#include "platform/AtomicWrite.h"
#include "ui/treemap/TTreemapPainter.h"

namespace kf::ui {

namespace {
// Big enough for a poster, small enough that the image (4 bytes a pixel) stays within memory.
constexpr int kLargestSide = 8192;
constexpr int kSmallestSide = 16;

// "WxH" with both sides within the limits.
bool ReadSize(const std::string &text, int &width, int &height) {
    // Either case of x separates the sides, so "1600x1000" and "1600X1000" both give 1600 by 1000;
    // text with no x fails.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    const auto w = cli::WholeNumber(text.substr(0, x), kSmallestSide, kLargestSide);
    const auto h = cli::WholeNumber(text.substr(x + 1), kSmallestSide, kLargestSide);
    // A side that WholeNumber rejects against the 16 to 8192 limits, such as the 8 in "8x600",
    // fails the whole size and leaves width and height untouched.
    if (!w || !h)
        return false;
    width = *w;
    height = *h;
    return true;
}
} // namespace

int RunTreemapCommand(int argc, char **argv, const cli::Args &given, std::ostream &out, std::ostream &err) {
    cli::Args args = given;
    TStartUpPlaces places;
    if (!TakeSettingsOption(args, places, err))
        return cli::kExitUsage;
    // TakeSettingsOption has already taken out "--settings FILE", so the first argument left is
    // the command name.
    args.erase(args.begin()); // "treemap"
    // The short "-o" is rewritten to the long name so that the reader, asked only for "output",
    // takes it as well.
    for (std::string &a : args)
        if (a == "-o")
            a = "--output";
    cli::ArgReader reader(args);
    const auto output = reader.Option("output");
    const std::string sizeText = reader.Option("size").value_or("1600x1000");
    const auto folder = reader.Option("folder");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return cli::kExitUsage;
    if (!path) {
        err << "kestrafold: treemap needs a folder to analyse or a saved analysis (.mxf)\n";
        return cli::kExitUsage;
    }
    if (!output || output->empty()) {
        err << "kestrafold: treemap needs -o FILE.png, the picture to write\n";
        return cli::kExitUsage;
    }
    int width = 0, height = 0;
    if (!ReadSize(sizeText, width, height)) {
        err << "kestrafold: --size must be WIDTHxHEIGHT, each from " << kSmallestSide << " to "
            << kLargestSide << " pixels (not \"" << sizeText << "\")\n";
        return cli::kExitUsage;
    }
    // The settings are started only after every usage check has passed.
    if (!cli::StartProgram(places, err))
        return cli::kExitFailed;

    // Painting needs fonts, not a screen: the offscreen platform works with or without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is set above, before this object exists, because Qt picks its platform
    // when the application is constructed.
    QGuiApplication app(argc, argv);

    cli::CliAnalysis analysis;
    if (const int rc = cli::OpenAnalysis(*path, folder, analysis, err); rc != cli::kExitOk)
        return rc;
    TTreemapRequest request;
    request.width = width;
    request.height = height;
    request.minTileSide = Options().iTreemapMinTile;
    request.colourOrder = TTreemapPainter::ColourOrder(*analysis.engine);
    const TTreemapPicture picture = TTreemapPainter::Paint(analysis.scope.List(), analysis.scope.folder,
                                                           request, analysis.engine->Terminated);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded into memory first, so a failed encoding writes no file and the write
    // below is all or nothing.
    if (picture.image.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.image.save(&buffer, "PNG")) {
        err << "kestrafold: the treemap could not be drawn\n";
        return cli::kExitFailed;
    }
    // As the save dialog does: a name without an extension gets ".png".
    QString fileName = QFile::decodeName(QByteArray::fromStdString(*output));
    // Only a name without an extension changes: "map" becomes "map.png", while "map.jpg" stays as
    // given.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    const std::string shown = QFile::encodeName(fileName).toStdString();
    QString error;
    {
        const cli::TDeferredSignals whole("the picture \"" + shown + "\"");
        if (!WriteFileAtomically(fileName, bytes, error)) {
            err << "kestrafold: " << error.toStdString() << "\n";
            return cli::kExitFailed;
        }
    }
    out << "Treemap written to " << shown << "\n";
    return cli::kExitOk;
}

} // namespace kf::ui
