/*
 * Makes records for scans, updates and loads, and types files by extension. TTypeLookup tries the
 * quick file-name patterns first, then a locked map of earlier database answers. Failing both, it
 * either asks the MIME database or queues the extension for the thread allowed to ask. Each
 * TRecordBuilder puts an unlocked cache of its own in front of that and remembers the files it
 * could not type. Finish types those files on the asking thread. Files with several links are
 * collected for the analysis' link table.
 */
#include "engine/TRecordBuilder.h"

#include "engine/TKestrafold.h"
#include "engine/TRecordArena.h"
#include "engine/TTypeTable.h"
#include "platform/ShellTypes.h"

namespace kf {

// Interned once, with the own icon or the platform's generic one, so every type the database does
// not know shares one row.
TTypeLookup::TTypeLookup(bool ownIcons)
    : mOwnIcons(ownIcons),
      mGeneric(TTypeTable::Instance().InternGeneric(ownIcons ? kOwnFileIcon : GenericFileIconIndex()))
{
}

// Gives 0 with `answered` false only when the quick lookup fails and asking is not allowed;
// otherwise `answered` is true.
uint32_t TTypeLookup::IndexOf(std::string_view ext, bool mayAsk, bool &answered) const
{
    TExtType type;
    if (!QuickTypeOfExt(ext, type)) {
        if (!mayAsk) {
            answered = false;
            return 0;
        }
        type = TypeOfExt(ext);
    }
    answered = true;
    if (type.bGeneric)
        return mGeneric;
    return TTypeTable::Instance().Intern(type.sType, mOwnIcons ? kOwnFileIcon : type.iIcon);
}

bool TTypeLookup::Find(std::string_view ext, bool mayAsk, uint32_t &index)
{
    // What the file-name patterns answer is not kept here: it is answered again as cheaply.
    bool answered = false;
    index = IndexOf(ext, false, answered);
    if (answered)
        return true;
    std::string key(ext);
    {
        std::lock_guard lock(mMutex);
        // A key found here was answered earlier by a thread that may ask.
        if (const auto it = mKnown.find(key); it != mKnown.end()) {
            index = it->second;
            return true;
        }
        if (!mayAsk) {
            // The set drops duplicates, so an extension met by many threads is asked for once.
            mQueued.insert(std::move(key));
            mHasQueued.store(true, std::memory_order_relaxed);
            return false;
        }
    }
    // Asked outside the lock, so other threads keep finding answers during the slow database call.
    const uint32_t found = IndexOf(ext, true, answered);
    std::lock_guard lock(mMutex);
    // If another caller stored the key meanwhile, emplace keeps the first value and `index` takes
    // it, so every builder sees one index per extension.
    index = mKnown.emplace(std::move(key), found).first->second;
    return true;
}

void TTypeLookup::AnswerQueued()
{
    std::unordered_set<std::string> queued;
    {
        std::lock_guard lock(mMutex);
        // Swapped out under the lock, with the flag cleared at the same time, so new extensions
        // can be queued while these are answered.
        queued.swap(mQueued);
        mHasQueued.store(false, std::memory_order_relaxed);
    }
    // Find with asking allowed fills mKnown. An extension already answered there is only looked
    // up.
    for (const std::string &ext : queued) {
        uint32_t index = 0;
        (void)Find(ext, true, index);
    }
}

TRecordBuilder::TRecordBuilder(const TKestrafold &engine, TRecordArena &arena, TTypeLookup &types, bool mayAsk)
    : mArena(arena), mTypes(types), mMayAsk(mayAsk), mFolderType(engine.FolderTypeIndex()),
      mClusterSize(engine.iClustSize)
{
}

// This builder owns its lookup. mOwnTypes is declared before mTypes, so it exists when mTypes
// binds to it. The other constructor leaves mOwnTypes null.
TRecordBuilder::TRecordBuilder(TKestrafold &engine)
    : mArena(engine.Arena()), mOwnTypes(std::make_unique<TTypeLookup>(engine.OwnIcons())), mTypes(*mOwnTypes),
      mMayAsk(true), mFolderType(engine.FolderTypeIndex()), mClusterSize(engine.iClustSize)
{
}

TRecordBuilder::~TRecordBuilder() = default;

bool TRecordBuilder::FileType(std::string_view ext, uint32_t &index)
{
    // Most files share their extension with many before them: answered here without a lock.
    // Extensions the database does not know (nearly every dotfile, numbered or versioned name)
    // are not kept: there are tens of thousands of them, and the patterns say so as quickly.
    if (const auto it = mCache.find(ext); it != mCache.end()) {
        index = it->second;
        return true;
    }
    // False means the extension was queued. Nothing is cached, so a later call goes to mTypes
    // again.
    if (!mTypes.Find(ext, mMayAsk, index))
        return false;
    if (!TTypeTable::Instance().At(index).bGeneric)
        mCache.emplace(std::string(ext), index);
    return true;
}

TFolderRec *TRecordBuilder::NamedFolder(std::string_view name, TFoldInfo *parent)
{
    TFolderRec *rec = mArena.NewFolder(name);
    rec->SetTypeIndex(mFolderType);
    rec->PFoldInfo = parent;
    return rec;
}

TFoldInfo *TRecordBuilder::NamedFile(std::string_view name, uint32_t typeIndex, TFoldInfo *parent)
{
    TFoldInfo *rec = mArena.NewFile(name);
    rec->SetTypeIndex(typeIndex);
    rec->PFoldInfo = parent;
    // Only files raise cFiles; NamedFolder leaves the parent's counts alone.
    if (parent)
        parent->SetcFiles(parent->cFiles() + 1);
    return rec;
}

TFolderRec *TRecordBuilder::Folder(const TDirEntry &entry, TFoldInfo *parent)
{
    TFolderRec *rec = NamedFolder(entry.sName, parent);
    TakeEntryState(*rec, entry, mClusterSize);
    rec->SetUid(entry.iUid);
    return rec;
}

TFoldInfo *TRecordBuilder::File(const TDirEntry &entry, TFoldInfo *parent)
{
    uint32_t type = 0;
    // A file left untyped keeps type index 0 until Finish.
    const bool typed = FileType(ExtOfName(entry.sName), type);
    TFoldInfo *rec = NamedFile(entry.sName, type, parent);
    if (!typed)
        mUntyped.push_back(rec); // until the asking thread has the answer
    TakeEntryState(*rec, entry, mClusterSize);
    rec->SetUid(entry.iUid);
    // Single-link files are not noted here. Refresh notes a record only when it has links now or
    // had them before.
    if (entry.nLinks > 1)
        NoteLinks(rec, entry);
    return rec;
}

void TRecordBuilder::NoteLinks(TFoldInfo *rec, const TDirEntry &entry)
{
    // Refresh also calls this for records that were linked before. A null TLinkId tells the link
    // table that the record now has one link.
    if (entry.nLinks > 1)
        mLinks.push_back({rec, TLinkId{static_cast<uint64_t>(entry.dev), static_cast<uint64_t>(entry.ino)}});
    else
        mLinks.push_back({rec, TLinkId{}});
}

void TRecordBuilder::Refresh(TFoldInfo &rec, const TDirEntry &entry)
{
    TakeEntryState(rec, entry, mClusterSize);
    // The path may lead to another file now, or its other links may be gone.
    if (entry.nLinks > 1 || rec.bLinked)
        NoteLinks(&rec, entry);
}

void TRecordBuilder::Finish()
{
    // With asking allowed, Find always returns true, so every record left untyped gets a type
    // here.
    for (TFoldInfo *rec : mUntyped) {
        uint32_t index = 0;
        if (mTypes.Find(rec->sExt(), true, index))
            rec->SetTypeIndex(index);
    }
    // Cleared, so a second Finish does nothing.
    mUntyped.clear();
}

} // namespace kf
