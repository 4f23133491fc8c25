// A saved analysis, from its bytes through the archive to the records. An input that starts
// like a zip archive ("PK") is the file itself; any other input is the document, put into an
// archive with its checksum right, so that the fuzzer's changes reach the XML and the records.
//
// What must hold: a load either fails with a message and leaves no analysis, or gives a tree
// whose links, names and values are sound; and what a load gave is written and loaded again
// to the very same document.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "engine/TAnalysisFile.h"
#include "engine/TKestrafold.h"

namespace {

void CheckTree(const kf::TKestrafold &engine)
{
    if (engine.sDrive.empty() || engine.sDrive.front() != '/' || engine.sDrive.back() != '/')
        kf::fuzz::Broken("an analysed path that is no absolute folder");
    std::vector<std::pair<const kf::TFoldInfo::List *, const kf::TFoldInfo *>> stack{
        {&engine.FoldList, nullptr}};
    size_t checked = 0;
    while (!stack.empty()) {
        const auto [list, parent] = stack.back();
        stack.pop_back();
        for (const kf::TFoldInfo *r : *list) {
            if (!r || r->PFoldInfo != parent)
                kf::fuzz::Broken("a record that does not point at its folder");
            const std::string_view name = r->sName();
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
                kf::fuzz::Broken("a record name that is no file name");
            if (r->isFolder() != (r->SubList() != nullptr))
                kf::fuzz::Broken("a folder without its list, or a file with one");
            if (!(r->cSize >= 0 && r->cSize <= kf::kMaxFileBytes) || !std::isfinite(r->LMDate))
                kf::fuzz::Broken("a size or time that is no value");
            if (++checked < 64 && engine.FullName(r).rfind(engine.sDrive, 0) != 0)
                kf::fuzz::Broken("a full name outside the analysed path");
            if (r->isFolder())
                stack.emplace_back(r->SubList(), r);
        }
    }
}

std::string Load(kf::TKestrafold &engine, std::string_view archive, kf::TLoadResult &result)
{
    kf::fuzz::TMemoryFile file(reinterpret_cast<const uint8_t *>(archive.data()), archive.size());
    std::string message;
    result = engine.LoadFromFile(file.Path(), message);
    return message;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Small enough that no input of the fuzzer's size takes long or much memory.
    kf::TLoadLimits &limits = kf::LoadLimits();
    limits.maxDocumentBytes = 64u << 20;
    limits.memoryAvailable = 256u << 20;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int initialized =
        LLVMFuzzerInitialize(nullptr, nullptr); // the replay has no fuzzer to call it
    (void)initialized;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const bool archive = bytes.substr(0, 2) == "PK";
    kf::TKestrafold engine;
    kf::TLoadResult result;
    const std::string message =
        Load(engine, archive ? std::string(bytes) : kf::fuzz::StoredZip("x.xml", bytes), result);
    if (result != kf::TLoadResult::Loaded) {
        if (message.empty() || !engine.FoldList.empty() || !engine.sDrive.empty())
            kf::fuzz::Broken("a failed load without a message, or with an analysis left");
        return 0;
    }
    CheckTree(engine);
    const std::string written = kf::TAnalysisWriter::Document(engine);
    kf::TKestrafold again;
    const std::string note = Load(again, kf::fuzz::StoredZip("x.xml", written), result);
    if (result != kf::TLoadResult::Loaded || kf::TAnalysisWriter::Document(again) != written)
        kf::fuzz::Broken(("what a load gave does not load back as itself: " + note).c_str());
    return 0;
}
