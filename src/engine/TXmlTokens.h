#pragma once
// The tokens of an XML document, as the loader of saved analyses reads them. The program's
// reader is TXmlPullReader; the interface lets a benchmark put another reader in its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kf {

class TXmlTokens {
public:
    // Fills `buf` with up to `cap` bytes: the count, 0 at the end, -1 after an error (described
    // in `error`).
    using Source = std::function<int64_t(char *buf, size_t cap, std::string &error)>;

    enum class Token { StartElement, EndElement, Text, EndDocument, Invalid };

    virtual ~TXmlTokens() = default;

    // The next token. Text is reported only when it holds more than white space. After
    // Invalid, Error() says what is wrong and every later call returns Invalid.
    virtual Token Next() = 0;
    // The element of a StartElement or EndElement.
    [[nodiscard]] virtual std::string_view Name() const = 0;
    // Attributes of a StartElement, values with references resolved.
    [[nodiscard]] virtual size_t AttributeCount() const = 0;
    // The value of the named attribute; `found` false when there is none.
    [[nodiscard]] virtual std::string_view Attribute(std::string_view name, bool *found = nullptr) const = 0;
    // The text of a Text token, references resolved.
    [[nodiscard]] virtual std::string_view Text() const = 0;
    // Open elements (the current StartElement included).
    [[nodiscard]] virtual size_t Depth() const = 0;
    [[nodiscard]] virtual const std::string &Error() const = 0;
    // Whether the error came from the source (a damaged archive) rather than the document.
    [[nodiscard]] virtual bool SourceFailed() const = 0;
    // The line the reader has got to (1-based).
    [[nodiscard]] virtual uint64_t Line() const = 0;
};

// Makes a reader of the tokens of the document `source` gives.
using TXmlTokensFactory = std::function<std::unique_ptr<TXmlTokens>(TXmlTokens::Source source)>;

} // namespace kf
