/*
 * Builds the preview of one file. It opens the path without blocking and rejects folders and
 * special files. It then tries a picture, then text, and falls back to a hex dump of the first
 * bytes. The picture reader and the text reader share one descriptor, so the head is read again
 * from offset 0. Text is accepted when it starts with a byte order mark, or when it is valid UTF-8
 * or read as ISO-8859-1 and has few enough control characters. A picture that was recognised but
 * failed to decode goes to hex, with the reason in the note.
 */
#include "ui/dialogs/TPreviewLoad.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QStringDecoder>

#include "common/SizeText.h"
#include "platform/FileOpResult.h"
#include "platform/UniqueFd.h"

namespace kf::ui {

namespace {

QString Size(uint64_t bytes) {
    return SizeText(QStringLiteral("GEN"), QStringLiteral("#0"), QStringLiteral("1"),
                    static_cast<double>(bytes));
}

// Length of the valid UTF-8 sequence at `p` (1 to 4), 0 when it is not one, -1 when it is
// cut off by the end of the bytes.
int Utf8Sequence(const unsigned char *p, const unsigned char *end) {
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above never start a sequence. Some leads narrow the
    // second byte: at least 0xA0 after 0xE0, at most 0x9F after 0xED, at least 0x90 after 0xF0 and
    // at most 0x8F after 0xF4. This keeps out overlong forms, surrogates and values above
    // U+10FFFF.
    int n = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0)
            low = 0xa0; // no overlong forms
        if (c == 0xed)
            high = 0x9f; // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0)
            low = 0x90;
        if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    for (int i = 1; i < n; ++i) {
        // A sequence whose continuation lies past the end gives -1 rather than 0, so a caller can
        // tell a sequence cut by the read limit from a bad one.
        if (p + i >= end)
            return -1;
        const unsigned char b = p[i];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf))
            return 0;
    }
    return n;
}

bool IsValidUtf8(const QByteArray &bytes, bool truncated) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const int n = Utf8Sequence(p, end);
        // A sequence cut off at the very end is accepted only when the bytes were cut from a
        // longer file; in a file read whole it makes the text invalid.
        if (n == -1)
            return truncated;
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// Control characters other than the ones texts use (tab, line ends, form feed, escape).
bool LooksBinary(const QByteArray &bytes, bool latin1) {
    qsizetype controls = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return true;
        const bool text = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x1b;
        // In ISO-8859-1 the bytes 0x80 to 0x9F are control characters as well; in UTF-8 they are
        // continuation bytes and are not counted.
        if ((c < 0x20 && !text) || c == 0x7f || (latin1 && c >= 0x80 && c < 0xa0))
            ++controls;
    }
    // More than one control per hundred bytes counts as binary: 10 in 1000 bytes is still text,
    // but 11 is not. An empty head gives 0 > 0, so it is text.
    return controls * 100 > bytes.size();
}

// Reads up to `limit` bytes from the start of the open file.
bool ReadHead(int fd, uint64_t limit, QByteArray &out, int &err) {
    out.resize(static_cast<qsizetype>(limit));
    qsizetype have = 0;
    // The picture reader may have moved the shared descriptor's offset, so reading starts again at
    // the beginning of the file.
    if (lseek(fd, 0, SEEK_SET) < 0) {
        err = errno;
        return false;
    }
    while (have < out.size()) {
        const ssize_t n = read(fd, out.data() + have, static_cast<size_t>(out.size() - have));
        if (n < 0) {
            // A read interrupted by a signal is retried, and 0 means the end of the file; the
            // buffer is then shrunk to the bytes actually read.
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0)
            break;
        have += n;
    }
    out.resize(have);
    return true;
}

// The picture in the file, scaled to fit `bound`; false (with `why` when it is a picture
// that cannot be shown) when it is none.
bool ReadImage(int fd, QSize bound, TPreviewContent &out, QString &why) {
    QFile file;
    // DontCloseHandle leaves the descriptor to its owner in LoadPreview, which goes on using it
    // after this QFile is gone.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    // When the header gives a size, a large picture is decoded already scaled, so 4000x3000 in an
    // 800x600 bound reads as 800x600. The check below scales it again when the header gave no
    // size.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        why = reader.errorString();
        return false;
    }
    out.imageSize = size.isValid() ? size : image.size();
    if (image.width() > bound.width() || image.height() > bound.height())
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.image = std::move(image);
    out.eKind = TPreviewContent::TKind::Image;
    return true;
}

} // namespace

QString DetectTextEncoding(const QByteArray &bytes, bool truncated) {
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xff\xfe"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xfe\xff"))
        return QStringLiteral("UTF-16BE");
    if (IsValidUtf8(bytes, truncated))
        return LooksBinary(bytes, false) ? QString() : QStringLiteral("UTF-8");
    return LooksBinary(bytes, true) ? QString() : QStringLiteral("ISO-8859-1");
}

QString HexDump(const QByteArray &bytes) {
    static const char digits[] = "0123456789abcdef";
    QString out;
    // Each full line is 79 characters: an 8-digit offset, two spaces, 16 bytes as "xx " with one
    // extra space after the eighth, then " |", 16 characters and "|\n".
    out.reserve(bytes.size() / 16 * 79 + 80);
    for (qsizetype line = 0; line < bytes.size(); line += 16) {
        out += QStringLiteral("%1  ").arg(line, 8, 16, QLatin1Char('0'));
        QString ascii;
        for (qsizetype i = 0; i < 16; ++i) {
            if (i == 8)
                out += QLatin1Char(' ');
            if (line + i < bytes.size()) {
                const auto c = static_cast<unsigned char>(bytes[line + i]);
                out += QLatin1Char(digits[c >> 4]);
                out += QLatin1Char(digits[c & 15]);
                out += QLatin1Char(' ');
                ascii += c >= 0x20 && c < 0x7f ? QLatin1Char(static_cast<char>(c)) : QLatin1Char('.');
            } else {
                // A short last line is padded with three spaces per missing byte so that its
                // character column lines up with the others.
                out += QLatin1String("   ");
            }
        }
        out += QLatin1String(" |") + ascii + QLatin1String("|\n");
    }
    return out;
}

TPreviewContent LoadPreview(const std::string &path, QSize imageBound) {
    TPreviewContent out;
    const auto fail = [&out](const QString &why) {
        out.eKind = TPreviewContent::TKind::None;
        out.sError = why;
        return out;
    };
    // Never waits for the writer of a FIFO or takes a terminal.
    TUniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        return fail(
            QStringLiteral("The file cannot be read: %1.").arg(QString::fromStdString(ErrnoText(errno))));
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0)
        return fail(
            QStringLiteral("The file cannot be read: %1.").arg(QString::fromStdString(ErrnoText(errno))));
    if (S_ISDIR(st.st_mode))
        return fail(QStringLiteral("It is a folder."));
    if (!S_ISREG(st.st_mode))
        return fail(
            QStringLiteral("It is not a regular file (a device, a pipe or a socket) and has no contents "
                           "to show."));
    out.iFileSize = static_cast<uint64_t>(st.st_size);

    QString pictureError;
    // A file that fstat reports as empty skips the picture reader.
    if (out.iFileSize > 0 && ReadImage(fd.Get(), imageBound, out, pictureError))
        return out;

    QByteArray head;
    int err = 0;
    // One byte more than the text limit is asked for, so a file exactly at the limit can be told
    // apart from a longer one; the extra byte is dropped below.
    if (!ReadHead(fd.Get(), kPreviewTextBytes + 1, head, err))
        return fail(
            QStringLiteral("The file cannot be read: %1.").arg(QString::fromStdString(ErrnoText(err))));
    const bool truncated = static_cast<uint64_t>(head.size()) > kPreviewTextBytes;
    if (truncated)
        head.truncate(static_cast<qsizetype>(kPreviewTextBytes));
    // The size the file has now: it may have changed since it was analysed, or since fstat.
    out.iFileSize = std::max<uint64_t>(out.iFileSize, static_cast<uint64_t>(head.size()));

    // A file the picture reader recognised but could not decode is not tried as text, and goes to
    // the hex view with the reason.
    const QString encoding = pictureError.isEmpty() ? DetectTextEncoding(head, truncated) : QString();
    if (!encoding.isEmpty()) {
        const auto which = encoding == QLatin1String("UTF-16LE")   ? QStringConverter::Utf16LE
                           : encoding == QLatin1String("UTF-16BE") ? QStringConverter::Utf16BE
                           : encoding == QLatin1String("UTF-8")    ? QStringConverter::Utf8
                                                                   : QStringConverter::Latin1;
        QStringDecoder decode(which, QStringConverter::Flag::Stateless);
        out.eKind = TPreviewContent::TKind::Text;
        out.sText = decode(head);
        out.sEncoding = encoding;
        out.iShown = static_cast<uint64_t>(head.size());
        // The size is zero only when nothing was read, and an empty head is detected as UTF-8
        // text, so an empty file ends here with this note.
        if (out.iFileSize == 0)
            out.sNote = QStringLiteral("The file is empty.");
        else if (truncated)
            out.sNote = QStringLiteral("Showing the first %1 of %2 (%3 text, read-only).")
                            .arg(Size(out.iShown), Size(out.iFileSize), encoding);
        else
            out.sNote = QStringLiteral("%1 text, %2, read-only.").arg(encoding, Size(out.iFileSize));
        return out;
    }

    // A head that was cut for text is cut again to the smaller hex limit, which the note below
    // reports against the full file size.
    if (head.size() > static_cast<qsizetype>(kPreviewHexBytes))
        head.truncate(static_cast<qsizetype>(kPreviewHexBytes));
    out.eKind = TPreviewContent::TKind::Hex;
    out.sText = HexDump(head);
    out.iShown = static_cast<uint64_t>(head.size());
    const QString part =
        out.iShown < out.iFileSize
            ? QStringLiteral("Showing the first %1 of %2 in hex.").arg(Size(out.iShown), Size(out.iFileSize))
            : QStringLiteral("All %1 in hex.").arg(Size(out.iFileSize));
    out.sNote = pictureError.isEmpty()
                    ? part
                    : QStringLiteral("The picture cannot be shown (%1). %2").arg(pictureError, part);
    return out;
}

} // namespace kf::ui
