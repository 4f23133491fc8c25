#pragma once
// What the preview window shows of a file, read by its byte path: a picture (through Qt's
// image readers), the beginning of a text file in the encoding it appears to use, or the
// beginning of any other file as a hex dump. Only a file that cannot be read at all gives
// nothing to show, with the reason.
//
// LoadPreview blocks on the disk and is meant for a worker thread: it touches no widget.

#include <cstdint>
#include <string>

#include <QImage>
#include <QSize>
#include <QString>

namespace kf::ui {

struct TPreviewContent {
    enum class TKind { Image, Text, Hex, None };
    TKind eKind = TKind::None;
    QImage image;      // Image: scaled down to fit the bound given
    QSize imageSize;   // Image: the picture's own size
    QString sText;     // Text: the text read; Hex: the dump
    QString sEncoding; // Text: "UTF-8", "UTF-16LE", "UTF-16BE" or "ISO-8859-1"
    QString sNote;     // a line for the user: what part is shown, or why it is a dump
    QString sError;    // None: why the file cannot be read
    uint64_t iFileSize = 0;
    uint64_t iShown = 0; // bytes of the file the text or dump covers
};

inline constexpr uint64_t kPreviewTextBytes = 1u << 20; // the first megabyte of a text
inline constexpr uint64_t kPreviewHexBytes = 64u << 10; // the first 64 KB of anything else

[[nodiscard]] TPreviewContent LoadPreview(const std::string &path, QSize imageBound = QSize(2048, 2048));

// The encoding a text's bytes appear to use (a byte order mark, valid UTF-8, else Latin-1),
// or empty when they look like no text (NUL bytes, or many control characters). `truncated`:
// the bytes stop inside the file, so a character cut at the end is no reason to doubt.
[[nodiscard]] QString DetectTextEncoding(const QByteArray &bytes, bool truncated);

// The classic dump: offset, sixteen bytes in hex, the same as printable ASCII.
[[nodiscard]] QString HexDump(const QByteArray &bytes);

} // namespace kf::ui
