#pragma once
// The saved-analysis file: a zip archive (".mxf") holding one XML document that lists every
// record of the tree. TKestrafold::SaveToFile and LoadFromFile are defined in TAnalysisFile.cpp;
// this header gives the pieces they are built from.
//
// The document, line by line (CR LF, UTF-8, no byte-order mark):
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Root>
//   <Drive>/analysed/path/</Drive>
//   <CustScan>0</CustScan>           1 for a custom scan
//   <Filters />                      a custom scan's criteria as attributes
//   <Folder Name=".." Type="File Folder"><Attr>16</Attr><LAD Low=".."/><LMD Low=".."/><CreaD Low=".."/>
//   <File Name=".." Type=".."/><Attr>..</Attr><LAD/><LMD/><CreaD/><Size File=".." Alloc=".."/>
//       <Owner Name=".." Domain=".."/>   (the same line)
//   </Folder>
//   </Root>
// A name that XML cannot carry (bytes that are not UTF-8, control characters) is written
// readably with U+FFFD in Name and exactly, as base64 of its bytes, in NameEnc (Enc on Drive);
// the reader prefers the exact form. A folder that was not read in full (and the analysed
// folder itself, on Drive) carries Read="unopened|brokeoff|stopped|notentered" and, when an
// error caused it, Errno="n"; older files lack both, and their folders were read in full.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/TXmlTokens.h"

namespace kf {

class TKestrafold;
class TFoldInfo;
enum class TLoadResult;

// The name of the document inside the archive at `path`: the file name with its extension
// replaced by ".xml" ("report.mxf" → "report.xml").
[[nodiscard]] std::string AnalysisEntryName(const std::string &path);

// Produces the document of an analysis piece by piece, so that it never has to be in memory
// as a whole. The analysis must not change while a writer reads it.
class TAnalysisWriter {
public:
    explicit TAnalysisWriter(const TKestrafold &engine);
    ~TAnalysisWriter();
    TAnalysisWriter(const TAnalysisWriter &) = delete;
    TAnalysisWriter &operator=(const TAnalysisWriter &) = delete;

    // Appends about `want` bytes (whole lines) of the document to `out`; false once the
    // document is complete and nothing was appended.
    bool Produce(std::string &out, size_t want);
    // Starts again from the first line.
    void Restart();

    // The whole document at once (for small analyses and tests).
    [[nodiscard]] static std::string Document(const TKestrafold &engine);

private:
    struct State;
    void WriteRecord(std::string &out, const TFoldInfo &record);
    const TKestrafold &mEngine;
    std::unique_ptr<State> mState;
};

// Limits on what a load reads, so that a crafted archive cannot take the machine's memory or
// time. None is near what a real analysis needs; each refusal names its cause.
struct TLoadLimits {
    uint64_t maxDocumentBytes = 64ull << 30;
    // Deflate shrinks at most about 1000 times (our own documents: 5 to 400 times); a higher
    // ratio means another method built to blow up.
    uint64_t maxCompressionRatio = 2000;
    // Elements inside each other (root, folders, a record's details). A path on Linux holds
    // at most 4096 bytes, some 2000 folders; this is eight times that.
    size_t maxNesting = 16384;
    // A record as written takes some 150 bytes (name, type, attributes, three times, sizes);
    // a document with a record in fewer bytes than this, beyond the first recordSlack, is
    // made to blow up.
    uint64_t minBytesPerRecord = 40;
    // And packed: even a document of identical records but for the folder nesting (the most
    // repetitive a real one gets) needs a byte of the archive for every record or so, at any
    // deflate level.
    uint64_t maxRecordsPerStoredByte = 4;
    uint64_t recordSlack = 1u << 16;
    // The memory the records may take; 0 means what the system has available when the load
    // starts (AvailableMemoryBytes).
    uint64_t memoryAvailable = 0;
};

// The limits every load takes, process-wide. Tests and fuzzing narrow them; the program
// leaves them as they are.
[[nodiscard]] TLoadLimits &LoadLimits();

// TKestrafold::LoadFromFile with another XML reader than the program's own, made by `reader`
// (an empty factory means the own one): for the benchmark that measures ours against another.
TLoadResult LoadAnalysisWith(TKestrafold &engine, const std::string &path, std::string &message,
                             const TXmlTokensFactory &reader);

// The largest size a file can have (the largest file offset): a saved size above it is not
// a value but damage.
inline constexpr double kMaxFileBytes = 9223372036854775807.0;
// Day counts beyond some 27,000 years either side of 1900 are no file times either.
inline constexpr double kMaxDayCount = 1e7;

} // namespace kf
