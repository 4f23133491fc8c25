// kf_gentree: writes a deterministic synthetic folder tree to measure scanners on.
//
//   kf_gentree [--seed S] [--names synthetic|real] [--links] FILES DIR
//
// The same FILES, seed and names always give the same tree. Folders hold a skewed number of
// files (most a handful, a few hundreds), split their remaining budget over a few subfolders,
// and reach a depth of about a dozen; names are 3 to 30 characters with extensions in the
// proportions of a source and media tree. With "--names real" the names look like a real home
// folder and /usr as well: dotfiles, numbered logs and backups, versioned libraries, maildir
// messages and extensionless cache objects, which give tens of thousands of distinct
// extensions (every dotfile is one). File sizes run from 0 bytes to 64 MB, but the files
// are sparse (ftruncate), so the tree costs inodes and directory blocks, not data blocks.
// With "--links", 5 % of the files get 2 to 20 paths (hard links, in their folder and one in
// the next folder made), and 10 % take real blocks (their first 64 KB allocated), as a tree of
// packages and backups does; every path counts as one of the FILES, "bytes" counts each file
// once. Everything is created relative to folder descriptors: no paths are re-walked, no shell
// runs. The last line on stdout is "files F folders D bytes B".

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : mState(seed) {}
    uint64_t Next()
    {
        uint64_t z = (mState += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    uint64_t mState;
};

struct Extension {
    const char *text;
    unsigned weight;
};

// Roughly the mix of a home folder with sources, builds, documents and media.
constexpr Extension kExtensions[] = {
    {".c", 60},    {".h", 50},   {".cpp", 40},  {".o", 30},    {".py", 30},   {".js", 40},  {".json", 25},
    {".html", 15}, {".css", 10}, {".txt", 40},  {".md", 10},   {".xml", 10},  {".jpg", 35}, {".JPG", 5},
    {".png", 40},  {".svg", 10}, {".gif", 5},   {".mp3", 10},  {".ogg", 3},   {".mp4", 3},  {".pdf", 8},
    {".gz", 8},    {".zip", 4},  {".so", 10},   {".a", 3},     {".log", 8},   {".sh", 6},   {".conf", 4},
    {".desktop", 2}, {".rs", 5}, {".go", 5},    {".java", 8},  {".class", 6}, {".pyc", 12}, {"", 30},
};

class Generator {
public:
    Generator(uint64_t seed, bool realNames, bool links)
        : mRandom(seed), mRealNames(realNames), mLinks(links) {
        for (const auto &e : kExtensions)
            mWeights += e.weight;
    }

    bool Folder(int dirFd, uint64_t budget, int depth)
    {
        // Files here: mostly a few, sometimes many (a skewed, roughly log-uniform count).
        uint64_t here = static_cast<uint64_t>(std::exp2(mRandom.Unit() * 7.0)) - 1; // 0..127
        if (mRandom.Below(50) == 0)
            here += mRandom.Below(600); // the odd big folder
        if (depth >= kMaxDepth || budget < 8)
            here = budget;
        here = std::min(here, budget);
        if (mPendingFd >= 0 && here > 0) {
            // The path of a file of the folder made before, in this one.
            const std::string name = Name(true);
            if (linkat(mPendingFd, mPendingName.c_str(), dirFd, name.c_str(), 0) == 0) {
                ++mFiles;
                --here;
            }
            close(mPendingFd);
            mPendingFd = -1;
        }
        for (uint64_t i = 0; i < here;) {
            const uint64_t made = File(dirFd, here - i);
            if (!made)
                return false;
            i += made;
        }
        uint64_t rest = budget - here;

        // Subfolders: a few, weighted randomly; some stay empty.
        unsigned subs = rest ? 1 + static_cast<unsigned>(mRandom.Below(rest > 5000 ? 12 : 6)) : 0;
        if (mRandom.Below(20) == 0)
            ++subs; // an empty folder now and then
        std::vector<double> weights(subs);
        double sum = 0;
        for (auto &w : weights)
            sum += (w = mRandom.Unit() + 0.05);
        for (unsigned s = 0; s < subs; ++s) {
            uint64_t share = s + 1 == subs ? rest : static_cast<uint64_t>(static_cast<double>(rest) * weights[s] / sum);
            share = std::min(share, rest);
            rest -= share;
            const std::string name = Name(false);
            if (mkdirat(dirFd, name.c_str(), 0755) != 0) {
                if (errno == EEXIST) {
                    rest += share; // an unlucky repeat of a name: give the files to a sibling
                    continue;
                }
                return Fail("mkdir", name);
            }
            ++mFolders;
            const int sub = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub < 0)
                return Fail("open", name);
            const bool ok = Folder(sub, share, depth + 1);
            close(sub);
            if (!ok)
                return false;
        }
        // Whatever a repeated name left over stays here.
        while (rest > 0) {
            const uint64_t made = File(dirFd, rest);
            if (!made)
                return false;
            rest -= std::min(made, rest);
        }
        return true;
    }

    uint64_t mFiles = 0, mFolders = 0, mBytes = 0;

private:
    static constexpr int kMaxDepth = 14;

    std::string Name(bool file)
    {
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz_-ABCDEFGHIJKLMN";
        // Lengths cluster around 8 to 12 with a tail to 30.
        const size_t len = 3 + mRandom.Below(8) + mRandom.Below(8) + (mRandom.Below(8) == 0 ? mRandom.Below(14) : 0);
        std::string name;
        name.reserve(len + 8);
        for (size_t i = 0; i < len; ++i)
            name += kChars[mRandom.Below(sizeof kChars - 1)];
        if (file && mRealNames) {
            if (std::string real; RealName(name, real))
                return real;
        }
        if (file) {
            uint64_t pick = mRandom.Below(mWeights);
            for (const auto &e : kExtensions) {
                if (pick < e.weight) {
                    name += e.text;
                    break;
                }
                pick -= e.weight;
            }
        }
        return name;
    }

    // One name in 8 takes a form of a real home folder or /usr; false for an ordinary one.
    bool RealName(const std::string &base, std::string &name)
    {
        const uint64_t kind = mRandom.Below(100);
        if (kind >= 13)
            return false;
        char text[160];
        if (kind < 3) { // a dotfile or dot-folder file: its whole name is its extension
            name = "." + base + (mRandom.Below(3) == 0 ? "rc" : "");
        } else if (kind < 6) { // numbered logs and backups: syslog.3, messages.2.gz, notes.txt.1
            static const char *const kLogs[] = {"syslog", "messages", "kern.log", "auth.log", "notes.txt", "Xorg.0.log"};
            std::snprintf(text, sizeof text, "%s.%u%s", kLogs[mRandom.Below(6)],
                          static_cast<unsigned>(1 + mRandom.Below(mRandom.Below(4) == 0 ? 400 : 12)),
                          mRandom.Below(3) == 0 ? ".gz" : "");
            name = text;
        } else if (kind < 8) { // versioned libraries and programs
            std::snprintf(text, sizeof text, "lib%s.so.%u.%u.%u", base.c_str(), static_cast<unsigned>(mRandom.Below(40)),
                          static_cast<unsigned>(mRandom.Below(30)), static_cast<unsigned>(mRandom.Below(300)));
            name = text;
        } else if (kind < 10) { // maildir messages: host, size and flags after the last dot
            std::snprintf(text, sizeof text, "17%08u.M%uP%u.mail%u.example.org,S=%u,W=%u:2,%s",
                          static_cast<unsigned>(mRandom.Below(100000000)), static_cast<unsigned>(mRandom.Below(999999)),
                          static_cast<unsigned>(mRandom.Below(99999)), static_cast<unsigned>(mRandom.Below(4)),
                          static_cast<unsigned>(mRandom.Below(200000)), static_cast<unsigned>(mRandom.Below(210000)),
                          mRandom.Below(2) ? "S" : "RS");
            name = text;
        } else { // cache and version-control objects: hex names, no extension
            static const char kHex[] = "0123456789abcdef";
            name.clear();
            for (int i = 0; i < 38; ++i)
                name += kHex[mRandom.Below(16)];
        }
        return true;
    }

    // Makes a file and, with --links, maybe more paths of it (never more than `room`); the
    // number of paths made (one for a name that kept repeating), 0 on an error.
    uint64_t File(int dirFd, uint64_t room) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string name = Name(true);
            const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return Fail("create", name);
            }
            // 1 in 20 empty; otherwise log-uniform from 1 byte to 64 MB.
            uint64_t size = 0;
            if (mRandom.Below(20) != 0)
                size = static_cast<uint64_t>(std::exp2(mRandom.Unit() * 26.0));
            if (size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
                close(fd);
                return Fail("ftruncate", name) ? 1 : 0;
            }
            if (mLinks && size && mRandom.Below(10) == 0 &&
                fallocate(fd, FALLOC_FL_KEEP_SIZE, 0,
                          static_cast<off_t>(std::min<uint64_t>(size, 64 << 10))) != 0) {
                close(fd);
                return Fail("fallocate", name) ? 1 : 0;
            }
            close(fd);
            ++mFiles;
            mBytes += size;
            uint64_t made = 1;
            if (mLinks && room > 1 && mRandom.Below(20) == 0) {
                const uint64_t paths = std::min<uint64_t>(2 + mRandom.Below(19), room);
                for (uint64_t k = 1; k < paths; ++k) {
                    const std::string other = Name(true);
                    if (linkat(dirFd, name.c_str(), dirFd, other.c_str(), 0) != 0) {
                        if (errno == EEXIST)
                            continue;
                        return Fail("link", other) ? 1 : 0;
                    }
                    ++mFiles;
                    ++made;
                }
                if (mPendingFd < 0 && mRandom.Below(2) == 0) {
                    mPendingFd = dup(dirFd);
                    mPendingName = name;
                }
            }
            return made;
        }
        return 1; // eight repeats in a row: leave this one out
    }

    bool Fail(const char *what, const std::string &name)
    {
        std::fprintf(stderr, "kf_gentree: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
        return false;
    }

    Random mRandom;
    bool mRealNames;
    bool mLinks;
    int mPendingFd = -1; // a folder holding a file that gets a path in the next folder made
    std::string mPendingName;
    uint64_t mWeights = 0;
};

int Usage()
{
    std::fprintf(stderr, "usage: kf_gentree [--seed S] [--names synthetic|real] [--links] FILES DIR\n"
                         "  writes about FILES sparse files in a new or empty folder DIR\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    uint64_t seed = 1;
    bool realNames = false;
    bool links = false;
    std::vector<const char *> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "real") == 0)
            realNames = (++i, true);
        else if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "synthetic") == 0)
            realNames = (++i, false);
        else if (std::strcmp(argv[i], "--links") == 0)
            links = true;
        else if (argv[i][0] == '-')
            return Usage();
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2)
        return Usage();
    char *end = nullptr;
    const uint64_t files = std::strtoull(args[0], &end, 10);
    if (!end || *end || files == 0)
        return Usage();
    const char *dir = args[1];
    if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "kf_gentree: cannot create %s: %s\n", dir, std::strerror(errno));
        return 1;
    }
    // Refuse to mix a new tree into existing files: the counts would be wrong.
    if (DIR *listing = opendir(dir)) {
        int entries = 0;
        while (const dirent *d = readdir(listing))
            entries += std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0;
        closedir(listing);
        if (entries) {
            std::fprintf(stderr, "kf_gentree: %s is not empty\n", dir);
            return 1;
        }
    }
    const int root = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::fprintf(stderr, "kf_gentree: cannot open %s: %s\n", dir, std::strerror(errno));
        return 1;
    }
    Generator gen(seed, realNames, links);
    const bool ok = gen.Folder(root, files, 0);
    close(root);
    std::printf("files %" PRIu64 " folders %" PRIu64 " bytes %" PRIu64 "\n", gen.mFiles, gen.mFolders, gen.mBytes);
    return ok ? 0 : 1;
}
