/*
 * Runs TStartUp for the command line and reports its result on err. A failure prints the message
 * and any detail and returns false; a warning is printed and the start goes on.
 */
#include "cli/CliStartUp.h"

namespace kf::cli {

bool StartProgram(const TStartUpPlaces &places, std::ostream &err)
{
    TStartUp start(places);
    const TStartUpResult result = start.Run();
    if (!result.bOk) {
        err << "kestrafold: " << result.sMessage.toStdString() << "\n";
        if (!result.sDetail.isEmpty())
            err << "kestrafold: (" << result.sDetail.toStdString() << ")\n";
        return false;
    }
    if (!result.sWarning.isEmpty())
        err << "kestrafold: warning: " << result.sWarning.toStdString() << "\n";
    return true;
}

} // namespace kf::cli
