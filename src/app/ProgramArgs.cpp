/*
 * Removes the first "--settings FILE" pair from the arguments, wherever it stands, and records
 * FILE as the settings store. Any later pair stays in args.
 */
#include "app/ProgramArgs.h"

namespace kf {

bool TakeSettingsOption(TProgramArgs &args, TStartUpPlaces &places, std::ostream &err) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--settings")
            continue;
        // A trailing "--settings" or an empty FILE is an error, and args are left unchanged.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            err << "kestrafold: --settings needs the settings file to use\n";
            return false;
        }
        places.sSettingsFile = QString::fromStdString(args[i + 1]);
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

} // namespace kf
