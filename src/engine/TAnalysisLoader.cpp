// Reading a saved analysis: the archive is opened read-only and its document streamed out of
// it straight into records, built the way the scanner builds them, so that a load and the scan
// it came from make the same tree. Nothing is ever written, renamed or extracted.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <zip.h>

#include "common/Timestamp.h"
#include "engine/AnalysisText.h"
#include "engine/TAnalysisFile.h"
#include "engine/TKestrafold.h"
#include "engine/TRecordBuilder.h"
#include "engine/TTypeTable.h"
#include "engine/TXmlPullReader.h"
#include "platform/MemoryAvailable.h"
#include "platform/ShellTypes.h"

namespace kf {

namespace {

bool EndsWithXml(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string ext(name.substr(name.size() - 4));
    for (char &c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == ".xml";
}

// The entry holding the document: the one named after the archive, else the only ".xml"
// entry with no folder part; -1 when there is none.
zip_int64_t DocumentEntry(zip_t *zip, const std::string &path, std::string &name)
{
    const std::string wanted = AnalysisEntryName(path);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    zip_int64_t single = -1;
    int candidates = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *entry = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!entry)
            continue;
        const std::string_view n(entry);
        if (n == wanted) {
            name = wanted;
            return i;
        }
        if (EndsWithXml(n) && n.find('/') == std::string_view::npos &&
            n.find('\\') == std::string_view::npos) {
            ++candidates;
            single = i;
            name = n;
        }
    }
    return candidates == 1 ? single : -1;
}

// What a record name must be for GetPath and the file operations to stay inside the folder,
// and for a file system to hold it (255 bytes at most).
bool IsRecordName(std::string_view name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// How far a load may go, fixed when it starts: what the archive says it holds and the memory
// the machine has to spare.
struct TLoadBudget {
    TLoadLimits limits;
    uint64_t documentBytes = 0;          // the entry's size, unpacked
    uint64_t storedBytes = 0;            // and as stored in the archive
    uint64_t memory = 0;                 // available to the records
    const uint64_t *bytesRead = nullptr; // of the document, so far
};

class TLoader {
public:
    TLoader(TKestrafold &engine, TXmlTokens &reader, const TLoadBudget &budget)
        : e(engine), r(reader), mBudget(budget)
    {
    }
    bool Run();
    std::string error;
    uint64_t badValues = 0;
    uint64_t badNames = 0;      // exact names (NameEnc) that were not base64: the readable Name was taken
    bool notWellFormed = false; // the reader refused the document (not a limit, not a value)

private:
    enum class TextOf { None, Drive, CustScan, Attr };
    struct Frame {
        TFoldInfo::List *list; // filled when the level closes, from the scratch list of its depth
        TFoldInfo *parent;
        TFoldInfo *current;
    };

    bool Start();
    bool End();
    bool RecordName(std::string &name);
    uint32_t FileType(std::string_view ext, std::string_view type);
    double Day(std::string_view text);
    double Size(std::string_view text);
    void LinkId(TFoldInfo *rec);

public:
    // The files with more than one link, for the analysis' table once the load is done (one
    // sort, not one per file).
    TLinkList links;

private:
    void Filters();
    void ReadState(TFoldInfo *folder);
    // The limits, each refusing with a message that names the cause.
    bool NestingAllowed(size_t depth);
    bool RecordCountAllowed();
    bool MemoryAllowed();
    std::string AtLine() const { return "line " + std::to_string(r.Line()) + ": "; }

    TKestrafold &e;
    TXmlTokens &r;
    const TLoadBudget &mBudget;
    std::optional<TRecordBuilder> mBuilder; // made once the analysed path is known
    std::vector<Frame> mFrames;
    // The records of each open level, collected here and copied to the level's list, exactly as
    // long as it needs, when it closes (lists grown slot by slot would waste a third).
    std::vector<TFoldInfo::List> mScratch;
    TFoldInfo::List &Scratch() { return mScratch[mFrames.size() - 1]; }
    void PushFrame(const Frame &f)
    {
        mFrames.push_back(f);
        if (mScratch.size() < mFrames.size())
            mScratch.emplace_back();
        Scratch().clear();
    }
    void PopFrame()
    {
        TFoldInfo::List &scratch = Scratch();
        mFrames.back().list->assign(scratch.begin(), scratch.end());
        scratch.clear();
        if (scratch.capacity() > 256) // the room of one big folder is not kept for the rest of the load
            TFoldInfo::List().swap(scratch);
        mFrames.pop_back();
    }
    size_t mSkipDepth = 0;
    TextOf mTextOf = TextOf::None;
    size_t mTextDepth = 0;
    std::string mText;
    std::string mDriveEnc;
    std::string mDriveState, mDriveError;
    bool mHaveDrive = false;
    uint64_t mFiles = 0, mFolders = 0;
    std::string mKey;
    std::unordered_map<std::string, uint32_t> mTypes;
    std::string mName;
    std::string mLastDayText;
    double mLastDay = 0;
};

bool TLoader::NestingAllowed(size_t depth)
{
    if (depth <= mBudget.limits.maxNesting)
        return true;
    error = AtLine() + "elements nested more than " + std::to_string(mBudget.limits.maxNesting) +
            " deep, deeper than any real folder tree";
    return false;
}

// A record takes some bytes of the document and, packed, some of the archive: a document
// with far more records than its size can describe is made to blow up, and is refused while
// it is still small.
bool TLoader::RecordCountAllowed()
{
    const TLoadLimits &l = mBudget.limits;
    const uint64_t records = mFiles + mFolders;
    const uint64_t read = mBudget.bytesRead ? *mBudget.bytesRead : 0;
    if (records > l.recordSlack && (records - l.recordSlack) * l.minBytesPerRecord > read) {
        error = AtLine() + std::to_string(records) + " records in the first " + std::to_string(read) +
                " bytes of the document: more than real records can fill (a record bomb?)";
        return false;
    }
    if (records > l.recordSlack &&
        records - l.recordSlack > l.maxRecordsPerStoredByte * mBudget.storedBytes) {
        error = AtLine() + "more than " + std::to_string(records) + " records in an archive of " +
                std::to_string(mBudget.storedBytes) +
                " packed bytes: more than real records can be packed into (a record bomb?)";
        return false;
    }
    return true;
}

// The records, their list slots and their types, so far and as the rest of the document
// promises at the same rate, against the memory there is.
bool TLoader::MemoryAllowed()
{
    const uint64_t records = mFiles + mFolders;
    const uint64_t used = e.Arena().BytesReserved() + records * 16 + mTypes.size() * 160;
    const uint64_t read = mBudget.bytesRead ? *mBudget.bytesRead : 0;
    auto mib = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; };
    if (used > mBudget.memory) {
        error = AtLine() + "the analysis needs more memory than there is available (" + mib(used) +
                " so far, " + mib(mBudget.memory) + " available)";
        return false;
    }
    // Judged once an eighth of the document is read, so that the rate is a fair guess.
    if (read > (64u << 20) && read > mBudget.documentBytes / 8) {
        const double projected = static_cast<double>(used) * static_cast<double>(mBudget.documentBytes) /
                                 static_cast<double>(read);
        if (projected > static_cast<double>(mBudget.memory)) {
            error = AtLine() + "the analysis would need about " + mib(static_cast<uint64_t>(projected)) +
                    " of memory, more than there is available (" + mib(mBudget.memory) + ")";
            return false;
        }
    }
    return true;
}

bool TLoader::RecordName(std::string &name)
{
    bool exact = false;
    const std::string_view enc = r.Attribute("NameEnc", &exact);
    if (exact && !Base64Decode(enc, name)) {
        ++badNames;
        exact = false;
    }
    if (!exact)
        name.assign(r.Attribute("Name"));
    if (!IsRecordName(name)) {
        error = "line " + std::to_string(r.Line()) + ": the name \"" + name +
                "\" cannot be a file or folder name";
        return false;
    }
    return true;
}

uint32_t TLoader::FileType(std::string_view ext, std::string_view type)
{
    mKey.assign(type);
    mKey += '\x01';
    mKey.append(ext);
    if (auto it = mTypes.find(mKey); it != mTypes.end())
        return it->second;
    const int32_t icon = e.OwnIcons() ? kOwnFileIcon : IconIndexOfExt(ext);
    const QString name = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
    // A type the database does not know is spelt from the extension, as a scan spells it: all
    // of them share one row of the type table.
    const uint32_t index = name == GenericTypeName(ext) ? TTypeTable::Instance().InternGeneric(icon)
                                                        : TTypeTable::Instance().Intern(name, icon);
    mTypes.emplace(mKey, index);
    return index;
}

double TLoader::Day(std::string_view text)
{
    // A record's three times are often the same text, and so are its neighbours'.
    if (!text.empty() && text == mLastDayText)
        return mLastDay;
    double day = 0;
    // Beyond some ten thousand years either way a day count is no file time, and its
    // conversions to text would overflow.
    if (!ParseDayTimeText(text, day) || !(std::fabs(day) <= kMaxDayCount)) {
        ++badValues;
        return kDay1900;
    }
    mLastDayText.assign(text);
    mLastDay = day;
    return day;
}

void TLoader::LinkId(TFoldInfo *rec)
{
    // A file with more than one link names its device and inode; older files say nothing,
    // and their files count at every path, as they did.
    bool hasDev = false, hasIno = false;
    const std::string_view dev = r.Attribute("Dev", &hasDev);
    const std::string_view ino = r.Attribute("Ino", &hasIno);
    if (!hasDev && !hasIno)
        return;
    TLinkId id;
    const auto whole = [](std::string_view text, uint64_t &value) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size() && !text.empty();
    };
    if (!whole(dev, id.dev) || !whole(ino, id.ino)) {
        ++badValues;
        return;
    }
    links.push_back({rec, id});
}

double TLoader::Size(std::string_view text)
{
    double value = 0;
    // No file system holds a file larger than the largest file offset.
    if (ParseNumberText(text, value) && value >= 0 && value <= kMaxFileBytes)
        return value;
    ++badValues;
    return 0;
}

void TLoader::Filters()
{
    if (r.AttributeCount() == 0)
        return;
    auto flag = [&](const char *name) { return r.Attribute(name) == "1"; };
    auto text = [&](const char *name) {
        const std::string_view v = r.Attribute(name);
        return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    };
    auto date = [&](const char *name) {
        bool found = false;
        const std::string_view v = r.Attribute(name, &found);
        return found ? std::floor(Day(v)) : 0.0;
    };
    e.bFAllFiles = flag("FAllFiles");
    bool found = false;
    const std::string_view size = r.Attribute("FileSize", &found);
    e.iFileSize = found ? Size(size) : 0;
    e.sFileUnit = text("FileUnit");
    e.sFileGLE = text("FileGLE");
    e.bDAllFiles = flag("DAllFiles");
    e.sDateType = text("DateType");
    e.dFromDate = date("FromDate");
    e.dToDate = date("ToDate");
    e.bAAllFiles = flag("AAllFiles");
    e.bAArchive = flag("AArchive");
    e.bAReadOnly = flag("AReadOnly");
    e.bASystem = flag("ASystem");
    e.bAHidden = flag("AHidden");
    e.sCriteria = text("Criteria");
    e.sCustCriteria = e.sCriteria.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void TLoader::ReadState(TFoldInfo *folder)
{
    // Older files have no such attribute: their folders were read in full.
    bool found = false;
    const std::string_view word = r.Attribute("Read", &found);
    if (!found)
        return;
    const auto state = ReadStateOfWord(word);
    if (!state) {
        ++badValues;
        return;
    }
    int error = 0;
    if (const std::string_view text = r.Attribute("Errno", &found); found && !ParseIntText(text, error))
        ++badValues;
    folder->SetReadState(*state, error);
}

bool TLoader::Start()
{
    const size_t depth = r.Depth();
    if (mSkipDepth)
        return true;
    if (mTextOf != TextOf::None) { // markup inside a text element is passed over
        mSkipDepth = depth;
        return true;
    }
    const std::string_view name = r.Name();
    if (!NestingAllowed(depth))
        return false;
    if (depth == 1) {
        if (name != "Root") {
            error = "its root element is <" + std::string(name) + ">, not <Root>";
            return false;
        }
        PushFrame({&e.FoldList, nullptr, nullptr});
        return true;
    }
    Frame &f = mFrames.back();
    const bool top = depth == 2;
    if (name == "Folder" || name == "File") {
        if (!mHaveDrive) {
            error = "line " + std::to_string(r.Line()) + ": a record before the analysed path (<Drive>)";
            return false;
        }
        if (!RecordName(mName))
            return false;
        // The element decides the kind, whatever the type says.
        TFoldInfo *rec;
        if (name == "Folder") {
            rec = mBuilder->NamedFolder(mName, f.parent);
            ReadState(rec);
            ++mFolders;
        } else {
            // A file never takes the folder type: nothing may mistake it for a folder.
            const std::string_view ext = ExtOfName(mName);
            const std::string_view type = r.Attribute("Type");
            rec = mBuilder->NamedFile(mName,
                                      type == "File Folder" ? FileType(ext, TypeNameOfExt(ext).toStdString())
                                                            : FileType(ext, type),
                                      f.parent);
            LinkId(rec);
            ++mFiles;
        }
        Scratch().push_back(rec);
        f.current = rec;
        if ((mFiles + mFolders) % 4096 == 0) {
            e.Progress().cFiles = mFiles;
            e.Progress().cFolders = mFolders;
            if (!RecordCountAllowed() || !MemoryAllowed())
                return false;
        }
        if (rec->isFolder())
            PushFrame({rec->SubList(), rec, rec});
        else
            mSkipDepth = depth;
        return true;
    }
    mSkipDepth = depth; // the element's own content is not read below, only its attributes
    TFoldInfo *cur = f.current;
    if (name == "Attr") {
        mSkipDepth = 0;
        mTextOf = TextOf::Attr;
    } else if (name == "LAD" || name == "LMD" || name == "CreaD") {
        if (cur) {
            const double day = Day(r.Attribute("Low"));
            (name == "LAD" ? cur->LADate : name == "LMD" ? cur->LMDate : cur->CreaDate) = day;
        }
    } else if (name == "Size") {
        if (cur && !cur->isFolder()) { // a folder's sizes are totals the views compute
            cur->cSize = Size(r.Attribute("File"));
            cur->SetcASize(Size(r.Attribute("Alloc")));
        }
    } else if (top && name == "Drive") {
        if (mHaveDrive || !e.FoldList.empty()) {
            error = "line " + std::to_string(r.Line()) + ": a second or late <Drive>";
            return false;
        }
        mSkipDepth = 0;
        mTextOf = TextOf::Drive;
        mDriveEnc.assign(r.Attribute("Enc"));
        mDriveState.assign(r.Attribute("Read"));
        mDriveError.assign(r.Attribute("Errno"));
    } else if (top && name == "CustScan") {
        mSkipDepth = 0;
        mTextOf = TextOf::CustScan;
    } else if (top && name == "Filters") {
        Filters();
    }
    if (mTextOf != TextOf::None) {
        mTextDepth = depth;
        mText.clear();
    }
    return true;
}

bool TLoader::End()
{
    const size_t depth = r.Depth(); // after the element closed
    if (mSkipDepth) {
        if (depth < mSkipDepth)
            mSkipDepth = 0;
        return true;
    }
    if (mTextOf != TextOf::None && depth + 1 == mTextDepth) {
        const TextOf what = mTextOf;
        mTextOf = TextOf::None;
        if (what == TextOf::Attr) {
            TFoldInfo *cur = mFrames.back().current;
            int32_t attr = 0;
            if (!ParseIntText(mText, attr))
                ++badValues;
            // Bits above the sixteenth name nothing this program shows or sets.
            if (cur)
                cur->iAttr = static_cast<uint16_t>(attr);
        } else if (what == TextOf::CustScan) {
            e.bCustScan = mText == "1";
        } else {
            std::string drive = mText;
            if (!mDriveEnc.empty() && !Base64Decode(mDriveEnc, drive))
                drive = mText;
            if (drive.empty() || drive.front() != '/' || drive.back() != '/' ||
                drive.find('\0') != std::string::npos) {
                error = "the analysed path <Drive> \"" + drive +
                        "\" is not an absolute folder path ending with \"/\"";
                return false;
            }
            e.sDrive = drive;
            e.Progress().SetCurrentPath(drive);
            e.PrepareScan();
            // What the file system holds now says nothing of the tree as it was saved.
            e.bMountRoot = false;
            e.cFsUsed = 0;
            mBuilder.emplace(e);
            if (const auto state = ReadStateOfWord(mDriveState)) {
                int error = 0;
                (void)ParseIntText(mDriveError, error);
                e.SetRootReadState(*state, error);
            }
            mHaveDrive = true;
        }
        return true;
    }
    if ((r.Name() == "Folder" || depth == 0) && mFrames.size() == depth + 1)
        PopFrame();
    return true;
}

bool TLoader::Run()
{
    for (uint64_t n = 0;; ++n) {
        if ((n & 1023) == 0 && e.Terminated.load(std::memory_order_relaxed))
            return true;
        switch (r.Next()) {
        case TXmlPullReader::Token::StartElement:
            if (!Start())
                return false;
            break;
        case TXmlPullReader::Token::EndElement:
            if (!End())
                return false;
            break;
        case TXmlPullReader::Token::Text:
            if (mTextOf != TextOf::None && !mSkipDepth && r.Depth() == mTextDepth)
                mText.append(r.Text());
            break;
        case TXmlPullReader::Token::EndDocument:
            if (!mHaveDrive) {
                error = "it names no analysed path (<Drive>)";
                return false;
            }
            e.Progress().cFiles = mFiles;
            e.Progress().cFolders = mFolders;
            return true;
        case TXmlPullReader::Token::Invalid:
            notWellFormed = !r.SourceFailed();
            error = notWellFormed ? "its document is not well-formed XML: " + r.Error() : r.Error();
            return false;
        }
    }
}

void ResetAnalysis(TKestrafold &e)
{
    e.DeAnalyze();
    e.sDrive.clear();
    e.sSavePath.clear();
    e.bCustScan = false;
    e.sCriteria.clear();
    e.sCustCriteria.clear();
    e.bFAllFiles = e.bDAllFiles = e.bAAllFiles = false;
    e.iFileSize = 0;
    e.sFileUnit.clear();
    e.sFileGLE.clear();
    e.sDateType.clear();
    e.dFromDate = e.dToDate = 0;
    e.bAArchive = e.bAReadOnly = e.bASystem = e.bAHidden = false;
    e.bACompressed = e.bAOffline = e.bATemporary = false;
}

// Unpacks the document on a thread of its own, a few chunks ahead of the parser, so that
// inflating and parsing share the cores.
class TEntryPrefetch {
public:
    TEntryPrefetch(zip_file_t *file, uint64_t declared, std::string entry)
        : mFile(file), mDeclared(declared), mEntry(std::move(entry)), mFree(3, std::string(kChunk, '\0'))
    {
        // The buffers are made here, so that the thread allocates nothing (and gets no heap
        // of its own).
        mFilled.reserve(mFree.size());
        mThread = std::thread([this] { Run(); });
    }
    ~TEntryPrefetch()
    {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    TEntryPrefetch(const TEntryPrefetch &) = delete;
    TEntryPrefetch &operator=(const TEntryPrefetch &) = delete;

    int64_t Read(char *buf, size_t cap, std::string &error)
    {
        if (mTaken == mCurrent.size()) {
            std::unique_lock lock(mMutex);
            mChanged.wait(lock, [&] { return !mFilled.empty() || mDone; });
            if (mFilled.empty()) {
                if (!mError.empty()) {
                    error = mError;
                    return -1;
                }
                return 0;
            }
            if (mCurrent.capacity())
                mFree.push_back(std::move(mCurrent));
            mCurrent = std::move(mFilled.front());
            mFilled.erase(mFilled.begin());
            mTaken = 0;
            mChanged.notify_all();
        }
        const size_t n = std::min(cap, mCurrent.size() - mTaken);
        std::memcpy(buf, mCurrent.data() + mTaken, n);
        mTaken += n;
        mDelivered += n;
        return static_cast<int64_t>(n);
    }

    // Bytes of the document handed out so far.
    [[nodiscard]] const uint64_t &Delivered() const { return mDelivered; }

    // Reads the rest of the entry, unused, and returns what went wrong on the way (a CRC that
    // does not match, a damaged stream), or nothing: a document that is not well formed may
    // just be a damaged archive, and that is what the user must then be told.
    std::string Drain(const std::atomic<bool> &stop)
    {
        std::vector<char> scratch(kChunk);
        std::string error;
        while (!stop.load(std::memory_order_relaxed)) {
            const int64_t got = Read(scratch.data(), scratch.size(), error);
            if (got <= 0)
                break;
        }
        return error;
    }

private:
    void Run()
    {
        uint64_t total = 0;
        std::string chunk;
        for (;;) {
            {
                std::unique_lock lock(mMutex);
                mChanged.wait(lock, [&] { return mStop || !mFree.empty(); });
                if (mStop)
                    break;
                chunk = std::move(mFree.back());
                mFree.pop_back();
            }
            chunk.resize(kChunk);
            const zip_int64_t got = zip_fread(mFile, chunk.data(), chunk.size());
            std::string error;
            if (got < 0)
                error = DamageText(zip_file_get_error(mFile));
            else if ((total += static_cast<uint64_t>(got)) > mDeclared)
                error = "\"" + mEntry + "\" holds more than the archive says (a zip bomb?)";
            else if (got == 0 && total < mDeclared)
                error = "the archive is damaged: \"" + mEntry + "\" ends before its declared size";
            std::lock_guard lock(mMutex);
            if (!error.empty() || got == 0) {
                mError = error;
                mDone = true;
                mChanged.notify_all();
                break;
            }
            chunk.resize(static_cast<size_t>(got));
            mFilled.push_back(std::move(chunk));
            mChanged.notify_all();
        }
    }

    static std::string DamageText(zip_error_t *error)
    {
        if (zip_error_code_zip(error) == ZIP_ER_CRC)
            return "the archive is damaged: the checksum (CRC) of its document does not match";
        return "the archive is damaged (" + std::string(zip_error_strerror(error)) + ")";
    }

    zip_file_t *mFile;
    uint64_t mDeclared;
    std::string mEntry;
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Big enough that the two threads hand over a few thousand times for a million records,
    // not tens of thousands (each hand-over can cost a wake-up of the other thread).
    static constexpr size_t kChunk = 128u << 10;
    std::vector<std::string> mFilled; // oldest first; never more than the three buffers
    std::vector<std::string> mFree;   // buffers to use again
    bool mStop = false, mDone = false;
    std::string mError;
    std::string mCurrent;
    size_t mTaken = 0;
    uint64_t mDelivered = 0;
    std::thread mThread; // started once everything above is ready
};

// The most of the document read beyond a well-formedness error to see whether the archive is
// damaged instead: a few seconds of unpacking at most.
constexpr uint64_t kDrainBytes = 1ull << 30;

struct ZipCloser {
    zip_t *zip = nullptr;
    zip_file_t *file = nullptr;
    ~ZipCloser() { Close(); }
    void Close()
    {
        if (file)
            zip_fclose(file);
        if (zip)
            zip_discard(zip); // opened read-only: nothing to write back
        file = nullptr;
        zip = nullptr;
    }
};

// Why libzip would not open the archive, in words for the user.
std::string OpenErrorText(int code)
{
    if (code == ZIP_ER_EXISTS)
        return "the archive is damaged: it names two entries alike";
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = "not a saved analysis (" + std::string(zip_error_strerror(&error)) + ")";
    zip_error_fini(&error);
    return text;
}

// The archive at `path`, opened read-only; a FIFO or a device is refused before anything is
// read from it, and opening never waits for a writer.
zip_t *OpenArchive(const std::string &path, std::string &cause)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        cause = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        cause = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        close(fd);
        return nullptr;
    }
    int code = 0;
    zip_t *zip = zip_fdopen(fd, ZIP_CHECKCONS, &code); // owns fd from here on success
    if (!zip) {
        close(fd);
        cause = OpenErrorText(code);
    }
    return zip;
}

} // namespace

TLoadLimits &LoadLimits()
{
    static TLoadLimits limits;
    return limits;
}

TLoadResult TKestrafold::LoadFromFile(const std::string &path, std::string &message)
{
    return LoadAnalysisWith(*this, path, message, {});
}

TLoadResult LoadAnalysisWith(TKestrafold &engine, const std::string &path, std::string &message,
                             const TXmlTokensFactory &makeReader)
{
    TKestrafold &e = engine;
    message.clear();
    ResetAnalysis(e);
    e.Progress().Reset();
    auto fail = [&](const std::string &cause) {
        ResetAnalysis(e);
        message = "cannot load \"" + path + "\": " + cause;
        return TLoadResult::Failed;
    };
    TLoadBudget budget;
    budget.limits = LoadLimits();
    ZipCloser z;
    std::string cause;
    z.zip = OpenArchive(path, cause);
    if (!z.zip)
        return fail(cause);
    std::string entry;
    const zip_int64_t index = DocumentEntry(z.zip, path, entry);
    if (index < 0)
        return fail("not a saved analysis (the archive holds no document \"" + AnalysisEntryName(path) +
                    "\")");
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(z.zip, static_cast<zip_uint64_t>(index), 0, &info) != 0)
        return fail(zip_strerror(z.zip));
    const bool sized = (info.valid & ZIP_STAT_SIZE) && (info.valid & ZIP_STAT_COMP_SIZE);
    if (!sized)
        return fail("the archive does not give the size of \"" + entry + "\"");
    if (info.size > budget.limits.maxDocumentBytes ||
        info.size > budget.limits.maxCompressionRatio * info.comp_size + (1u << 20))
        return fail("\"" + entry + "\" would unpack to " + std::to_string(info.size) + " bytes from " +
                    std::to_string(info.comp_size) + " (a zip bomb?)");
    budget.documentBytes = info.size;
    budget.storedBytes = info.comp_size;
    budget.memory = budget.limits.memoryAvailable ? budget.limits.memoryAvailable : AvailableMemoryBytes();
    z.file = zip_fopen_index(z.zip, static_cast<zip_uint64_t>(index), 0);
    if (!z.file)
        return fail(zip_strerror(z.zip));

    uint64_t badValues = 0, badNames = 0;
    const uint64_t overflowsBefore = TTypeTable::Instance().Overflows();
    {
        TEntryPrefetch prefetch(z.file, info.size, entry);
        budget.bytesRead = &prefetch.Delivered();
        TXmlTokens::Source source = [&](char *buf, size_t cap, std::string &error) -> int64_t {
            return prefetch.Read(buf, cap, error);
        };
        std::unique_ptr<TXmlTokens> reader =
            makeReader ? makeReader(std::move(source)) : std::make_unique<TXmlPullReader>(std::move(source));
        TLoader loader(e, *reader, budget);
        if (!loader.Run()) {
            // A document that is not well formed may be a damaged archive, which its checksum
            // at the end of the entry tells; the rest is read for it unless that takes long.
            const bool checkDamage =
                loader.notWellFormed && info.size - std::min(info.size, prefetch.Delivered()) <= kDrainBytes;
            const std::string damage = checkDamage ? prefetch.Drain(e.Terminated) : std::string();
            return fail(damage.empty() ? loader.error : damage);
        }
        badValues = loader.badValues;
        badNames = loader.badNames;
        e.MergeLinks(loader.links);
    }
    z.Close(); // the reading is done: its buffers go before the extension rows are built
    if (e.Terminated.load()) {
        ResetAnalysis(e);
        return TLoadResult::Stopped;
    }
    e.RebuildExtList();
    e.sSavePath = path;
    if (badValues)
        message = std::to_string(badValues) + " value(s) in \"" + path +
                  "\" could not be read and were set to 0 (dates to 1 January 1900)";
    if (badNames)
        message += std::string(message.empty() ? "" : "; ") + std::to_string(badNames) + " name(s) in \"" +
                   path + "\" had an exact form (NameEnc) that is not base64; their readable form was taken";
    if (const uint64_t overflows = TTypeTable::Instance().Overflows() - overflowsBefore) {
        if (!message.empty())
            message += "; ";
        message += std::to_string(overflows) + " type name(s) in \"" + path +
                   "\" were more than this program keeps apart: those files show their extension's "
                   "generic name";
    }
    return TLoadResult::Loaded;
}

} // namespace kf
