#pragma once
// A small INI file of named string values: the Linux home of the settings key.
//
// Form: one "[section]" line, then one "Name=value" line per value, UTF-8, LF line ends.
// A value is written as it stands unless it has blanks at either end, control characters or
// a leading double quote; then it is written in double quotes with the escapes \\ \" \t \n
// \r and \xHH. So every text reads back exactly, and an ordinary INI reader (Python's
// configparser) sees plain values unchanged.
//
// Reading skips blank lines, comment lines (";" or "#"), section lines and lines without
// "="; unquoted values lose blanks at both ends; the first of two equal names wins.

#include <utility>
#include <vector>

#include <QString>

namespace kf {

class TIniFile {
public:
    enum class TLoad { Loaded, Missing, Unreadable };

    // The largest file Load reads: a settings store holds a few kilobytes.
    static constexpr size_t kMaxBytes = 4u << 20;

    // Replaces the values held by those of the file. On Missing and Unreadable nothing is held
    // and `error` says why (also for Missing, for messages that want it). Unreadable also
    // covers what is no regular file (a FIFO, a device) and a file beyond kMaxBytes.
    [[nodiscard]] TLoad Load(const QString &path, QString &error);
    // Writes every value held, in order, under `section`: into a temporary file beside
    // `path` that replaces the old file only once it is complete, so a failure leaves the old
    // file as it was. Makes the folder when it is missing.
    [[nodiscard]] bool Save(const QString &path, const QString &section, QString &error) const;

    [[nodiscard]] bool Has(const QString &name) const;
    // The value, or an empty text when there is none.
    [[nodiscard]] QString Value(const QString &name) const;
    // Replaces the value of that name where it stands, or appends it.
    void SetValue(const QString &name, const QString &value);
    [[nodiscard]] const std::vector<std::pair<QString, QString>> &Values() const { return mValues; }

    // One value as it is written after "=", and back. Decode takes the text after "=".
    [[nodiscard]] static QString EncodeValue(const QString &value);
    [[nodiscard]] static QString DecodeValue(const QString &written);

    // The text of the file, and the values of such a text.
    [[nodiscard]] QByteArray Format(const QString &section) const;
    void Parse(const QByteArray &bytes);

private:
    std::vector<std::pair<QString, QString>> mValues;
};

} // namespace kf
