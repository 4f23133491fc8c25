// The XML reader alone. The first byte sets the size of the pieces the document arrives in, so
// that every split of a tag, a reference or a character between two reads gets tried.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/TXmlPullReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = data[0] < 128 ? 1u + data[0] : 4096u * (data[0] - 127u);
    const std::string_view doc(reinterpret_cast<const char *>(data) + 1, size - 1);
    size_t at = 0;
    kf::TXmlPullReader reader([&](char *buf, size_t cap, std::string &) -> int64_t {
        const size_t n = std::min({cap, piece, doc.size() - at});
        std::copy_n(doc.data() + at, n, buf);
        at += n;
        return static_cast<int64_t>(n);
    });
    size_t seen = 0; // bytes of names, values and texts handed out: never more than the document
                     // holds (an empty element's name counts twice, at its start and end)
    // Every token but the end of an empty element consumes at least a byte of the document.
    for (size_t tokens = 0; tokens <= 2 * doc.size() + 2; ++tokens) {
        switch (reader.Next()) {
        case kf::TXmlPullReader::Token::StartElement:
            if (reader.Depth() == 0 || reader.Name().empty())
                kf::fuzz::Broken("a start tag without a name or depth");
            for (size_t i = 0; i < reader.AttributeCount(); ++i) {
                bool found = false;
                const std::string_view value = reader.Attribute(reader.AttributeName(i), &found);
                if (!found || value != reader.AttributeValue(i))
                    kf::fuzz::Broken("an attribute is not found by its own name");
                seen += reader.AttributeName(i).size() + value.size();
            }
            seen += reader.Name().size();
            break;
        case kf::TXmlPullReader::Token::EndElement:
            seen += reader.Name().size();
            break;
        case kf::TXmlPullReader::Token::Text:
            seen += reader.Text().size();
            break;
        case kf::TXmlPullReader::Token::EndDocument:
            if (seen > 2 * doc.size())
                kf::fuzz::Broken("more text handed out than the document holds");
            if (reader.Depth() != 0)
                kf::fuzz::Broken("the document ended with elements open");
            return 0;
        case kf::TXmlPullReader::Token::Invalid:
            if (reader.Error().empty())
                kf::fuzz::Broken("an error without a message");
            if (reader.Next() != kf::TXmlPullReader::Token::Invalid)
                kf::fuzz::Broken("the reader went on after an error");
            return 0;
        }
    }
    kf::fuzz::Broken("more tokens than the document has bytes");
}
