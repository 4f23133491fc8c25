// Times the pieces of saving and loading an analysis, wall clock and CPU, in one process:
//   kf_mxfbench FILE.mxf [RUNS]
// loads FILE.mxf, then RUNS times: writes the document without compressing it, saves it
// to FILE.mxf.bench (then removes that), and loads it again.
//   kf_mxfbench --load own|qt FILE.mxf
// loads FILE.mxf once, with the program's own XML reader or with QXmlStreamReader in its
// place, and prints the time and the records (run it under /usr/bin/time for the memory).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "QtXmlTokens.h"
#include "engine/TAnalysisFile.h"
#include "engine/TKestrafold.h"

namespace {
double Cpu()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

template <typename F> void Time(const char *what, F &&f)
{
    const double cpu = Cpu();
    const auto start = std::chrono::steady_clock::now();
    f();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-22s wall %7.3f s   cpu %7.3f s\n", what, wall, Cpu() - cpu);
    std::fflush(stdout);
}
} // namespace

int LoadOnce(const std::string &reader, const std::string &mxf)
{
    if (reader != "own" && reader != "qt") {
        std::fprintf(stderr, "kf_mxfbench: --load takes own or qt\n");
        return 2;
    }
    kf::TKestrafold engine;
    std::string message;
    kf::TLoadResult result = kf::TLoadResult::Failed;
    Time(reader == "own" ? "load, own reader" : "load, QXmlStreamReader", [&] {
        result = kf::LoadAnalysisWith(engine, mxf, message,
                                      reader == "qt" ? kf::TXmlTokensFactory(kf::bench::MakeQtXmlTokens)
                                                     : nullptr);
    });
    if (result != kf::TLoadResult::Loaded) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    std::printf("records %llu\n",
                static_cast<unsigned long long>(engine.Progress().cFiles + engine.Progress().cFolders));
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--load")
        return LoadOnce(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kf_mxfbench FILE.mxf [RUNS]\n");
        return 2;
    }
    const std::string mxf = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string copy = mxf + ".bench.mxf";
    kf::TKestrafold engine;
    std::string message;
    if (engine.LoadFromFile(mxf, message) != kf::TLoadResult::Loaded) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        size_t bytes = 0;
        Time("document (no zip)", [&] {
            kf::TAnalysisWriter writer(engine);
            std::string block;
            while (writer.Produce(block, 1 << 20)) {
                bytes += block.size();
                block.clear();
            }
        });
        Time("save", [&] {
            std::string error;
            if (!engine.SaveToFile(copy, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
        });
        Time("load", [&] {
            kf::TKestrafold again;
            std::string note;
            if (again.LoadFromFile(copy, note) != kf::TLoadResult::Loaded) {
                std::fprintf(stderr, "%s\n", note.c_str());
                std::exit(1);
            }
        });
        std::printf("document %zu bytes\n", bytes);
        unlink(copy.c_str());
    }
    return 0;
}
