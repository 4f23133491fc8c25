// Runs the file operations of the platform layer from the command line, for bench/fileops-bench:
//
//   kf_fileopsbench trash LIST        trashes every path of LIST (one per line)
//   kf_fileopsbench move DEST SRC...  moves the SRC items into the folder DEST
//
// Exits 1 when any item failed, after saying which.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/FileTransfer.h"
#include "platform/Trash.h"

namespace {

int Report(const std::vector<kf::TItemResult> &results) {
    int failed = 0;
    for (const kf::TItemResult &r : results)
        if (!r.Ok()) {
            if (++failed <= 10)
                std::cerr << r.sError << "\n";
        }
    if (failed)
        std::cerr << failed << " of " << results.size() << " items failed\n";
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "trash") {
        std::ifstream in(args[1]);
        std::vector<std::string> paths;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                paths.push_back(line);
        return Report(kf::MoveToTrash(paths));
    }
    if (args.size() >= 3 && args[0] == "move") {
        kf::TTransferOptions options;
        options.eMode = kf::TTransferMode::Move;
        kf::TTransferProgress progress;
        options.pProgress = &progress;
        return Report(kf::TransferItems({args.begin() + 2, args.end()}, args[1], options));
    }
    std::cerr << "usage: kf_fileopsbench trash LIST | move DEST SRC...\n";
    return 2;
}
