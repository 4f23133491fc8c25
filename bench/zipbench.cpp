// Compresses files and folders into a new zip archive the way the add-to-zip dialog does, for
// bench/zip-bench:
//
//   kf_zipbench [--level N] [--verify] ARCHIVE PATH...
//
// Each PATH is stored under its last name, with everything below it. --verify also runs the
// check that decides what may be deleted afterwards. Exits 1 when the archive could not be
// written or something was left out, after saying what.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/FileOpResult.h"
#include "platform/TAddToZip.h"

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kf::TZipOptions options;
    options.bHidden = true;
    bool verify = false;
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        if (args.front() == "--level" && args.size() > 1) {
            options.iLevel = std::atoi(args[1].c_str());
            args.erase(args.begin(), args.begin() + 2);
        } else if (args.front() == "--verify") {
            verify = true;
            args.erase(args.begin());
        } else {
            break;
        }
    }
    if (args.size() < 2) {
        std::cerr << "usage: kf_zipbench [--level N] [--verify] ARCHIVE PATH...\n";
        return 2;
    }
    std::vector<kf::TZipItem> items;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string folder, name;
        kf::SplitPath(args[i], folder, name);
        items.push_back({args[i], name});
    }
    kf::TAddToZip zip(items, options);
    zip.Plan(args[0]);
    std::string error;
    if (!zip.Write(args[0], nullptr, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (const kf::TZipLeftOut &l : zip.LeftOut())
        std::cerr << "left out: " << l.sPath << " (" << l.sWhy << ")\n";
    if (verify && zip.Verified(args[0]).size() != items.size()) {
        std::cerr << "not every item is verified in the archive\n";
        return 1;
    }
    return zip.LeftOut().empty() ? 0 : 1;
}
