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

namespace kf {

class TKestrafold;
class TFoldInfo;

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

// Limits on what a load reads, so that a crafted archive cannot take the machine's memory.
inline constexpr uint64_t kMaxDocumentBytes = 64ull << 30;
// Deflate shrinks at most about 1000 times (our own documents: 5 to 400 times); a higher
// ratio means another method built to blow up. Inflating bombs are stopped by the reader's
// limit on one tag or text and by the loader's limit on the memory its records take.
inline constexpr uint64_t kMaxCompressionRatio = 2000;

} // namespace kf
