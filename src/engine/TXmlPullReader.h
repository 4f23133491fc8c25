#pragma once
// A streaming XML 1.0 reader for saved analyses: it pulls the document in chunks from a source,
// so a document of gigabytes needs only a small buffer, and it keeps its open elements on a
// list instead of the call stack, so any depth of nesting is safe.
//
// It checks what makes a document well formed (UTF-8, the characters XML allows, names,
// matching tags, one root, quoted unique attributes, references) and refuses a document type
// declaration (no entity expansion). One leniency: an "&" that starts no known reference is
// read as itself, because older documents wrote "&" in names without escaping it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TXmlTokens.h"

namespace kf {

class TXmlPullReader final : public TXmlTokens {
public:
    explicit TXmlPullReader(Source source);

    Token Next() override;
    [[nodiscard]] std::string_view Name() const override { return mName; }
    [[nodiscard]] size_t AttributeCount() const override { return mAttrs.size(); }
    [[nodiscard]] std::string_view AttributeName(size_t i) const { return mAttrs[i].name; }
    [[nodiscard]] std::string_view AttributeValue(size_t i) const;
    [[nodiscard]] std::string_view Attribute(std::string_view name, bool *found = nullptr) const override;
    [[nodiscard]] std::string_view Text() const override { return mText; }
    [[nodiscard]] size_t Depth() const override { return mOpen.size(); }
    [[nodiscard]] const std::string &Error() const override { return mError; }
    [[nodiscard]] bool SourceFailed() const override { return mSourceFailed; }
    [[nodiscard]] uint64_t Line() const override { return mLine; }

    // The longest tag or text run accepted; longer ones are an error (a document that grows
    // without bound must not take the memory with it).
    static constexpr size_t kMaxToken = 16u << 20;
    // The most attributes one element may carry (the saved analyses use at most fourteen):
    // more is an error, so a tag of a million attributes costs no more than a short one.
    static constexpr size_t kMaxAttributes = 64;

private:
    struct Attr {
        std::string_view name;
        std::string_view raw;
        size_t scratchOffset = 0;
        size_t scratchLength = 0;
        bool decoded = false;
    };

    bool Fill();
    bool Fail(std::string message);
    // Finds `what` at or after `rel` bytes past mPos, refilling as needed; npos when absent.
    size_t Find(size_t rel, std::string_view what);
    size_t FindTagEnd();
    bool Validate(const char *p, size_t n);
    // Resolves references (and, in attributes, normalises white space) into mScratch.
    bool Decode(std::string_view raw, bool attribute);
    enum class TagScan { Done, NeedMore, Invalid };
    Token StartTag();
    TagScan ScanStartTag();
    Token EndTag(size_t end);
    // Reads the text run of `end` bytes at mPos: true with the token to give (Text, or Invalid
    // after an error), false when the run was only white space and the caller reads on.
    bool TextRun(size_t end, Token &token);
    bool Declaration(std::string_view body);

    Source mSource;
    std::vector<char> mBuf;
    size_t mPos = 0;
    size_t mEnd = 0;
    bool mEof = false;
    bool mStarted = false;
    bool mProlog = true; // nothing but a byte-order mark read yet
    bool mRootSeen = false;
    bool mPendingEnd = false;
    bool mSourceFailed = false;
    uint64_t mLine = 1;
    std::string mError;

    std::vector<std::string> mOpen;
    std::string mEndName;
    std::string_view mName;
    std::string_view mText;
    std::vector<Attr> mAttrs;
    std::string mScratch;
};

} // namespace kf
