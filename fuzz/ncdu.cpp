// An ncdu export, from its bytes (plain JSON, or gzip data) to the records.
//
// What must hold: a load either fails with a message and leaves no analysis, or gives a tree
// whose links and names are sound; and what a load gave, written as an export and loaded
// again, gives the same export.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "engine/TAnalysisFile.h"
#include "engine/TKestrafold.h"
#include "engine/TNcduFile.h"

namespace {

// Walks the tree with an explicit stack of (list, expected parent) pairs rather than recursion, so
// nesting as deep as maxNesting allows cannot overflow the call stack. Records in the top list
// must have a null parent.
void CheckTree(const kf::TKestrafold &engine) {
    if (engine.sDrive.empty() || engine.sDrive.front() != '/' || engine.sDrive.back() != '/')
        kf::fuzz::Broken("an analysed path that is no absolute folder");
    std::vector<std::pair<const kf::TFoldInfo::List *, const kf::TFoldInfo *>> stack{
        {&engine.FoldList, nullptr}};
    while (!stack.empty()) {
        const auto [list, parent] = stack.back();
        stack.pop_back();
        for (const kf::TFoldInfo *r : *list) {
            if (!r || r->PFoldInfo != parent)
                kf::fuzz::Broken("a record that does not point at its folder");
            const std::string_view name = r->sName();
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
                kf::fuzz::Broken("a record name that is no file name");
            if (!(r->cSize >= 0) || !(r->cASize() >= 0) || !std::isfinite(r->LMDate))
                kf::fuzz::Broken("a size or time that is no value");
            // A record marked as a hard link counted elsewhere must also be marked as linked.
            if (r->bLinkDup && !r->bLinked)
                kf::fuzz::Broken("a hard link counted elsewhere without its file");
            if (r->isFolder())
                stack.emplace_back(r->SubList(), r);
        }
    }
}

// A loaded analysis must always export, so a failed save aborts. The file is read back whole so
// that two exports can be compared as text.
std::string Export(const kf::TKestrafold &engine, const std::string &path) {
    std::string error;
    if (!kf::SaveNcduExport(engine, path, error))
        kf::fuzz::Broken(("an analysis that cannot be exported: " + error).c_str());
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The time of the export is the one thing two exports may not share.
    const size_t at = text.find("\"timestamp\":");
    // Erases from the key up to the next '}', which stays. If the key is absent, find from npos
    // gives npos and nothing is erased.
    const size_t end = text.find('}', at);
    if (at != std::string::npos && end != std::string::npos)
        text.erase(at, end - at);
    return text;
}

} // namespace

// 64u << 20 is 64 MiB of document and 256u << 20 is 256 MiB of memory. The nesting limit also caps
// how deep CheckTree's stack grows.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    kf::TLoadLimits &limits = kf::LoadLimits();
    limits.maxDocumentBytes = 64u << 20;
    limits.memoryAvailable = 256u << 20;
    limits.maxNesting = 4096;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The static initializer runs once per process, so the replay driver, which never calls
    // LLVMFuzzerInitialize, gets the same limits.
    static const int initialized = LLVMFuzzerInitialize(nullptr, nullptr);
    (void)initialized;
    kf::fuzz::TMemoryFile file(data, size);
    kf::TKestrafold engine;
    std::string message;
    const kf::TLoadResult result = kf::LoadNcduExport(engine, file.Path(), message);
    // A failed load must come with a message and leave the engine with no drive and no records.
    if (result != kf::TLoadResult::Loaded) {
        if (message.empty() || !engine.FoldList.empty() || !engine.sDrive.empty())
            kf::fuzz::Broken("a failed load without a message, or with an analysis left");
        return 0;
    }
    CheckTree(engine);
    // mkstemp creates the file under a unique name. It is closed at once because the export writes
    // by path. If no file can be made, the input is skipped.
    char temp[] = "/tmp/kf-fuzz-ncdu-XXXXXX";
    const int fd = mkstemp(temp);
    if (fd < 0)
        return 0;
    close(fd);
    const std::string first = Export(engine, temp);
    kf::TKestrafold again;
    if (kf::LoadNcduExport(again, temp, message) != kf::TLoadResult::Loaded) {
        // The temporary file is removed before Broken, since abort runs no cleanup.
        unlink(temp);
        kf::fuzz::Broken(("an export of ours that does not load: " + message).c_str());
    }
    // The second export overwrites the same file. Equal text shows that export and reload reach a
    // fixed point after one round.
    const std::string second = Export(again, temp);
    unlink(temp);
    if (first != second)
        kf::fuzz::Broken("what a load gave does not export the same twice");
    return 0;
}
