/*
 * Feeds the loader's token interface from QXmlStreamReader: SourceDevice turns the loader's Source
 * callable into a read-only sequential QIODevice, and QtXmlTokens reads from it, advancing one
 * token per Next call. Each start element, end element or non-whitespace text is copied into UTF-8
 * std::strings, so the views that Name, Attribute and Text return stay valid until the next Next.
 * The first Invalid token records an error, and every later call returns Invalid without reading.
 * Outside this file, MakeQtXmlTokens is the only way to get one.
 */
#include "QtXmlTokens.h"

#include <string>
#include <utility>
#include <vector>

#include <QIODevice>
#include <QXmlStreamReader>

namespace kf::bench {

namespace {

// The document as a sequential device that pulls from the loader's source.
class SourceDevice final : public QIODevice {
public:
    explicit SourceDevice(TXmlTokens::Source source) : mSource(std::move(source))
    {
        // Opened here so the reader can pull from it as soon as it is built, since QIODevice
        // refuses reads on a device that is not open.
        open(QIODevice::ReadOnly);
    }
    [[nodiscard]] bool isSequential() const override { return true; }
    std::string error;

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const int64_t got = mSource(data, static_cast<size_t>(max), error);
        // A negative count from the source becomes -1, which QIODevice takes as a read error; the
        // source's message stays in error for Next to pick up.
        return got < 0 ? -1 : got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    TXmlTokens::Source mSource;
};

class QtXmlTokens final : public TXmlTokens {
public:
    explicit QtXmlTokens(Source source) : mDevice(std::move(source)), mReader(&mDevice) {}

    Token Next() override
    {
        // Once an error is recorded it sticks, and the reader is not touched again.
        if (!mError.empty())
            return Token::Invalid;
        for (;;) {
            switch (mReader.readNext()) {
            case QXmlStreamReader::StartElement: {
                ++mDepth;
                mName = mReader.name().toUtf8().toStdString();
                mAttrs.clear();
                for (const QXmlStreamAttribute &a : mReader.attributes())
                    mAttrs.emplace_back(a.name().toUtf8().toStdString(), a.value().toUtf8().toStdString());
                return Token::StartElement;
            }
            case QXmlStreamReader::EndElement:
                --mDepth;
                mName = mReader.name().toUtf8().toStdString();
                return Token::EndElement;
            case QXmlStreamReader::Characters:
                // Whitespace-only text between elements is skipped, not returned as a token.
                if (mReader.isWhitespace())
                    continue;
                mText = mReader.text().toUtf8().toStdString();
                return Token::Text;
            case QXmlStreamReader::EndDocument:
                return Token::EndDocument;
            case QXmlStreamReader::Invalid:
                // The device blocks until the source has more, so an early end is the real end.
                mSourceFailed = !mDevice.error.empty();
                // A message from the source takes precedence over the reader's parse error, and
                // SourceFailed tells the caller which of the two it was.
                mError = mSourceFailed ? mDevice.error : mReader.errorString().toStdString();
                return Token::Invalid;
            default:
                continue;
            }
        }
    }
    [[nodiscard]] std::string_view Name() const override { return mName; }
    [[nodiscard]] size_t AttributeCount() const override { return mAttrs.size(); }
    [[nodiscard]] std::string_view Attribute(std::string_view name, bool *found) const override
    {
        // Linear search that returns the first attribute with that name; the empty view for a
        // missing one is told apart from an empty value by found.
        for (const auto &[n, v] : mAttrs) {
            if (n == name) {
                if (found)
                    *found = true;
                return v;
            }
        }
        if (found)
            *found = false;
        return {};
    }
    [[nodiscard]] std::string_view Text() const override { return mText; }
    [[nodiscard]] size_t Depth() const override { return mDepth; }
    [[nodiscard]] const std::string &Error() const override { return mError; }
    [[nodiscard]] bool SourceFailed() const override { return mSourceFailed; }
    [[nodiscard]] uint64_t Line() const override { return static_cast<uint64_t>(mReader.lineNumber()); }

private:
    // Declared before mReader so it is built first, because the reader is given its address in the
    // constructor.
    SourceDevice mDevice;
    QXmlStreamReader mReader;
    size_t mDepth = 0;
    std::string mName, mText, mError;
    std::vector<std::pair<std::string, std::string>> mAttrs;
    bool mSourceFailed = false;
};

} // namespace

std::unique_ptr<TXmlTokens> MakeQtXmlTokens(TXmlTokens::Source source)
{
    return std::make_unique<QtXmlTokens>(std::move(source));
}

} // namespace kf::bench
