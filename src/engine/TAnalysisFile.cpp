#include "engine/TAnalysisFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QRandomGenerator>
#include <zip.h>

#include "engine/AnalysisText.h"
#include "engine/TKestrafold.h"

namespace kf {

namespace {

constexpr const char *kEol = "\r\n";

std::string FileNameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Text from Qt (types, criteria) as XML: it is Unicode already, but may hold characters XML
// 1.0 cannot carry.
void AppendQText(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (IsXmlText(bytes))
        AppendEscaped(out, bytes);
    else
        AppendEscaped(out, XmlReadable(bytes));
}

// Name="..." and, for a name XML cannot carry, NameEnc="base64".
void AppendNameAttrs(std::string &out, std::string_view name, const char *attr)
{
    out += ' ';
    out += attr;
    out += "=\"";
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

void AppendFlag(std::string &out, const char *name, bool value)
{
    out += ' ';
    out += name;
    out += value ? "=\"1\"" : "=\"0\"";
}

void AppendTextAttr(std::string &out, const char *name, const QString &value)
{
    out += ' ';
    out += name;
    out += "=\"";
    AppendQText(out, value);
    out += '"';
}

void AppendDayAttr(std::string &out, const char *element, double day)
{
    out += '<';
    out += element;
    out += " Low=\"";
    AppendDayTimeText(out, day);
    out += "\"/>";
}

} // namespace

std::string AnalysisEntryName(const std::string &path)
{
    std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".xml";
}

struct TAnalysisWriter::State {
    int stage = 0; // 0 head, 1 records, 2 tail, 3 done
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack;
    std::unordered_map<uint32_t, std::string> typeText; // escaped type name per type index
};

TAnalysisWriter::TAnalysisWriter(const TKestrafold &engine) : mEngine(engine), mState(new State) {}

TAnalysisWriter::~TAnalysisWriter() { delete mState; }

void TAnalysisWriter::Restart()
{
    mState->stage = 0;
    mState->stack.clear();
}

bool TAnalysisWriter::Produce(std::string &out, size_t want)
{
    State &s = *mState;
    const size_t start = out.size();
    if (s.stage == 0) {
        const TKestrafold &e = mEngine;
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Drive";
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
        s.stack.emplace_back(&e.FoldList, 0);
        s.stage = 1;
    }
    while (s.stage == 1 && out.size() - start < want) {
        if (s.stack.empty()) {
            s.stage = 2;
            break;
        }
        auto &[list, pos] = s.stack.back();
        if (pos == list->size()) {
            s.stack.pop_back();
            if (!s.stack.empty())
                out += "</Folder>\r\n";
            continue;
        }
        const TFoldInfo *r = (*list)[pos++];
        if (!r)
            continue;
        out += r->isFolder() ? "<Folder" : "<File";
        AppendNameAttrs(out, r->sName(), "Name");
        auto type = s.typeText.find(r->iTypeIndex());
        if (type == s.typeText.end()) {
            std::string text;
            AppendQText(text, r->sType());
            type = s.typeText.emplace(r->iTypeIndex(), std::move(text)).first;
        }
        out += " Type=\"";
        out += type->second;
        out += r->isFolder() ? "\"><Attr>" : "\"/><Attr>";
        out += std::to_string(r->iAttr);
        out += "</Attr>";
        AppendDayAttr(out, "LAD", r->LADate);
        AppendDayAttr(out, "LMD", r->LMDate);
        AppendDayAttr(out, "CreaD", r->CreaDate);
        if (r->isFolder()) {
            out += kEol;
            s.stack.emplace_back(r->SubList(), 0);
            continue;
        }
        out += "<Size File=\"";
        AppendNumberText(out, r->cSize);
        out += "\" Alloc=\"";
        AppendNumberText(out, r->cASize);
        if (r->bOwnerLooked()) {
            out += "\"/><Owner Name=\"";
            AppendQText(out, r->sOwner());
            out += "\" Domain=\"";
            AppendQText(out, r->sDomain());
            out += "\"/>\r\n";
        } else {
            out += "\"/><Owner Name=\"\" Domain=\"\"/>\r\n";
        }
    }
    if (s.stage == 2) {
        out += "</Root>\r\n";
        s.stage = 3;
    }
    return out.size() > start;
}

std::string TAnalysisWriter::Document(const TKestrafold &engine)
{
    TAnalysisWriter writer(engine);
    std::string doc;
    while (writer.Produce(doc, 1 << 20)) {
    }
    return doc;
}

namespace {

// The document as a libzip source: libzip pulls it piece by piece while it compresses.
struct ZipDocumentSource {
    explicit ZipDocumentSource(const TKestrafold &engine) : writer(engine) { zip_error_init(&error); }
    ~ZipDocumentSource() { zip_error_fini(&error); }
    TAnalysisWriter writer;
    std::string pending;
    size_t taken = 0;
    bool done = false;
    zip_error_t error;
    time_t mtime = time(nullptr);

    static zip_int64_t Callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *self = static_cast<ZipDocumentSource *>(userdata);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->writer.Restart();
            self->pending.clear();
            self->taken = 0;
            self->done = false;
            return 0;
        case ZIP_SOURCE_READ: {
            auto *dest = static_cast<char *>(data);
            zip_uint64_t given = 0;
            while (given < len) {
                if (self->taken == self->pending.size()) {
                    if (self->done)
                        break;
                    self->pending.clear();
                    self->taken = 0;
                    if (!self->writer.Produce(self->pending, 1 << 20)) {
                        self->done = true;
                        break;
                    }
                }
                const size_t n = std::min<size_t>(len - given, self->pending.size() - self->taken);
                std::memcpy(dest + given, self->pending.data() + self->taken, n);
                self->taken += n;
                given += n;
            }
            return static_cast<zip_int64_t>(given);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = self->mtime;
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// A file of our own beside the target; removed unless it was renamed over the target.
class TempBeside {
public:
    ~TempBeside()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
    bool Create(const std::string &target, std::string &error)
    {
        const std::string folder = FolderOf(target);
        const std::string base = FileNameOf(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            char tag[20];
            std::snprintf(tag, sizeof tag, "%08x", QRandomGenerator::system()->generate());
            std::string candidate = folder + "/." + base.substr(0, 200) + "." + tag + ".tmp";
            // 0666 under the umask: the mode a new file of the user gets.
            const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                close(fd);
                path = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) {
                error = "cannot write in the folder \"" + folder + "\": " + std::strerror(errno);
                return false;
            }
        }
        error = "cannot find a free temporary name in \"" + folder + "\"";
        return false;
    }
    std::string path;
};

} // namespace

bool TKestrafold::SaveToFile(const std::string &path, std::string &error) const
{
    error.clear();
    auto fail = [&](const std::string &cause) {
        error = "cannot save \"" + path + "\": " + cause;
        return false;
    };
    if (path.empty() || path.back() == '/')
        return fail("no file name given");
    struct stat target {};
    const bool exists = stat(path.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        return fail("it is a folder");
    TempBeside temp;
    std::string cause;
    if (!temp.Create(path, cause))
        return fail(cause);

    int code = 0;
    zip_t *zip = zip_open(temp.path.c_str(), ZIP_TRUNCATE, &code);
    if (!zip)
        return fail(ZipErrorText(code));
    auto *doc = new ZipDocumentSource(*this);
    zip_source_t *source = zip_source_function(zip, &ZipDocumentSource::Callback, doc);
    if (!source) {
        delete doc;
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        return fail(text);
    }
    const std::string entry = AnalysisEntryName(path);
    const zip_int64_t index = zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(source);
        delete doc;
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        return fail(text);
    }
    // The fastest deflate level: the document is very repetitive, so it still shrinks well,
    // and saving a big analysis should not take longer than scanning it.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    if (zip_close(zip) != 0) {
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        delete doc;
        return fail(text);
    }
    delete doc;

    const int fd = open(temp.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        const std::string text = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return fail(text);
    }
    close(fd);
    if (exists && S_ISREG(target.st_mode))
        chmod(temp.path.c_str(), target.st_mode & 07777); // a replaced file keeps its mode
    if (rename(temp.path.c_str(), path.c_str()) != 0)
        return fail(std::strerror(errno));
    temp.path.clear();
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace kf
