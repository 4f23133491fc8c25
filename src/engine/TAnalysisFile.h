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
//   <File Name=".." Type=".."/><Attr>..</Attr><LAD/><LMD/><CreaD/><Size File=".." Alloc=".."/><Owner Name=".." Domain=".."/>
//   </Folder>
//   </Root>
// A name that XML cannot carry (bytes that are not UTF-8, control characters) is written
// readably with U+FFFD in Name and exactly, as base64 of its bytes, in NameEnc (Enc on Drive);
// the reader prefers the exact form.

#include <cstdint>
#include <string>

namespace kf {

class TKestrafold;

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
    const TKestrafold &mEngine;
    State *mState;
};

// Limits on what a load reads, so that a crafted archive cannot take the machine's memory.
inline constexpr uint64_t kMaxDocumentBytes = 64ull << 30;
// Deflate can shrink a document at most about 1000 times; our own documents stay far below
// this, a "zip bomb" far above.
inline constexpr uint64_t kMaxCompressionRatio = 250;

} // namespace kf
