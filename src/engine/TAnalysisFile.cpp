/*
 * Saves an analysis as a zip archive that holds one XML document. TAnalysisWriter::Produce builds
 * the document in blocks: a head with the drive and filters, then one line per record walked
 * depth-first with an explicit stack, then the closing tag. WriteRecord writes each line and keeps
 * type and date texts cached between calls. SaveToFile hands each block to TParallelDeflate, gives
 * the compressed pieces to libzip through ZipDeflatedSource, writes the archive into a
 * TReplaceFile and commits it only after libzip has closed the archive.
 */
#include "engine/TAnalysisFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zip.h>

#include "engine/AnalysisText.h"
#include "engine/TKestrafold.h"
#include "engine/TParallelDeflate.h"
#include "engine/TTypeTable.h"
#include "platform/TReplaceFile.h"
#include "platform/ZipFileSink.h"

namespace kf {

namespace {

std::string FileNameOf(const std::string &path) {
    // The name after the last '/'; a path with no '/' is returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text from Qt (types, criteria) as XML: it is Unicode already, but may hold characters XML
// 1.0 cannot carry.
void AppendQText(std::string &out, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    // The XML test runs on the UTF-8 bytes; only text that fails it is copied through XmlReadable.
    if (IsXmlText(bytes))
        AppendEscaped(out, bytes);
    else
        AppendEscaped(out, XmlReadable(bytes));
}

// Name="..." and, for a name XML cannot carry, NameEnc="base64".
void AppendNameAttrs(std::string &out, std::string_view name, const char *attr) {
    out += ' ';
    out += attr;
    out += "=\"";
    // A name XML can carry is written once; any other name gets a readable copy with replacement
    // marks, plus its exact bytes in base64 under attr followed by "Enc".
    if (IsXmlText(name)) {
        AppendEscaped(out, name);
        out += '"';
        return;
    }
    AppendEscaped(out, XmlReadable(name));
    out += "\" ";
    out += attr;
    out += "Enc=\"";
    out += Base64Encode(name);
    out += '"';
}

void AppendFlag(std::string &out, const char *name, bool value) {
    out += ' ';
    out += name;
    out += value ? "=\"1\"" : "=\"0\"";
}

void AppendTextAttr(std::string &out, const char *name, const QString &value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendQText(out, value);
    out += '"';
}

} // namespace

std::string AnalysisEntryName(const std::string &path) {
    std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a name that only starts with a dot whole: "a.b.zip" gives "a.b.xml" and
    // ".hidden" gives ".hidden.xml".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".xml";
}

struct TAnalysisWriter::State {
    int stage = 0; // 0 head, 1 records, 2 tail, 3 done
    // Each entry is a record list and the index of its next record; the bottom entry is the root
    // list, and every other one is a folder whose closing tag is still owed.
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack;
    std::vector<std::string> typeText; // escaped type name per type index
    // Marks type indexes already looked up in TTypeTable; the three per-type vectors are always
    // grown together.
    std::vector<bool> typeKnown;
    std::vector<bool> typeGeneric;                            // spelt from each record's extension
    std::unordered_map<std::string, std::string> genericText; // escaped generic name per extension
    // -1e300 matches no real day, so the first record always builds its texts; neighbouring
    // records that share a date reuse the text.
    double dayValue[3] = {-1e300, -1e300, -1e300};            // the last LAD, LMD, CreaD written
    std::string dayText[3];
    // Buffer reused for every record line, grown only when a line needs more room.
    std::vector<char> line;
};

TAnalysisWriter::TAnalysisWriter(const TKestrafold &engine)
    : mEngine(engine), mState(std::make_unique<State>()) {}

TAnalysisWriter::~TAnalysisWriter() = default;

void TAnalysisWriter::Restart() {
    // Rewinds the walk to the head; the type and date caches are kept and stay usable for the new
    // pass.
    mState->stage = 0;
    mState->stack.clear();
}

namespace {

// Fills a line of the document through a plain pointer: a million records make a quarter of a
// gigabyte of text, and appending piece by piece to a string costs more than the writing.
class LineWriter {
public:
    // need must cover everything written before Text(): Put and Int copy through the raw pointer
    // without checking room, and the buffer is not grown afterwards.
    LineWriter(std::vector<char> &buf, size_t need) {
        if (buf.size() < need)
            buf.resize(need);
        mStart = mAt = buf.data();
    }
    void Put(std::string_view text) {
        std::memcpy(mAt, text.data(), text.size());
        mAt += text.size();
    }
    template <size_t N> void Lit(const char (&text)[N]) { Put(std::string_view(text, N - 1)); }
    // 24 bytes hold any int64 text, which needs at most 20.
    void Int(int64_t value) { mAt = std::to_chars(mAt, mAt + 24, value).ptr; }
    void Number(double value) {
        // Positive whole values below 2^63 go straight to Int; zero, negative and fractional
        // values go through AppendNumberText, which writes the same integer form for the values
        // the fast path takes.
        if (value >= 0 && value < 9.2e18 && value == std::trunc(value) && value != 0) {
            Int(static_cast<int64_t>(value));
            return;
        }
        mScratch.clear();
        AppendNumberText(mScratch, value);
        Put(mScratch);
    }
    [[nodiscard]] std::string_view Text() const { return {mStart, static_cast<size_t>(mAt - mStart)}; }

private:
    char *mStart;
    char *mAt;
    std::string mScratch;
};

// Printable ASCII without & < > " can be copied raw into a double-quoted value.
bool IsPlainName(std::string_view name) {
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"')
            return false;
    }
    return true;
}

} // namespace

void TAnalysisWriter::WriteRecord(std::string &out, const TFoldInfo &r) {
    State &s = *mState;
    const std::string_view name = r.sName();
    const uint32_t type = r.iTypeIndex();
    if (type >= s.typeKnown.size()) {
        s.typeKnown.resize(type + 1);
        s.typeText.resize(type + 1);
        s.typeGeneric.resize(type + 1);
    }
    if (!s.typeKnown[type]) {
        // A generic type has no fixed text: its name comes from each record's extension, so it is
        // cached by extension below instead of by index.
        s.typeGeneric[type] = TTypeTable::Instance().At(type).bGeneric;
        if (!s.typeGeneric[type])
            AppendQText(s.typeText[type], r.sType());
        s.typeKnown[type] = true;
    }
    const std::string *typeTextOf = &s.typeText[type];
    if (s.typeGeneric[type]) {
        // try_emplace builds the text only for the first record with this extension.
        const auto [it, added] = s.genericText.try_emplace(std::string(r.sExt()));
        if (added)
            AppendQText(it->second, r.sType());
        typeTextOf = &it->second;
    }
    const std::string &typeText = *typeTextOf;
    // Slot 0 is LAD, 1 is LMD and 2 is CreaD; a text is rebuilt only when the date differs from
    // the last one written in that slot.
    for (int i = 0; i < 3; ++i) {
        const double day = i == 0 ? r.LADate : i == 1 ? r.LMDate : r.CreaDate;
        if (day != s.dayValue[i]) {
            s.dayText[i].clear();
            AppendDayTimeText(s.dayText[i], day);
            s.dayValue[i] = day;
        }
    }
    // need bounds the line: 512 for the tags, numbers and link ids, eight bytes per name byte for
    // the escaped copy and the base64 copy, plus the cached texts; owner text is not counted and
    // is appended separately.
    LineWriter w(s.line, 512 + name.size() * 8 + typeText.size() + s.dayText[0].size() + s.dayText[1].size() +
                             s.dayText[2].size());
    // A folder's element stays open so that its children nest inside it; a file's element closes
    // at once, and its Attr, dates, Size and Owner follow on the same line.
    w.Put(r.isFolder() ? std::string_view("<Folder") : std::string_view("<File"));
    if (IsPlainName(name)) {
        w.Lit(" Name=\"");
        w.Put(name);
        w.Lit("\"");
    } else {
        std::string attrs;
        AppendNameAttrs(attrs, name, "Name");
        w.Put(attrs);
    }
    w.Lit(" Type=\"");
    w.Put(typeText);
    // Only a folder that was not read in full says so: older files simply lack the attribute.
    if (const TReadState state = r.ReadState(); state != TReadState::Complete) {
        w.Lit("\" Read=\"");
        w.Put(ReadStateWord(state));
        // Errno is written only for a positive error number.
        if (r.iReadError() > 0) {
            w.Lit("\" Errno=\"");
            w.Int(r.iReadError());
        }
    }
    // A file with more than one link names its file, so that a load counts it once again.
    if (const TLinkId *link = mEngine.LinkIdOf(&r)) {
        w.Lit("\" Dev=\"");
        w.Put(std::to_string(link->dev));
        w.Lit("\" Ino=\"");
        w.Put(std::to_string(link->ino));
    }
    w.Put(r.isFolder() ? std::string_view("\"><Attr>") : std::string_view("\"/><Attr>"));
    w.Int(r.iAttr);
    w.Lit("</Attr><LAD Low=\"");
    w.Put(s.dayText[0]);
    w.Lit("\"/><LMD Low=\"");
    w.Put(s.dayText[1]);
    w.Lit("\"/><CreaD Low=\"");
    w.Put(s.dayText[2]);
    // A folder line ends after its dates; size and owner are written only for files.
    if (r.isFolder()) {
        w.Lit("\"/>\r\n");
        out += w.Text();
        return;
    }
    w.Lit("\"/><Size File=\"");
    w.Number(r.cSize);
    w.Lit("\" Alloc=\"");
    w.Number(r.cASize());
    // Owner text is built in its own string because its length is not in need, then appended after
    // the line.
    if (r.bOwnerLooked()) {
        std::string owner = "\"/><Owner Name=\"";
        AppendQText(owner, r.sOwner());
        owner += "\" Domain=\"";
        AppendQText(owner, r.sDomain());
        owner += "\"/>\r\n";
        out += w.Text();
        out += owner;
        return;
    }
    // An owner that was never looked up is written with empty Name and Domain.
    w.Lit("\"/><Owner Name=\"\" Domain=\"\"/>\r\n");
    out += w.Text();
}

bool TAnalysisWriter::Produce(std::string &out, size_t want) {
    State &s = *mState;
    const size_t start = out.size();
    // Room for want plus 64 KiB, since the block can run past want by the record that is being
    // written when the limit is reached.
    out.reserve(start + want + (64 << 10));
    if (s.stage == 0) {
        const TKestrafold &e = mEngine;
        // Stage 0 writes the head once; the drive path gets a base64 Enc attribute when XML cannot
        // carry its bytes, just as a record name does.
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Drive";
        if (e.RootReadState() != TReadState::Complete) {
            out += " Read=\"";
            out += ReadStateWord(e.RootReadState());
            out += '"';
            if (e.RootReadError() > 0)
                out += " Errno=\"" + std::to_string(e.RootReadError()) + '"';
        }
        if (IsXmlText(e.sDrive)) {
            out += '>';
            AppendEscaped(out, e.sDrive);
        } else {
            out += " Enc=\"" + Base64Encode(e.sDrive) + "\">";
            AppendEscaped(out, XmlReadable(e.sDrive));
        }
        out += "</Drive>\r\n<CustScan>";
        out += e.bCustScan ? '1' : '0';
        out += "</CustScan>\r\n<Filters ";
        // Without a custom scan the Filters element is written empty.
        if (e.bCustScan) {
            std::string attrs;
            AppendFlag(attrs, "FAllFiles", e.bFAllFiles);
            attrs += " FileSize=\"";
            AppendNumberText(attrs, e.iFileSize);
            attrs += '"';
            AppendTextAttr(attrs, "FileUnit", e.sFileUnit);
            AppendTextAttr(attrs, "FileGLE", e.sFileGLE);
            AppendFlag(attrs, "DAllFiles", e.bDAllFiles);
            AppendTextAttr(attrs, "DateType", e.sDateType);
            attrs += " FromDate=\"";
            AppendDayTimeText(attrs, e.dFromDate);
            attrs += "\" ToDate=\"";
            AppendDayTimeText(attrs, e.dToDate);
            attrs += '"';
            AppendFlag(attrs, "AAllFiles", e.bAAllFiles);
            AppendFlag(attrs, "AArchive", e.bAArchive);
            AppendFlag(attrs, "AReadOnly", e.bAReadOnly);
            AppendFlag(attrs, "ASystem", e.bASystem);
            AppendFlag(attrs, "AHidden", e.bAHidden);
            AppendTextAttr(attrs, "Criteria", e.sCriteria);
            out.append(attrs, 1, std::string::npos); // "<Filters " already holds the first blank
        }
        out += "/>\r\n";
        // The root list starts the walk; it belongs to Drive, so popping it adds no </Folder>.
        s.stack.emplace_back(&e.FoldList, 0);
        s.stage = 1;
    }
    // Records are written until the block holds want new bytes; the next call carries on from the
    // stack.
    while (s.stage == 1 && out.size() - start < want) {
        if (s.stack.empty()) {
            s.stage = 2;
            break;
        }
        auto &[list, pos] = s.stack.back();
        // A finished list closes its folder element, except for the root list at the bottom.
        if (pos == list->size()) {
            s.stack.pop_back();
            if (!s.stack.empty())
                out += "</Folder>\r\n";
            continue;
        }
        const TFoldInfo *r = (*list)[pos++];
        // Null slots in a list are skipped.
        if (!r)
            continue;
        WriteRecord(out, *r);
        // A folder's list is pushed after its opening line, so its children are written before its
        // later siblings.
        if (r->isFolder())
            s.stack.emplace_back(r->SubList(), 0);
    }
    if (s.stage == 2) {
        out += "</Root>\r\n";
        s.stage = 3;
    }
    // False only once head, records and tail are all written and a call adds nothing.
    return out.size() > start;
}

// Builds the whole document in memory, 1 MiB at a time.
std::string TAnalysisWriter::Document(const TKestrafold &engine) {
    TAnalysisWriter writer(engine);
    std::string doc;
    while (writer.Produce(doc, 1 << 20)) {
    }
    return doc;
}

namespace {

// The document, already deflated, as a libzip source: libzip copies it into the archive as
// it stands, taking size and CRC from the stat.
struct ZipDeflatedSource {
    explicit ZipDeflatedSource(const TParallelDeflate &deflated) : data(deflated) { zip_error_init(&error); }
    ~ZipDeflatedSource() { zip_error_fini(&error); }
    const TParallelDeflate &data;
    size_t piece = 0; // reading Compressed()[piece]
    size_t taken = 0; // bytes of it already read
    zip_error_t error;
    // Time taken at construction, given to libzip as the entry's mtime.
    time_t mtime = time(nullptr);

    static zip_int64_t Callback(void *userdata, void *out, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto *self = static_cast<ZipDeflatedSource *>(userdata);
        const std::vector<std::string> &pieces = self->data.Compressed();
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // OPEN rewinds, so libzip can read the pieces again from the start.
            self->piece = 0;
            self->taken = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            zip_uint64_t given = 0;
            // Copies across piece boundaries until len bytes are given or the pieces run out;
            // returning 0 marks the end of the data.
            while (given < len && self->piece < pieces.size()) {
                const std::string &bytes = pieces[self->piece];
                const size_t n = std::min<size_t>(len - given, bytes.size() - self->taken);
                std::memcpy(static_cast<char *>(out) + given, bytes.data() + self->taken, n);
                given += n;
                self->taken += n;
                // A finished piece, an empty one included, moves reading on to the next.
                if (self->taken == bytes.size()) {
                    ++self->piece;
                    self->taken = 0;
                }
            }
            return static_cast<zip_int64_t>(given);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(out);
            zip_stat_init(st);
            st->mtime = self->mtime;
            st->size = self->data.TextSize();
            st->comp_size = self->data.CompressedSize();
            st->crc = self->data.Crc();
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid |=
                ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, out, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Only these commands are announced; any other command that reaches the callback is
            // refused with ZIP_ER_OPNOTSUPP.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

} // namespace

bool TKestrafold::SaveToFile(const std::string &path, std::string &error) const {
    error.clear();
    // Every failure path returns false with error naming the path and the cause.
    auto fail = [&](const std::string &cause) {
        error = "cannot save \"" + path + "\": " + cause;
        return false;
    };
    // Only a regular file is replaced (a link to one is followed and stays), and only when
    // its permission bits let us write it.
    TReplaceFile out;
    std::string cause;
    if (!out.Open(path, cause))
        return fail(cause);

    // The fastest deflate level, on every core: the document is very repetitive, so it still
    // shrinks well, and saving a big analysis should take less time than scanning it.
    TParallelDeflate deflated(1);
    {
        // Inside the braces so that the writer and block are freed before the archive is made.
        TAnalysisWriter writer(*this);
        std::string block;
        block.reserve((1 << 20) + (64 << 10));
        // The string Add returns becomes the next block, filled to the same 1 MiB goal.
        while (writer.Produce(block, 1 << 20))
            block = deflated.Add(std::move(block));
    }
    // Finish must succeed before the source reads Compressed, TextSize, CompressedSize and Crc.
    if (!deflated.Finish())
        return fail("the document could not be compressed");

    // libzip writes through a sink on the replacement file's descriptor rather than to a path.
    ZipFileSink sink(out.Descriptor());
    std::string zipError;
    zip_t *zip = OpenZipOnSink(sink, zipError);
    if (!zip)
        return fail(zipError);
    ZipDeflatedSource doc(deflated);
    // doc must outlive zip_close, which is when libzip reads from it.
    zip_source_t *source = zip_source_function(zip, &ZipDeflatedSource::Callback, &doc);
    if (!source) {
        const std::string text = zip_strerror(zip);
        // zip_discard ends the archive without writing it.
        zip_discard(zip);
        return fail(text);
    }
    // The entry is named after out.Target(), with its extension swapped for .xml.
    const std::string entry = AnalysisEntryName(out.Target());
    if (zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
        // libzip leaves a source that zip_file_add refused to the caller, so it is freed here.
        zip_source_free(source);
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        return fail(text);
    }
    // zip_close is where libzip reads the source and writes the archive, so most write errors
    // surface here.
    if (zip_close(zip) != 0) {
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        return fail(text);
    }
    // Commit runs only after the archive is complete; every earlier return leaves it uncalled.
    if (!out.Commit(cause))
        return fail(cause);
    return true;
}

} // namespace kf
