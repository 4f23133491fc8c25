#pragma once
// The value texts of a saved analysis: numbers, date-times and names.
//
// Everything is written in one locale-free form that reads back to the very same value on any
// machine: numbers as the shortest decimal text that round-trips the double, date-times as
// local ISO 8601 (yyyy-MM-ddTHH:mm:ss.zzz, with up to nine fraction digits when the day count
// holds more than milliseconds). The readers also take the user-locale forms older files used.

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// Appends the shortest text that reads back as `value` ("4096", "0.5", "1e+300"); a value that
// is not finite is written as 0.
void AppendNumberText(std::string &out, double value);
// Appends a day count as local ISO 8601 date-time text; a day count outside the years 1 to
// 9999, or one nine fraction digits cannot hold, is written as its number text.
void AppendDayTimeText(std::string &out, double day);

// The C form first, then the user's locale. False (value untouched) when neither reads it.
[[nodiscard]] bool ParseNumberText(std::string_view text, double &value);
// A decimal integer, then the user's locale.
[[nodiscard]] bool ParseIntText(std::string_view text, int32_t &value);
// ISO 8601 (date, or date and time, "T" or blank between), a plain day count, then the user's
// locale short date and long (or short) time.
[[nodiscard]] bool ParseDayTimeText(std::string_view text, double &day);

// Whether the bytes are UTF-8 made only of characters XML 1.0 can carry.
[[nodiscard]] bool IsXmlText(std::string_view bytes);
// The bytes as XML 1.0 text for a reader: every byte that is not UTF-8 and every character XML
// cannot carry becomes U+FFFD.
[[nodiscard]] std::string XmlReadable(std::string_view bytes);
// Appends text for a double-quoted attribute value or element content: & < > " escaped, TAB,
// LF and CR as character references so that a reader does not fold them into blanks.
void AppendEscaped(std::string &out, std::string_view text);

[[nodiscard]] std::string Base64Encode(std::string_view bytes);
// False for text that is not base64.
[[nodiscard]] bool Base64Decode(std::string_view text, std::string &bytes);

} // namespace kf
