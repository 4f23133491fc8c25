/*
 * Reads ncdu's JSON export, plain or gzip-compressed, into the engine's analysis, and writes an
 * analysis back out in that format. On loading, TGzSource hands out bytes from a large buffer,
 * TJsonTokens turns them into tokens, and TNcduLoader keeps a stack of frames instead of
 * recursing: each array or object pushes a frame, and an item object's fields gather in mItem
 * until its closing brace hands them to DirInfo or Entry, which build records through
 * TRecordBuilder. The root folder's info object must come first, because it sets the engine's
 * drive, prepares the scan and creates the builder that every later record needs. Saving walks the
 * folder tree twice with an explicit stack: first to count the paths of each hard-linked file,
 * then to write the nested arrays in chunks through TReplaceFile.
 */
#include "engine/TNcduFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include <zlib.h>

#include "common/TextHelpers.h"
#include "common/Timestamp.h"
#include "engine/TAnalysisFile.h"
#include "engine/TRecordBuilder.h"
#include "platform/MemoryAvailable.h"
#include "platform/TReplaceFile.h"

namespace kf {

namespace {

constexpr size_t kMaxToken = 64 << 10;    // no key or value of an export comes near it
constexpr size_t kMaxName = 255;          // what a record (and every Linux file system) holds
// Counted multiplies this by the record count and compares the product with mMemory; for example,
// 100 million records are reckoned at 16 GB.
constexpr uint64_t kBytesPerRecord = 160; // what a record with its share of lists takes, or more
constexpr uint64_t kCheckEvery = 4096;    // records between two looks at the limits and Stop

// Reads the file, gzip-compressed or not, counting the bytes it gives.
class TGzSource {
public:
    // gzopen also reads uncompressed files as they are, so one source serves both forms; the zlib
    // buffer is the same 256 KiB as mBuffer.
    explicit TGzSource(const std::string &path) : mFile(gzopen(path.c_str(), "rb")) {
        if (mFile)
            gzbuffer(mFile, 256 << 10);
    }
    ~TGzSource() {
        if (mFile)
            gzclose(mFile);
    }
    TGzSource(const TGzSource &) = delete;
    TGzSource &operator=(const TGzSource &) = delete;
    [[nodiscard]] bool Open() const { return mFile != nullptr; }
    // gzdirect is nonzero when zlib passes the bytes through unchanged, so this is true only for
    // gzip data; Run applies the compression-ratio limit only then.
    [[nodiscard]] bool Compressed() const { return mFile && gzdirect(mFile) == 0; }
    // The next byte, or -1 at the end (or on an error: Error() tells).
    int Get() {
        // mDelivered counts only the bytes handed out, and error offsets and the size limits are
        // measured against that count.
        if (mAt == mEnd && !Fill())
            return -1;
        ++mDelivered;
        return static_cast<unsigned char>(mBuffer[mAt++]);
    }
    // Leaves the byte in place and does not count it; Number uses it to stop before the first byte
    // that is not part of the number.
    int Peek() {
        if (mAt == mEnd && !Fill())
            return -1;
        return static_cast<unsigned char>(mBuffer[mAt]);
    }
    [[nodiscard]] uint64_t Delivered() const { return mDelivered; }
    [[nodiscard]] const std::string &Error() const { return mError; }

private:
    // Once an error is recorded, this keeps returning false, so every later Get reports -1 and
    // callers tell an error from the end by Error(). A read of zero bytes means the end of the
    // data.
    bool Fill() {
        if (!mFile || !mError.empty())
            return false;
        const int n = gzread(mFile, mBuffer.data(), static_cast<unsigned>(mBuffer.size()));
        if (n < 0) {
            int code = 0;
            const char *text = gzerror(mFile, &code);
            // gzerror's text is used when it has one; an empty text gives a general message.
            mError = text && *text ? text : "the file cannot be read";
            return false;
        }
        mAt = 0;
        mEnd = static_cast<size_t>(n);
        return n > 0;
    }
    gzFile mFile;
    std::vector<char> mBuffer = std::vector<char>(256 << 10);
    size_t mAt = 0, mEnd = 0;
    uint64_t mDelivered = 0;
    std::string mError;
};

// End is the end of the input with no error; Bad comes with its message in TJsonTokens::error.
enum class TTok { BeginArray, EndArray, BeginObject, EndObject, String, Number, True, False, Null, End, Bad };

// JSON tokens, one at a time; separators (",", ":") are passed over.
class TJsonTokens {
public:
    explicit TJsonTokens(TGzSource &in) : mIn(in) {}
    // Commas and colons are skipped wherever they stand, so the loader sees only brackets and
    // values and gives them meaning from its frames.
    TTok Next() {
        for (;;) {
            const int c = mIn.Get();
            switch (c) {
            case -1:
                // -1 means either the end or a read error, and only the source's error text tells
                // them apart.
                return mIn.Error().empty() ? TTok::End : Bad(mIn.Error());
            case ' ':
            case '\t':
            case '\n':
            case '\r':
            case ',':
            case ':':
                continue;
            case '[':
                return TTok::BeginArray;
            case ']':
                return TTok::EndArray;
            case '{':
                return TTok::BeginObject;
            case '}':
                return TTok::EndObject;
            case '"':
                return String();
            case 't':
                // The first letter is already read, and Word must match the rest exactly, so
                // "trux" is Bad.
                return Word("rue", TTok::True);
            case 'f':
                return Word("alse", TTok::False);
            case 'n':
                return Word("ull", TTok::Null);
            default:
                if (c == '-' || (c >= '0' && c <= '9'))
                    return Number(static_cast<char>(c));
                return Bad("an unexpected character");
            }
        }
    }
    // The text of the last String token (bytes), and the value of the last Number.
    std::string text;
    // number is set for every Number token; isWhole is true only when all the digits parse as an
    // unsigned 64-bit integer, which is then in whole: 42 gives whole 42, while -1, 1.5 or 2e3
    // leave isWhole false.
    double number = 0;
    uint64_t whole = 0;
    bool isWhole = false;
    std::string error;

private:
    TTok Bad(const std::string &why) {
        // The offset counts uncompressed bytes delivered so far, not bytes of the file.
        error = why + " at byte " + std::to_string(mIn.Delivered());
        return TTok::Bad;
    }
    TTok Word(const char *rest, TTok tok) {
        for (const char *p = rest; *p; ++p)
            if (mIn.Get() != *p)
                return Bad("an unexpected character");
        return tok;
    }
    // Encodes a code point as one to four UTF-8 bytes; for example, U+00E9 becomes 0xC3 (0xC0|3)
    // then 0xA9 (0x80|0x29).
    static void PutUtf8(std::string &out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Reads exactly four hex digits of either case into value; it fails at the first other byte,
    // including the end of the input (-1).
    bool Hex4(uint32_t &value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = mIn.Get();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }
    // The opening quote is already consumed; text is cleared so that it holds only this string.
    TTok String() {
        text.clear();
        for (;;) {
            int c = mIn.Get();
            if (c < 0)
                return Bad("a text that does not end");
            if (c == '"')
                return TTok::String;
            // The closing quote is tested before the length, so a text of exactly kMaxToken bytes
            // is accepted and text never grows beyond that.
            if (text.size() >= kMaxToken)
                return Bad("a text longer than " + std::to_string(kMaxToken) + " bytes");
            // JSON requires bytes below 0x20 to be escaped inside a string.
            if (c < 0x20)
                return Bad("a control character inside a text");
            if (c != '\\') {
                // Other bytes stand for themselves: names are bytes, UTF-8 or not.
                text += static_cast<char>(c);
                continue;
            }
            c = mIn.Get();
            switch (c) {
            case '"':
            case '\\':
            case '/':
                text += static_cast<char>(c);
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u': {
                uint32_t cp = 0;
                if (!Hex4(cp))
                    return Bad("a bad \\u escape");
                if (cp >= 0xD800 && cp < 0xDC00) {
                    uint32_t low = 0;
                    if (mIn.Get() != '\\' || mIn.Get() != 'u' || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return Bad("half of a UTF-16 pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    // A low surrogate without a high one before it is rejected in the same way.
                    return Bad("half of a UTF-16 pair");
                }
                PutUtf8(text, cp);
                break;
            }
            default:
                return Bad("a bad escape");
            }
        }
    }
    // Collects every byte that could belong to a number and leaves the checking to from_chars. The
    // integer parse comes first, so values above 2^53, such as inode numbers, keep all their
    // digits; "1e3" fails that parse and becomes the double 1000.
    TTok Number(char first) {
        std::string digits(1, first);
        for (int c = mIn.Peek();
             (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
             c = mIn.Peek()) {
            // The check comes before each byte is added, so at most 65 bytes are collected.
            if (digits.size() > 64)
                return Bad("a number too long");
            digits += static_cast<char>(mIn.Get());
        }
        const char *b = digits.data(), *e = b + digits.size();
        const auto [end, ec] = std::from_chars(b, e, whole);
        isWhole = ec == std::errc() && end == e;
        if (isWhole) {
            number = static_cast<double>(whole);
            return TTok::Number;
        }
        const auto [dend, dec] = std::from_chars(b, e, number);
        // A partial parse such as "1.2.3", or a value out of a double's range, is Bad.
        if (dec != std::errc() || dend != e || !std::isfinite(number))
            return Bad("a bad number");
        return TTok::Number;
    }
    TGzSource &mIn;
};

// What one JSON object of an export says of an entry.
struct TNcduItem {
    std::string name;
    // hasName tells a missing name from an empty one, and Name() reports the two differently.
    bool hasName = false;
    // The sizes stay doubles until Fill bounds them and rounds them down.
    double asize = 0, dsize = 0;
    // An absent dev falls back to the enclosing folder's, and an absent ino means no hard link is
    // recorded.
    std::optional<uint64_t> dev, ino;
    uint64_t nlink = 0;
    bool hlnkc = false, readError = false, notreg = false;
    // Empty when the entry was not left out; ItemValue turns a bare true into "pattern".
    std::string excluded;
    std::optional<double> mtime;
    std::optional<uint64_t> mode;
};

// Run pulls tokens and hands each to Value, which acts on the frame on top of mStack; when a step
// returns false with error set, the load fails.
class TNcduLoader {
public:
    TNcduLoader(TKestrafold &engine, TGzSource &in, uint64_t fileBytes)
        : e(engine), mIn(in), mTok(in), mFileBytes(fileBytes), mLimits(LoadLimits()) {
        // A memory figure in the load limits takes precedence, and zero means the machine's
        // available memory is used.
        mMemory = mLimits.memoryAvailable ? mLimits.memoryAvailable : AvailableMemoryBytes();
    }
    bool Run();
    std::string error;
    uint64_t passedOver = 0; // entries left out by a pattern, or that ncdu could not examine
    TLinkList links;         // the hard links met, for the analysis' table at the end

private:
    // Top is the outer array, Dir a folder's array whose first element is its own info object,
    // Item an object whose fields are being collected, and Skip a value whose contents are passed
    // over.
    enum class Kind { Top, Dir, Item, Skip };
    struct Frame {
        explicit Frame(Kind k, int skip = 0) : kind(k), skipDepth(skip) {}
        Kind kind;
        size_t index = 0;  // elements seen (arrays)
        int skipDepth = 0; // Skip: open containers
        // Dir: where its record goes, and where its entries go once its info came.
        TFoldInfo *parent = nullptr;
        TFoldInfo::List *parentList = nullptr;
        // For the root, folder stays null and list points at the engine's FoldList, so Entry marks
        // the root's read state in place of a folder's.
        TFoldInfo *folder = nullptr;
        TFoldInfo::List *list = nullptr;
        bool root = false;
        // Inherited from the parent frame and overridden by the info object's own dev, so entries
        // without a dev get their folder's device in their link id.
        uint64_t dev = 0;
        // Item: the key whose value comes next.
        std::string key;
        // false means a key or the closing brace comes next, true means that key's value comes
        // next.
        bool haveKey = false;
    };
    // Always returns false, so callers can return Fail(...) directly.
    bool Fail(const std::string &why) {
        error = why + " (at byte " + std::to_string(mIn.Delivered()) + ")";
        return false;
    }
    bool Push(Frame f) {
        // The frame stack stands in for recursion, and maxNesting bounds it, so deep nesting gives
        // a message instead of exhausting the call stack.
        if (mStack.size() >= mLimits.maxNesting)
            return Fail("folders nested deeper than " + std::to_string(mLimits.maxNesting));
        mStack.push_back(std::move(f));
        return true;
    }
    bool Value(TTok tok);     // a value inside the container on top
    bool ItemValue(TTok tok); // a key or value inside an item object
    bool ItemDone();          // the item object on top ended
    bool DirInfo(Frame &dir, const TNcduItem &item);
    bool Entry(Frame &dir, const TNcduItem &item);
    bool Name(const TNcduItem &item);
    void Fill(TFoldInfo &rec, const TNcduItem &item, bool folder) const;
    bool Counted();

    TKestrafold &e;
    TGzSource &mIn;
    TJsonTokens mTok;
    uint64_t mFileBytes;
    TLoadLimits mLimits;
    uint64_t mMemory = 0;
    std::vector<Frame> mStack;
    TNcduItem mItem;
    // Empty until the root's info object arrives, because building records needs the prepared
    // scan.
    std::optional<TRecordBuilder> mBuilder;
    bool mHaveRoot = false;
    // The export's own timestamp as a date, or kDay1900 when it has none; entries without a usable
    // mtime take it.
    double mTimestamp = kDay1900;
    uint64_t mRecords = 0;
};

// The costly checks run only on every 4096th record: the count is published as progress, a stop
// returns false with no error (the caller reads this as Stopped), and the load fails once the
// memory estimate passes mMemory.
bool TNcduLoader::Counted()
{
    if (++mRecords % kCheckEvery != 0)
        return true;
    e.Progress().cFiles = mRecords;
    if (e.Terminated.load())
        return false;
    if (mRecords * kBytesPerRecord > mMemory)
        return Fail("more entries than the memory available holds");
    return true;
}

void TNcduLoader::Fill(TFoldInfo &rec, const TNcduItem &item, bool folder) const
{
    int32_t attr = folder ? kAttrDirectory : 0;
    // A name starting with a dot is marked hidden.
    if (!item.name.empty() && item.name[0] == '.')
        attr |= kAttrHidden;
    if (item.mode) {
        const auto mode = static_cast<mode_t>(*item.mode);
        // A mode without the owner's write bit gives read-only; character and block devices, pipes
        // and sockets are marked system.
        if (!(mode & S_IWUSR))
            attr |= kAttrReadOnly;
        if (S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode))
            attr |= kAttrSystem;
    }
    rec.iAttr = static_cast<uint16_t>(attr);
    // An mtime from 0 up to 1e12 seconds becomes a local date; any other value, or none, takes the
    // export's timestamp, and all three dates get the same day.
    const double day = item.mtime && *item.mtime >= 0 && *item.mtime < 1e12
                           ? LocalTimestamp(static_cast<int64_t>(*item.mtime))
                           : mTimestamp;
    rec.LADate = rec.LMDate = rec.CreaDate = day;
    if (!folder) {
        // At and beyond 2^53, doubles skip whole numbers. Negative or larger sizes become 0, and
        // others are rounded down: an asize of 1234.7 gives 1234. Folder sizes are not touched.
        constexpr double kMax = 9007199254740992.0; // beyond it sizes are not whole numbers
        rec.cSize = item.asize >= 0 && item.asize < kMax ? std::floor(item.asize) : 0;
        rec.SetcASize(item.dsize >= 0 && item.dsize < kMax ? std::floor(item.dsize) : 0);
    }
}

bool TNcduLoader::Name(const TNcduItem &item)
{
    const std::string &n = item.name;
    if (!item.hasName)
        return Fail("an entry without a name");
    if (n.empty() || n.size() > kMaxName || n == "." || n == ".." || n.find('/') != std::string::npos ||
        n.find('\0') != std::string::npos)
        return Fail("an entry name no file system allows");
    return true;
}

bool TNcduLoader::DirInfo(Frame &dir, const TNcduItem &item)
{
    // Taken before the root test, so the root's dev is also passed on to its entries.
    dir.dev = item.dev.value_or(dir.dev);
    if (dir.root) {
        // The analysed folder: an absolute path, as ncdu writes it.
        if (!item.hasName || item.name.empty() || item.name[0] != '/' ||
            item.name.find('\0') != std::string::npos || item.name.size() > 4096)
            return Fail("the analysed folder is not an absolute path");
        e.sDrive = WithTrailingSlash(item.name);
        // The builder is created only after PrepareScan and the resets below, and every record
        // after this one depends on it.
        e.PrepareScan();
        // The figures of this machine's file system say nothing of the one ncdu read.
        e.bMountRoot = false;
        e.cFsUsed = 0;
        e.sFsType.clear();
        mBuilder.emplace(e);
        mHaveRoot = true;
        // The root gets no record of its own; its entries go straight into the engine's top list.
        dir.list = &e.FoldList;
        if (item.readError)
            e.SetRootReadState(TReadState::BrokeOff);
        return true;
    }
    if (!Name(item))
        return false;
    // The folder's record goes into the list of the frame that opened it (parentList); its own
    // list receives its entries.
    TFolderRec *rec = mBuilder->NamedFolder(item.name, dir.parent);
    Fill(*rec, item, true);
    if (item.readError)
        rec->SetReadState(TReadState::BrokeOff);
    dir.parentList->push_back(rec);
    dir.folder = rec;
    dir.list = &rec->mSubList;
    return Counted();
}

bool TNcduLoader::Entry(Frame &dir, const TNcduItem &item)
{
    if (!Name(item))
        return false;
    // Any reason other than otherfs, othfs, kernfs and frmlnk counts as left out on purpose,
    // "pattern" or an unknown word alike; such an entry only raises passedOver.
    if (item.excluded == "pattern" ||
        (!item.excluded.empty() && item.excluded != "otherfs" && item.excluded != "othfs" &&
         item.excluded != "kernfs" && item.excluded != "frmlnk")) {
        ++passedOver; // left out on purpose: no record, as our own exclusions
        return true;
    }
    // Entries with the four remaining reasons become folder records without contents, whatever
    // kind of entry they were.
    if (!item.excluded.empty()) {
        // A folder ncdu did not enter: another file system, or a kernel one.
        TFolderRec *rec = mBuilder->NamedFolder(item.name, dir.folder);
        Fill(*rec, item, true);
        // kernfs and frmlnk give NotEntered; otherfs and othfs give OtherFs.
        rec->SetReadState(item.excluded == "kernfs" || item.excluded == "frmlnk" ? TReadState::NotEntered
                                                                                 : TReadState::OtherFs);
        dir.list->push_back(rec);
        return Counted();
    }
    // An unreadable entry gets no record; its folder, or the root when folder is null, is marked
    // BrokeOff.
    if (item.readError) {
        // Listed, but what it is could not be found out: its folder was not read in full.
        ++passedOver;
        if (dir.folder)
            dir.folder->SetReadState(TReadState::BrokeOff);
        else
            e.SetRootReadState(TReadState::BrokeOff);
        return true;
    }
    // FileType's return value is discarded, and type keeps whatever FileType leaves in it,
    // starting from 0.
    uint32_t type = 0;
    (void)mBuilder->FileType(ExtOfName(item.name), type);
    TFoldInfo *rec = mBuilder->NamedFile(item.name, type, dir.folder);
    Fill(*rec, item, false);
    // A file is taken as a hard link only when it has an inode and either hlnkc or nlink above 1;
    // its id uses its own dev, or its folder's when it has none.
    if (item.ino && (item.hlnkc || item.nlink > 1)) {
        links.push_back({rec, TLinkId{item.dev.value_or(dir.dev), *item.ino}});
    }
    dir.list->push_back(rec);
    return Counted();
}

bool TNcduLoader::ItemDone()
{
    // The item is moved out and mItem reset before anything can fail, so the next object always
    // starts empty.
    const TNcduItem item = std::move(mItem);
    mItem = TNcduItem{};
    mStack.pop_back();
    // An Item frame is pushed only from Top or Dir, so a frame is always left below it.
    Frame &dir = mStack.back();
    if (dir.kind != Kind::Dir)
        return true; // the metadata object, or an object where none belongs: passed over
    // Index 0 of a folder's array is its own info object and every later object is an entry:
    // [{"name":"/x"},{"name":"a"}] gives DirInfo for /x, then Entry for a.
    const size_t index = dir.index++;
    return index == 0 ? DirInfo(dir, item) : Entry(dir, item);
}

bool TNcduLoader::ItemValue(TTok tok)
{
    Frame &f = mStack.back();
    if (!f.haveKey) {
        if (tok == TTok::EndObject)
            return ItemDone();
        if (tok != TTok::String)
            return Fail("an object key that is not a text");
        f.key = mTok.text;
        f.haveKey = true;
        return true;
    }
    f.haveKey = false;
    const std::string &key = f.key;
    if (tok == TTok::BeginArray || tok == TTok::BeginObject)
        return Push(Frame(Kind::Skip, 1)); // no key of an entry holds one
    if (tok == TTok::EndArray || tok == TTok::EndObject)
        return Fail("an object key without a value");
    TNcduItem &item = mItem;
    const bool number = tok == TTok::Number;
    const bool whole = number && mTok.isWhole;
    // A key counts only with the expected kind of token, and unknown keys are ignored; dev, ino,
    // nlink and mode need whole numbers, so "ino":1.5 leaves ino unset.
    if (key == "name" && tok == TTok::String) {
        item.name = mTok.text;
        item.hasName = true;
    } else if (key == "asize" && number) {
        item.asize = mTok.number;
    } else if (key == "dsize" && number) {
        item.dsize = mTok.number;
    } else if (key == "dev" && whole) {
        item.dev = mTok.whole;
    } else if (key == "ino" && whole) {
        item.ino = mTok.whole;
    } else if (key == "nlink" && whole) {
        item.nlink = mTok.whole;
    } else if (key == "hlnkc") {
        // These flags are true only for the literal true; any other value makes them false.
        item.hlnkc = tok == TTok::True;
    } else if (key == "read_error") {
        item.readError = tok == TTok::True;
    } else if (key == "notreg") {
        item.notreg = tok == TTok::True;
    } else if (key == "excluded") {
        // A text is kept as it is, true becomes "pattern", and any other value clears the field.
        item.excluded = tok == TTok::String ? mTok.text : (tok == TTok::True ? "pattern" : "");
    } else if (key == "mtime" && number) {
        item.mtime = mTok.number;
    } else if (key == "mode" && whole) {
        item.mode = mTok.whole;
    } else if (key == "timestamp" && number && mTok.number >= 0 && mTok.number < 1e12) {
        mTimestamp = LocalTimestamp(static_cast<int64_t>(mTok.number));
    }
    return true;
}

bool TNcduLoader::Value(TTok tok)
{
    Frame &f = mStack.back();
    switch (f.kind) {
    // Counts the depth down to the bracket that ends the skipped value; any closing token lowers
    // it, whichever kind opened.
    case Kind::Skip:
        if (tok == TTok::BeginArray || tok == TTok::BeginObject)
            ++f.skipDepth;
        else if ((tok == TTok::EndArray || tok == TTok::EndObject) && --f.skipDepth == 0) {
            mStack.pop_back();
            // A skipped value inside an item takes its key's place.
        }
        return true;
    case Kind::Item:
        return ItemValue(tok);
    // The outer array is [format, minor, metadata, root folder, ...], for example
    // [1,2,{...},[...]]; the format must be the whole number 1.
    case Kind::Top: {
        if (tok == TTok::EndArray) {
            mStack.pop_back();
            return true;
        }
        const size_t index = f.index++;
        if (index == 0 && !(tok == TTok::Number && mTok.isWhole && mTok.whole == 1))
            return Fail("not an ncdu export of format 1");
        if (index == 2 && tok == TTok::BeginObject)
            return Push(Frame(Kind::Item)); // the metadata: only its timestamp is taken
        if (index == 3) {
            if (tok != TTok::BeginArray)
                return Fail("no analysed folder where ncdu puts it");
            Frame dir(Kind::Dir);
            dir.root = true;
            return Push(std::move(dir));
        }
        // Other arrays or objects at the top are skipped, and other scalars are ignored.
        if (tok == TTok::BeginArray || tok == TTok::BeginObject)
            return Push(Frame(Kind::Skip, 1));
        if (tok == TTok::EndObject)
            return Fail("a \"}\" where none belongs");
        return true;
    }
    case Kind::Dir: {
        // A folder's array must hold at least its info object, so [] fails.
        if (tok == TTok::EndArray) {
            if (f.index == 0)
                return Fail("a folder without its own entry");
            mStack.pop_back();
            return true;
        }
        if (tok == TTok::BeginObject)
            return Push(Frame(Kind::Item));
        // A nested array is a subfolder: it counts as an element of this folder and inherits this
        // folder's record, list and dev.
        if (tok == TTok::BeginArray) {
            if (f.index == 0)
                return Fail("a folder without its own entry");
            ++f.index;
            Frame dir(Kind::Dir);
            dir.parent = f.folder;
            dir.parentList = f.list;
            dir.dev = f.dev;
            return Push(std::move(dir));
        }
        // A bare scalar cannot stand among a folder's entries.
        return Fail("a value where a folder's entries stand");
    }
    }
    return true;
}

bool TNcduLoader::Run()
{
    // The first token must open the outer array.
    TTok tok = mTok.Next();
    if (tok != TTok::BeginArray)
        return Fail(tok == TTok::Bad ? mTok.error : "not an ncdu export (it does not start with \"[\")");
    mStack.push_back(Frame(Kind::Top));
    // The loop ends when the outer array closes and its Top frame is popped.
    while (!mStack.empty()) {
        tok = mTok.Next();
        if (tok == TTok::Bad)
            return Fail(mTok.error);
        if (tok == TTok::End)
            return Fail("the file ends before the export does");
        // Both limits are checked after each token against decompressed bytes. The ratio limit
        // applies only to gzip data and allows 1 MiB more: with a ratio of 100, a 10 MB file may
        // unpack to about 1.001 GB.
        if (mIn.Delivered() > mLimits.maxDocumentBytes)
            return Fail("more than " + std::to_string(mLimits.maxDocumentBytes) + " bytes");
        if (mIn.Compressed() && mIn.Delivered() > mLimits.maxCompressionRatio * mFileBytes + (1u << 20))
            return Fail("it unpacks to far more than compressed data does (a bomb?)");
        if (!Value(tok))
            return false;
        // A stop returns true with a partial tree; the caller checks Terminated first and discards
        // it.
        if (e.Terminated.load())
            return true;
    }
    // Only whitespace, commas or colons may follow the outer array.
    if (mTok.Next() != TTok::End)
        return Fail("more after the end of the export");
    if (!mHaveRoot)
        return Fail("no analysed folder in it");
    return true;
}

void AppendJsonName(std::string &out, std::string_view name)
{
    out += '"';
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch; // bytes as they are, UTF-8 or not, as ncdu writes them
        }
    }
    out += '"';
}

// Zero, negative values and values too large for uint64_t are written as 0; others are rounded
// down, so 12.9 becomes 12.
void AppendWhole(std::string &out, double value)
{
    const double v = value > 0 && value < 1.8e19 ? std::floor(value) : 0;
    out += std::to_string(static_cast<uint64_t>(v));
}

// Converts a stored day value to seconds since 1970 through DateTimeOfDay.
int64_t UnixSeconds(double day)
{
    return DateTimeOfDay(day).toSecsSinceEpoch();
}

} // namespace

// Reads at most 64 bytes. The two gzip magic bytes are enough; otherwise the first byte that is
// not whitespace must be '['. An empty or all-whitespace head gives false.
bool LooksLikeNcduExport(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[64] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n >= 2 && head[0] == 0x1f && head[1] == 0x8b)
        return true;
    for (size_t i = 0; i < n; ++i) {
        if (head[i] == ' ' || head[i] == '\t' || head[i] == '\n' || head[i] == '\r')
            continue;
        return head[i] == '[';
    }
    return false;
}

TLoadResult LoadNcduExport(TKestrafold &engine, const std::string &path, std::string &message)
{
    message.clear();
    // Any earlier analysis is released before the file is even checked, so a failure leaves none
    // behind.
    engine.DeAnalyze();
    engine.Progress().Reset();
    engine.bCustScan = false;
    engine.sSavePath.clear();
    struct stat st {};
    // The stat checks for a regular file and supplies its size for the compression-ratio limit.
    if (stat(path.c_str(), &st) != 0) {
        message = "cannot load \"" + path + "\": " + std::strerror(errno);
        return TLoadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        message = "cannot load \"" + path + "\": not a file";
        return TLoadResult::Failed;
    }
    TGzSource in(path);
    if (!in.Open()) {
        // A zero errno is reported as EIO.
        message = "cannot load \"" + path + "\": " + std::strerror(errno ? errno : EIO);
        return TLoadResult::Failed;
    }
    TNcduLoader loader(engine, in, static_cast<uint64_t>(st.st_size));
    const bool ok = loader.Run();
    // A stop is checked before success, so a stopped load gives Stopped and no analysis even when
    // Run returned true.
    if (engine.Terminated.load()) {
        engine.DeAnalyze();
        return TLoadResult::Stopped;
    }
    if (!ok) {
        // sDrive was set by DirInfo, so it is cleared along with the partial tree.
        engine.DeAnalyze();
        engine.sDrive.clear();
        message = "cannot load \"" + path + "\" as an ncdu export: " + loader.error;
        return TLoadResult::Failed;
    }
    // Links and the extension list are built only once the whole tree is in place.
    engine.MergeLinks(loader.links);
    engine.RebuildExtList();
    // For example, 1 gives "1 entry" and 3 gives "3 entries".
    if (loader.passedOver)
        message = std::to_string(loader.passedOver) + " entr" + (loader.passedOver == 1 ? "y" : "ies") +
                  " of \"" + path + "\" that ncdu left out or could not examine are not in the analysis";
    return TLoadResult::Loaded;
}

bool SaveNcduExport(const TKestrafold &engine, const std::string &path, std::string &error)
{
    TReplaceFile out;
    std::string cause;
    if (!out.Open(path, cause)) {
        error = "cannot write \"" + path + "\": " + cause;
        return false;
    }
    // How many paths each hard-linked file has here: ncdu's own count of its links.
    std::unordered_map<TLinkId, uint64_t, TLinkIdHash> paths;
    // Each stack entry is a list and the position of its next element; a folder pushes its
    // sublist, so the walk is depth-first without recursion.
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack{{&engine.FoldList, 0}};
    while (!stack.empty()) {
        auto &[list, pos] = stack.back();
        if (pos == list->size()) {
            stack.pop_back();
            continue;
        }
        const TFoldInfo *rec = (*list)[pos++];
        // Null records are skipped, and only non-folders are counted as link paths.
        if (rec && rec->isFolder())
            stack.emplace_back(rec->SubList(), 0);
        else if (const TLinkId *id = rec ? engine.LinkIdOf(rec) : nullptr)
            ++paths[*id];
    }

    // The header is format 1, minor 2, then the metadata object with the current time; the root
    // folder's array opens right after it.
    std::string text = "[1,2,{\"progname\":\"kestrafold\",\"progver\":\"1.0\",\"timestamp\":" +
                       std::to_string(static_cast<int64_t>(std::time(nullptr))) + "},\n[{\"name\":";
    std::string root = engine.sDrive;
    // The root is written without its trailing slash, except for "/" itself.
    if (root.size() > 1 && root.back() == '/')
        root.pop_back();
    AppendJsonName(text, root);
    // Folders, the root among them, are written with sizes 0; only files carry theirs.
    text += ",\"asize\":0,\"dsize\":0";
    if (IsReadError(engine.RootReadState()) || engine.RootReadState() == TReadState::Stopped)
        text += ",\"read_error\":true";
    text += '}';
    // The second walk reuses the stack; each list it finishes closes an array, and the top list
    // closes the root's.
    stack.assign(1, {&engine.FoldList, 0});
    while (!stack.empty()) {
        auto &[list, pos] = stack.back();
        if (pos == list->size()) {
            stack.pop_back();
            text += ']';
            continue;
        }
        const TFoldInfo *rec = (*list)[pos++];
        if (!rec)
            continue;
        text += ",\n";
        const TReadState state = rec->ReadState();
        // A folder that was not entered is written as a bare excluded object, with no array and no
        // contents, the form Entry reads back.
        if (rec->isFolder() && (state == TReadState::OtherFs || state == TReadState::NotEntered)) {
            text += "{\"name\":";
            AppendJsonName(text, rec->sName());
            text += state == TReadState::OtherFs ? ",\"excluded\":\"otherfs\"}" : ",\"excluded\":\"kernfs\"}";
            continue;
        }
        // A folder opens its array before its own info object, which is index 0 when read back.
        if (rec->isFolder())
            text += '[';
        text += "{\"name\":";
        AppendJsonName(text, rec->sName());
        text += ",\"asize\":";
        AppendWhole(text, rec->isFolder() ? 0 : rec->cSize);
        text += ",\"dsize\":";
        AppendWhole(text, rec->isFolder() ? 0 : rec->cASize());
        if (const TLinkId *id = engine.LinkIdOf(rec)) {
            // nlink is the number of paths found in the first walk, but never below 2.
            text += ",\"dev\":" + std::to_string(id->dev) + ",\"ino\":" + std::to_string(id->ino) +
                    ",\"hlnkc\":true,\"nlink\":" + std::to_string(std::max<uint64_t>(2, paths[*id]));
        }
        // Dates before 1970 are written as 0.
        text += ",\"mtime\":" + std::to_string(std::max<int64_t>(0, UnixSeconds(rec->LMDate)));
        if (rec->isFolder() && (IsReadError(state) || state == TReadState::Stopped))
            text += ",\"read_error\":true";
        text += '}';
        if (rec->isFolder())
            stack.emplace_back(rec->SubList(), 0);
        // Text over 1 MiB is written out and cleared, so the whole export never sits in memory at
        // once.
        if (text.size() > (1u << 20)) {
            out.Write(text);
            text.clear();
        }
    }
    // Closes the outer array; the root's own array was closed when the walk finished the top list.
    text += "]\n";
    out.Write(text);
    // Only Commit puts the file in place of the old one; every earlier return leaves the target
    // untouched.
    if (!out.Commit(cause)) {
        error = "cannot write \"" + path + "\": " + cause;
        return false;
    }
    return true;
}

} // namespace kf
