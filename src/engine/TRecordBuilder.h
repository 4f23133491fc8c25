#pragma once
// The one way records are made: by the scan, the custom scan, the update, the load and the
// file operations, so that they all make the same records of the same entries.
//
// A builder puts records into one arena and types them through a TTypeLookup shared by the
// builders of one run. Type names come from Qt's MIME database, and Qt keeps data of its own
// for every thread that calls into it, which a pool thread Qt did not start may leave behind
// when it ends. So only the thread that runs the work may ask the database; the other threads
// take what that thread and the database's own file-name patterns answered (nearly every
// extension), and leave it the records of the few extensions only the database can answer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/TDirEntry.h"
#include "engine/TFoldInfo.h"
#include "engine/TKestrafold.h"

namespace kf {

class TKestrafold;
class TRecordArena;

// Extension (exact bytes) -> type index, for the builders of one run.
class TTypeLookup {
public:
    explicit TTypeLookup(bool ownIcons);

    // The type index of `ext`. When only the database can answer and `mayAsk` is false, the
    // extension is queued for the asking thread and the result is false.
    bool Find(std::string_view ext, bool mayAsk, uint32_t &index);
    // Whether extensions wait for the asking thread, and their answers (on that thread).
    [[nodiscard]] bool HasQueued() const { return mHasQueued.load(std::memory_order_relaxed); }
    void AnswerQueued();

private:
    uint32_t IndexOf(std::string_view ext, bool mayAsk, bool &answered) const;

    const bool mOwnIcons;
    const uint32_t mGeneric; // the row of every type the database does not know
    std::mutex mMutex;
    std::unordered_map<std::string, uint32_t> mKnown;
    std::unordered_set<std::string> mQueued;
    std::atomic<bool> mHasQueued{false};
};

class TRecordBuilder {
public:
    // A builder of one thread of a run: records go to `arena`, types through `types`; `mayAsk`
    // tells whether this thread may ask the MIME database.
    TRecordBuilder(const TKestrafold &engine, TRecordArena &arena, TTypeLookup &types, bool mayAsk);
    // A builder on the calling thread, into the analysis' own arena (file operations, the load).
    explicit TRecordBuilder(TKestrafold &engine);
    ~TRecordBuilder();
    TRecordBuilder(const TRecordBuilder &) = delete;
    TRecordBuilder &operator=(const TRecordBuilder &) = delete;

    // The record of a directory entry (its name is entry.sName) under `parent` (none at the
    // top), with the entry's attributes, dates and owner; a file also its size, size on disk
    // and type, and it counts in the parent's cFiles. Not yet in any list.
    TFolderRec *Folder(const TDirEntry &entry, TFoldInfo *parent);
    TFoldInfo *File(const TDirEntry &entry, TFoldInfo *parent);
    // Records of a name alone (a saved analysis gives the rest field by field): the folder
    // type, or the given type index; a file counts in the parent's cFiles.
    TFolderRec *NamedFolder(std::string_view name, TFoldInfo *parent);
    TFoldInfo *NamedFile(std::string_view name, uint32_t typeIndex, TFoldInfo *parent);
    // What the disk says of the entry now replaces a kept record's state; name, type and
    // owner stay.
    void Refresh(TFoldInfo &rec, const TDirEntry &entry);

    // The files this builder met with more than one link, and kept records that have one link
    // now (a null id), for the analysis' link table (TKestrafold::MergeLinks): builders run on
    // several threads, the table is filled on one.
    [[nodiscard]] TLinkList &Links() { return mLinks; }

    // The type index of a file with the extension; none (false) when this thread may not ask
    // and only the database can answer.
    bool FileType(std::string_view ext, uint32_t &index);
    // Types the records this builder had to leave untyped. On the asking thread, after the
    // other threads of the run are done.
    void Finish();

private:
    TRecordArena &mArena;
    std::unique_ptr<TTypeLookup> mOwnTypes;
    TTypeLookup &mTypes;
    const bool mMayAsk;
    const uint32_t mFolderType;
    const uint32_t mClusterSize;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    // This thread's answers for the extensions of known types, without a lock.
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> mCache;
    std::vector<TFoldInfo *> mUntyped;
    TLinkList mLinks;
    void NoteLinks(TFoldInfo *rec, const TDirEntry &entry);
};

} // namespace kf
