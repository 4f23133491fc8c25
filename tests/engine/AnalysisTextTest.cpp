/*
 * Checks the locale-free text forms the engine writes and reads back, and the XML pull reader.
 * Numbers and day counts are formatted, parsed and compared for exact round trips, while the XML
 * text checks, escaping and Base64 are tested on chosen inputs. The reader is driven through
 * ReadAll, which feeds it a document in pieces of a fixed size and turns its tokens or error into
 * a short string. Because of that, each expectation must hold wherever the piece boundaries fall.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/Timestamp.h"
#include "engine/AnalysisText.h"
#include "engine/TXmlPullReader.h"

using namespace kf;

namespace {
// Wraps the appending formatter so a single value can be compared as a whole string.
std::string NumberText(double v)
{
    std::string s;
    AppendNumberText(s, v);
    return s;
}

std::string DayText(double v)
{
    std::string s;
    AppendDayTimeText(s, v);
    return s;
}
} // namespace

TEST(AnalysisText, NumbersAreWrittenWithoutLocaleAndReadBackExactly)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "0"},          {4096, "4096"}, {1e15, "1000000000000000"},
                 {0.1, "0.1"},      {1.5, "1.5"},   {9007199254740993.0, "9007199254740992"},
                 {1e300, "1e+300"}, {-3, "-3"},     {NAN, "0"}};
    // The literal 9007199254740993.0 already rounds to 9007199254740992 as a double, so its text
    // and its read-back both match that neighbour. NAN is written as "0", and its read-back is not
    // compared, since 0 can never equal NAN.
    for (const auto &c : cases) {
        EXPECT_EQ(NumberText(c.value), c.text);
        double back = -1;
        ASSERT_TRUE(ParseNumberText(c.text, back)) << c.text;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(back, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_FALSE(ParseNumberText("many", v));
    EXPECT_FALSE(ParseNumberText("", v));
    // A word for infinity is refused like any other non-number.
    EXPECT_FALSE(ParseNumberText("inf", v));
    int32_t i = 0;
    // Blanks around an integer are allowed, but characters after the digits make the parse fail.
    EXPECT_TRUE(ParseIntText(" 2048 ", i));
    EXPECT_EQ(i, 2048);
    EXPECT_FALSE(ParseIntText("16x", i));
}

TEST(AnalysisText, DateTimesAreIsoToThePrecisionTheDayCountHolds)
{
    const double noon2024 = 45292.5; // 2024-01-01 12:00
    EXPECT_EQ(DayText(noon2024), "2024-01-01T12:00:00.000");
    // Day 0 is 1899-12-30, so day 2 is 1900-01-01. A negative count keeps its fraction as a time
    // after the date: -1.25 is written as day -2 (1899-12-28) plus 0.75 of a day (18:00).
    EXPECT_EQ(DayText(2.0), "1900-01-01T00:00:00.000");
    EXPECT_EQ(DayText(0.0), "1899-12-30T00:00:00.000");
    EXPECT_EQ(DayText(-1.25), "1899-12-28T18:00:00.000");
    // A count whose date would fall after the year 9999 is written as a plain number instead,
    // keeping its fraction.
    EXPECT_EQ(DayText(1e9), "1000000000");
    EXPECT_EQ(DayText(1e9 + 0.5), "1000000000.5"); // beyond the year 9999
    // Scanned times hold nanoseconds as far as a double can: each reads back unchanged.
    for (int64_t seconds : {0LL, 1711846800LL, 1700000000LL, -2208988800LL, 4102444800LL}) {
        for (uint32_t ns : {0u, 1u, 999u, 123456789u, 500000000u, 999999999u}) {
            // The text must parse back to the very same double and then format to the same text
            // again, for seconds before 1900, around now and far ahead, and nanoseconds from 0 to
            // 999999999.
            const double day = LocalTimestamp(seconds, ns);
            const std::string text = DayText(day);
            double back = 0;
            ASSERT_TRUE(ParseDayTimeText(text, back)) << text;
            EXPECT_EQ(back, day) << text;
            EXPECT_EQ(DayText(back), text);
        }
    }
    double day = 0;
    // A date alone means midnight, and a space may stand in for the T; 06:00 is a quarter day, so
    // 40695 becomes 40695.25.
    ASSERT_TRUE(ParseDayTimeText("2011-06-01", day));
    EXPECT_EQ(day, 40695);
    ASSERT_TRUE(ParseDayTimeText("2011-06-01 06:00", day));
    EXPECT_EQ(day, 40695.25);
    // A 29 February in a non-leap year, month 13, hour 24, trailing text and plain words are all
    // refused.
    for (const char *bad :
         {"2011-02-29T00:00:00", "2011-13-01", "2011-06-01T24:00:00", "01/06/2011x", "soon"})
        EXPECT_FALSE(ParseDayTimeText(bad, day)) << bad;
}

TEST(AnalysisText, NamesXmlCannotCarryAreMadeReadable)
{
    // Tab, newline, carriage return and well-formed multi-byte UTF-8 count as XML text; control
    // bytes, NUL, bytes that start no valid sequence, an overlong form, a surrogate and a
    // noncharacter do not.
    EXPECT_TRUE(IsXmlText("plain \t\n\r \xc3\xa9 \xf0\x9f\x98\x80"));
    for (const std::string &bad :
         {std::string("\x01"), std::string("a\0b", 3), std::string("\xff"), std::string("\xc0\xaf"),
          std::string("\xed\xa0\x80"), std::string("\xef\xbf\xbe")})
        EXPECT_FALSE(IsXmlText(bad)) << bad;
    // Each byte that cannot be kept is replaced, on its own, by the same three-byte sequence, and
    // the readable bytes around it stay.
    EXPECT_EQ(XmlReadable("a\x01"
                          "b\xff"),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd");
    std::string out;
    // Tab, newline and carriage return become numeric references, so an attribute value keeps them
    // after a reader turns literal white space into spaces; the apostrophe is left alone.
    AppendEscaped(out, "<a & \"b\"\t\n\r'>");
    EXPECT_EQ(out, "&lt;a &amp; &quot;b&quot;&#9;&#10;&#13;'&gt;");
    for (const std::string &raw :
         {std::string(), std::string("a"), std::string("ab"), std::string("\x00\xff\x01", 3)}) {
        // Empty input, lengths one and two (which need padding) and arbitrary bytes including NUL
        // must survive an encode followed by a decode.
        std::string back;
        ASSERT_TRUE(Base64Decode(Base64Encode(raw), back));
        EXPECT_EQ(back, raw);
    }
    std::string back;
    // Padding before the end and a length that is not a multiple of four are both refused.
    EXPECT_FALSE(Base64Decode("a=bc", back));
    EXPECT_FALSE(Base64Decode("abc", back));
}

namespace {
// Reads a whole document, handing it to the reader in pieces of `piece` bytes, and describes
// what it saw.
std::string ReadAll(const std::string &doc, size_t piece)
{
    // Offset of the next unread byte of doc, advanced by the callback.
    size_t at = 0;
    TXmlPullReader reader([&](char *buf, size_t cap, std::string &) -> int64_t {
        // Each call copies no more than the reader's capacity, the piece size and what is left, so
        // once at reaches the end the callback returns 0.
        const size_t n = std::min({cap, piece, doc.size() - at});
        std::memcpy(buf, doc.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
    });
    std::string seen;
    for (;;) {
        switch (reader.Next()) {
        case TXmlPullReader::Token::StartElement:
            // Values go in brackets so spaces and empty values stay visible; attributes appear in
            // the order the reader reports them.
            seen += "<" + std::string(reader.Name());
            for (size_t i = 0; i < reader.AttributeCount(); ++i)
                seen += " " + std::string(reader.AttributeName(i)) + "=[" +
                        std::string(reader.AttributeValue(i)) + "]";
            seen += ">";
            break;
        case TXmlPullReader::Token::EndElement:
            seen += "</" + std::string(reader.Name()) + ">";
            break;
        case TXmlPullReader::Token::Text:
            seen += "[" + std::string(reader.Text()) + "]";
            break;
        case TXmlPullReader::Token::EndDocument:
            return seen;
        case TXmlPullReader::Token::Invalid:
            // The prefix lets tests tell an error apart from ordinary output.
            return "error: " + reader.Error();
        }
    }
}
} // namespace

TEST(XmlPullReader, ReadsWellFormedDocumentsInAnyPieces)
{
    // The byte-order mark, declaration, comment, processing instruction and white space outside
    // the root give no tokens. Inside the value, CR LF becomes one space and references are
    // expanded. <e/> gives a start and an end, and the CDATA section is a text token of its own.
    const std::string doc =
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- c -->\r\n"
        "<R a='1 &amp; 2' b=\"x&#9;y&#x41;\r\nz\"><e/>t&lt;&#10;x<![CDATA[<&>]]><?pi x?></R>\n";
    const std::string want = "<R a=[1 & 2] b=[x\tyA z]><e></e>[t<\nx][<&>]</R>";
    // One-byte pieces split every construct, including references and the mark at the very start.
    for (size_t piece : {1, 2, 3, 7, 1000})
        EXPECT_EQ(ReadAll(doc, piece), want) << piece;
    // A bare ampersand, an unknown entity and an empty character reference are kept as literal
    // text rather than refused.
    EXPECT_EQ(ReadAll("<R n=\"Tom & Jerry &foo; &#;\">A & B</R>", 5),
              "<R n=[Tom & Jerry &foo; &#;]>[A & B]</R>");
}

TEST(XmlPullReader, RefusesWhatIsNotWellFormed)
{
    const struct {
        const char *doc;
        const char *error;
    } cases[] = {
        {"", "no root element"},
        {"<a><b></a>", "</a> where </b> was due"},
        {"<a>", "ends inside <a>"},
        {"<a></a><b/>", "a second root element"},
        {"<a x=1/>", "not quoted"},
        {"<a x=\"1\" x=\"2\"/>", "given twice"},
        {"<a x=\"<\"/>", "\"<\" inside"},
        {"text<a/>", "text outside the root element"},
        {"<a>&#1;</a>", "character reference"},
        {"<a>\x01</a>", "control character"},
        {"<a>\xff</a>", "not UTF-8"},
        {"<a>\xc0\xaf</a>", "not UTF-8"},                          // an overlong "/"
        {"<a>\xe2\x82</a>", "not UTF-8"},                          // a sequence cut short
        {"<a>\xef\xbf\xbe</a>", "a character XML does not allow"}, // U+FFFE
        {"<a x=\"\xef\xbf\xbe\"/>", "error"},
        {"<a\xed\xa0\x80/>", "error"}, // a surrogate in a name
        {"<a x=\"1\"y=\"2\"/>", "white space"},
        {"<1a/>", "valid name"},
        {"<a/><?xml version=\"1.0\"?>", "not at the start"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "not UTF-8"},
        {"<!DOCTYPE a><a/>", "document type declaration"},
        {"<a><!-- a -- b --></a>", "inside a comment"},
        {"<a x=\"1", "ends inside a tag"},
    };
    // Each case must yield an error, not output, whose message contains the expected phrase.
    for (const auto &c : cases) {
        const std::string got = ReadAll(c.doc, 3);
        EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.doc << " -> " << got;
        EXPECT_NE(got.find(c.error), std::string::npos) << c.doc << " -> " << got;
    }
    // A tag that never ends cannot take the memory.
    const std::string endless = "<a x=\"" + std::string(TXmlPullReader::kMaxToken + (2 << 20), 'y');
    EXPECT_NE(ReadAll(endless, 1 << 20).find("longer than"), std::string::npos);
}

// Shapes of document whose cost once followed the input: the stack for each run of blanks
// between markup, and the time for each attribute or each piece of a long tag.
TEST(XmlPullReader, CostsStayLinearWhateverTheShape)
{
    std::string comments = "<a>";
    // 200000 empty comments, each followed by one blank, inside the root; the blank runs give no
    // text tokens.
    for (int i = 0; i < 200000; ++i)
        comments += "<!----> ";
    comments += "<b/>\n<?pi?>\n</a>";
    EXPECT_EQ(ReadAll(comments, 1 << 16), "<a><b></b></a>");

    std::string attributes = "<a";
    // 1.2 million attributes in one tag; the reader must stop at its attribute cap instead of
    // collecting them all.
    for (int i = 0; i < 1200000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/>";
    EXPECT_NE(ReadAll(attributes, 1 << 16).find("more than 64 attributes"), std::string::npos);

    std::string fourteen = "<Filters";
    // Fourteen attributes read in 5-byte pieces: the tag is split many times, yet it still starts
    // with its first attribute whole.
    for (int i = 0; i < 14; ++i)
        fourteen += " f" + std::to_string(i) + "=\"1\"";
    EXPECT_EQ(ReadAll(fourteen + "/>", 5).rfind("<Filters f0=[1]", 0), 0u);

    // A long value: pieces of a few kilobytes, a value made of bare "&".
    const std::string amps(8u << 20, '&');
    EXPECT_EQ(ReadAll("<a v=\"" + amps + "\"/>", 4096), "<a v=[" + amps + "]></a>");
}
