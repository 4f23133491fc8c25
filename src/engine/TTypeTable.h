#pragma once
// Process-wide table of (type name, icon index) pairs that records refer to by index.
//
// Records of every analysis share it, so a million ".txt" files hold one index instead of a
// million strings. A type the MIME database does not know is one shared generic row whose name
// each record spells from its own extension ("XYZ File"), so tens of thousands of unknown
// extensions cost no rows at all. The table only grows; an index stays valid for the life of
// the process and can be read from any thread while another thread appends. It never fails:
// once full, further types share the generic row (and Overflows() counts them).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <QHash>
#include <QString>

namespace kf {

class TTypeTable {
public:
    struct Entry {
        QString sType; // empty for a generic row
        int32_t iIcon = 0;
        bool bGeneric = false; // the name is GenericTypeName of the record's extension
    };

    // Records keep the index in 23 bits.
    static constexpr uint32_t kMaxEntries = 1u << 22;

    static TTypeTable &Instance();

    // The index of the pair, added when it is new; the generic row of the icon once the table
    // is full.
    uint32_t Intern(const QString &sType, int32_t iIcon);
    // The generic row of the icon.
    uint32_t InternGeneric(int32_t iIcon);
    [[nodiscard]] const Entry &At(uint32_t index) const;

    // The folder type "File Folder" with the given icon.
    uint32_t FolderType(int32_t iIcon) { return Intern(QStringLiteral("File Folder"), iIcon); }

    // How many times a type found the table full and took a generic row instead.
    [[nodiscard]] uint64_t Overflows() const { return mOverflows.load(std::memory_order_relaxed); }
    // A smaller limit than kMaxEntries (tests reach a full table with it); kMaxEntries again
    // restores the normal one.
    void SetLimit(uint32_t limit);

private:
    TTypeTable();
    ~TTypeTable();
    uint32_t Add(const Entry &entry); // under mMutex
    static constexpr uint32_t kBlockBits = 10;
    static constexpr uint32_t kBlockSize = 1u << kBlockBits;
    static constexpr uint32_t kBlocks = kMaxEntries / kBlockSize;

    std::mutex mMutex;
    QHash<QPair<QString, int32_t>, uint32_t> mIndex;
    QHash<int32_t, uint32_t> mGeneric; // icon -> its generic row
    std::unique_ptr<std::atomic<Entry *>[]> mBlocks;
    uint32_t mCount = 0;
    uint32_t mLimit = kMaxEntries;
    uint32_t mFallback = 0; // the generic row taken when full
    std::atomic<uint64_t> mOverflows{0};
};

} // namespace kf
