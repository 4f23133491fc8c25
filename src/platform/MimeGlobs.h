#pragma once
// The file-name patterns of the shared MIME database (its globs2 files), indexed so that the
// type of most extensions is known without asking the database.
//
// Asking QMimeDatabase costs tens of microseconds per name, and a real tree has tens of
// thousands of distinct extensions (every dotfile, numbered backup and versioned library is
// one). Nearly every pattern is a plain suffix such as "*.txt", so a hash of them answers most
// names; a name that no pattern can match needs no answer at all. The table only vouches for
// what it is sure of: whenever the database could decide otherwise (several types, a complex
// pattern, a case that may matter, globs deleted by another MIME folder) it says so and the
// caller asks the database. Built once; const afterwards, so any thread may read it.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kf {

class TMimeGlobs {
public:
    enum class TVerdict {
        None, // no pattern matches: the database gives its default type
        Type, // exactly this MIME type matches
        Ask,  // only the database can tell
    };

    // The table of the MIME folders of this system (every one must have its globs2 file, else
    // the table answers Ask for every name).
    static const TMimeGlobs &System();

    // A table of the given globs2 texts, highest priority first. `usable` false makes a table
    // that answers Ask for every name.
    TMimeGlobs(const std::vector<std::string> &globs2Texts, bool usable);

    // The verdict for the file name "x" followed by `ext` (the extension with its dot); `mime`
    // receives the type for Type.
    [[nodiscard]] TVerdict Match(std::string_view ext, std::string &mime) const;

    // Whether the table answers anything but Ask.
    [[nodiscard]] bool Usable() const { return mUsable; }

private:
    struct Pattern {
        uint32_t type;      // index into mTypes
        bool caseSensitive; // matches only with the letters' case as written
        std::string text;   // as written (for the case-sensitive comparison)
    };
    struct Complex {
        uint32_t type;
        std::string widened; // lower case, every [...] class as "?": matches at least what the pattern does
        std::string head;    // literal text before the first wildcard, lower case
        std::string tail;    // literal text after the last wildcard, lower case
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Index = std::unordered_map<std::string, std::vector<Pattern>, Hash, std::equal_to<>>;

    void Parse(const std::string &text);
    uint32_t TypeIndex(std::string_view mime);

    bool mUsable = true;
    std::vector<std::string> mTypes;
    std::vector<bool> mUncertain; // a MIME folder deleted globs of the type: the database decides
    std::unordered_map<std::string, uint32_t> mTypeIndex;
    Index mLiterals;                      // whole names, lower case
    Index mSuffixes;                      // "*" + literal: the literal, lower case
    std::set<size_t> mOtherSuffixLengths; // of the suffixes that do not start with a dot
    std::vector<Complex> mComplex;
};

} // namespace kf
