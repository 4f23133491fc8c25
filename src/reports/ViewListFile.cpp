/*
 * Writes the file viewer's rows as an HTML table, padded plain text, CSV or XML. WriteViewList
 * builds one TListWriter per call, and its format method first writes the heading, then hands each
 * row to Rows. Rows checks for a cancel, adds the row's sizes into running totals and updates
 * progress before the format turns the row's cells into one line. Cell gives each column's raw
 * text, with paths from a cache keyed by parent folder, and each format escapes it in its own way.
 * The totals go out only after every row; SaveViewList commits the file only when the writer
 * finished.
 */
#include "reports/ViewListFile.h"

#include <unordered_map>

#include <QLocale>

#include "common/SizeText.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "reports/ReportText.h"

namespace kf {

namespace {

// Display titles indexed by TViewColumn, used by the HTML and CSV headings.
constexpr const char *kTitles[kViewColumnCount] = {
    "Name",          "Path",       "Type",         "Size",          "Size on Disk",
    "Last Modified", "Attributes", "Created Date", "Last Accessed", "DOS Name"};

// XML element names indexed by TViewColumn; unlike the titles they hold no spaces, which element
// names cannot contain.
constexpr const char *kXmlElements[kViewColumnCount] = {
    "Name",         "Path",       "Type",        "Size",         "SizeOnDisk",
    "ModifiedDate", "Attributes", "CreatedDate", "LastAccessed", "DOSName"};

// Opening cell tags of the size and date columns, used both by the heading row and by each data
// and totals row.
const QString kHtmlSizeCell = QStringLiteral("<TD width=\"80\" align=\"right\">");
const QString kHtmlDateCell = QStringLiteral("<TD width=\"100\">");

bool IsSizeColumn(int c) {
    return c == kVColSize || c == kVColSizeOnDisk;
}

bool IsDateColumn(int c) {
    return c == kVColLastModified || c == kVColCreated || c == kVColLastAccessed;
}

// The folder path of each row, computed once per folder: the rows of a list mostly share
// their folders, and a path costs a walk up the tree.
class TPathCache {
public:
    explicit TPathCache(const TKestrafold *engine) : mEngine(engine) {}
    // A folder row's result refers to mFolder and stays valid only until the next folder row. File
    // rows refer into the map, whose elements keep their address as it grows. Without an engine
    // every row gets the empty mNone.
    const QString &Of(const TFoldInfo *rec) {
        if (!mEngine)
            return mNone;
        if (rec->isFolder()) { // not in a file list; its own path then, as the engine gives it
            mFolder = ReportName(mEngine->GetPath(rec));
            return mFolder;
        }
        // Files are keyed by their parent, so two files in the same folder cost one GetPath walk;
        // the last parent is checked first, so a run of siblings skips even the hash lookup.
        const TFoldInfo *parent = rec->PFoldInfo;
        if (mHaveLast && parent == mLastParent)
            return *mLast;
        // try_emplace inserts an empty string only for a new parent, which is then filled; an
        // existing entry is reused as it is.
        auto [it, added] = mPaths.try_emplace(parent);
        if (added)
            it->second = ReportName(mEngine->GetPath(rec));
        mHaveLast = true;
        mLastParent = parent;
        mLast = &it->second;
        return it->second;
    }

private:
    const TKestrafold *mEngine;
    std::unordered_map<const TFoldInfo *, QString> mPaths;
    bool mHaveLast = false;
    const TFoldInfo *mLastParent = nullptr;
    const QString *mLast = nullptr;
    QString mFolder, mNone;
};

// A text for a plain-text line: control characters would break the line or the columns.
QString PlainText(const QString &text) {
    // Every character below 0x20, such as a tab or newline, and DEL become U+FFFD; all other
    // characters, non-Latin ones included, pass through unchanged.
    QString out = text;
    for (QChar &ch : out)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = QChar(QChar::ReplacementCharacter);
    return out;
}

// "dd/mm/yyyy hh:nn:ss am": the date with the separator of the user's short date format.
QString CsvHeadingDate(const QDateTime &now) {
    // Takes the first character of the locale's short date format that is neither a letter nor a
    // quote: with "dd.MM.yyyy" it is ".", so the date reads with dots. A space there, or a format
    // made only of letters, keeps "/".
    QChar sep = QLatin1Char('/');
    for (const QChar ch : QLocale().dateFormat(QLocale::ShortFormat))
        if (!ch.isLetter() && ch != QLatin1Char('\'')) {
            if (!ch.isSpace())
                sep = ch;
            break;
        }
    const QDate d = now.date();
    const QTime t = now.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Maps the 24-hour clock to 12-hour: hour 0 gives "12 am", 12 gives "12 pm", 13 gives "01 pm".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return two(d.day()) + sep + two(d.month()) + sep +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + two(hour12) +
           QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') + two(t.second()) +
           (t.hour() < 12 ? QLatin1String(" am") : QLatin1String(" pm"));
}

// The frame the four formats share: the rows in order, the totals, progress and cancel.
class TListWriter {
public:
    // The path cache and size formatter are built once per writer, so they serve every row of one
    // write.
    TListWriter(const TViewList &list, TReportSink &out, TListProgress progress)
        : mList(list), mOut(out), mProgress(progress), mPaths(list.engine),
          mSizes(list.context.sSizeType, list.context.sDecimals) {}

    bool Html();
    bool Ascii();
    bool Csv();
    bool Xml();

private:
    [[nodiscard]] bool Shown(int c) const { return mList.columns[static_cast<size_t>(c)]; }
    // The text of a cell before the format's escaping: names and paths as reports show bytes,
    // sizes in the list's unit, timestamps, attribute letters; the DOS name is empty (no short
    // names here).
    [[nodiscard]] QString Cell(int c, const TFoldInfo &r) {
        // Columns without a case here, such as kVColDosName, give an empty text.
        switch (c) {
        case kVColName:
            return ReportName(r.sName());
        case kVColPath:
            return mPaths.Of(&r);
        case kVColType:
            return r.sType();
        case kVColSize:
            return mSizes(r.cSize);
        case kVColSizeOnDisk:
            return mSizes(r.cASize());
        case kVColLastModified:
            return mTimes(r.LMDate);
        case kVColAttributes:
            return AttrLetters(r.iAttr);
        case kVColCreated:
            return mTimes(r.CreaDate);
        case kVColLastAccessed:
            return mTimes(r.LADate);
        default:
            return {};
        }
    }
    [[nodiscard]] QString Size(double v) const { return mSizes(v); }
    // Runs `row` for each row; false when cancelled on the way.
    template <class Row> bool Rows(Row row) {
        // Progress is stored every 256 rows, when (++n & 255) is 0, and once more with the full
        // count at the end: with 600 rows `done` reads 256, 512 and finally 600.
        uint64_t n = 0;
        for (const TFoldInfo *r : mList.rows) {
            // The cancel flag is read before each row, so a cancel stops between rows and Rows
            // returns false before any totals are written; lines already sent to the sink stay
            // there.
            if (mProgress.cancel && mProgress.cancel->load(std::memory_order_relaxed))
                return false;
            // The totals build up as rows pass, so mSize and mASize are complete only once Rows
            // returns true, which is why every format writes its totals after the loop.
            mSize += CountedSize(*r);
            mASize += CountedASize(*r);
            row(*r);
            if (mProgress.done && (++n & 255) == 0)
                mProgress.done->store(n, std::memory_order_relaxed);
        }
        if (mProgress.done)
            mProgress.done->store(mList.rows.size(), std::memory_order_relaxed);
        return true;
    }

    const TViewList &mList;
    TReportSink &mOut;
    TListProgress mProgress;
    TPathCache mPaths;
    TSizeText mSizes;
    TTimestampText mTimes;
    double mSize = 0, mASize = 0;
};

bool TListWriter::Html() {
    mOut << QStringLiteral("<HTML><HEAD><TITLE>Kestrafold Personal - Disk Space Report</TITLE>")
         << QStringLiteral("<style type=\"text/css\">")
         << QStringLiteral("BODY {BACKGROUND: #ffffff; COLOR: #000000; FONT-FAMILY: Tahoma,Arial}")
         << QStringLiteral("TD {font-size: 8pt;font-family: Tahoma,Arial;Color: #000000}")
         << QStringLiteral("</style></HEAD>") << QStringLiteral("<body>")
         << QStringLiteral("<h3 align=\"center\">Disk Space Report</h3>")
         << QStringLiteral("<h5 align=\"center\">Created with Kestrafold Personal</h5>") << QString()
         << QStringLiteral("<h5 align=\"left\">Date : ") + HeadingDateText(mList.context.now) +
                QStringLiteral("</h5>")
         << QStringLiteral("<h5 align=\"left\">") + HtmlEscape(mList.sTitle) + QStringLiteral(" </h5>")
         << QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                           "bordercolor=\"#A59898\" style=\"border-collapse: collapse\">")
         << QStringLiteral("<tr bgcolor=\"#F5F2F7\">");
    // Heading cells follow the same shown-column test and cell tags as the data rows below, so
    // titles and values pair up.
    for (int c = 0; c < kViewColumnCount; ++c) {
        if (!Shown(c))
            continue;
        const QString title = QLatin1String(kTitles[c]) + QStringLiteral("</TD>");
        mOut << (IsSizeColumn(c)   ? kHtmlSizeCell
                 : IsDateColumn(c) ? kHtmlDateCell
                                   : QStringLiteral("<TD>")) +
                    title;
    }
    mOut << QStringLiteral("</TR>");
    // One buffer is reused for every row; resize(0) empties it while keeping its capacity.
    QString line;
    const bool complete = Rows([&](const TFoldInfo &r) {
        line.resize(0);
        line += QLatin1String("<TR>");
        for (int c = 0; c < kViewColumnCount; ++c) {
            if (!Shown(c))
                continue;
            line += IsSizeColumn(c)   ? kHtmlSizeCell
                    : IsDateColumn(c) ? kHtmlDateCell
                                      : QStringLiteral("<TD>");
            line += HtmlEscape(Cell(c, r));
            line += QStringLiteral("</TD>");
        }
        line += QStringLiteral("</TR>");
        mOut << line;
    });
    // A cancelled write returns before the totals row and closing tags, leaving the HTML
    // unfinished; SaveViewList then commits nothing.
    if (!complete)
        return false;
    // The totals row fills only the size columns, with the running sums in bold; every other shown
    // column gets an empty cell so the row has as many cells as the heading.
    line = QStringLiteral("<TR bgcolor=\"#F5F2F7\">");
    for (int c = 0; c < kViewColumnCount; ++c) {
        if (!Shown(c))
            continue;
        if (IsSizeColumn(c))
            line += kHtmlSizeCell + QStringLiteral("<strong>") +
                    HtmlEscape(Size(c == kVColSize ? mSize : mASize)) + QStringLiteral("</strong></TD>");
        else
            line += QStringLiteral("<TD></TD>");
    }
    line += QStringLiteral("</TR>");
    mOut << line << QStringLiteral("</TABLE><BR><BR>") << QStringLiteral("</BODY></HTML><BR><BR>");
    return true;
}

bool TListWriter::Ascii() {
    // The text columns: their titles, widths and the viewer column deciding each. "Wasted"
    // (size on disk less size) goes with "Size on Disk": its title, values and total appear
    // together or not at all.
    struct TTextColumn {
        const char *title;
        int width;
        int column;
        bool wasted = false;
    };
    // Eleven entries against ten viewer columns: a shown Size on Disk brings both "Allocated" and
    // "Wasted". Each cell is passed to PadText with its width and "LEFT".
    static constexpr TTextColumn kColumns[] = {{"Name", 50, kVColName},
                                               {"Path", 100, kVColPath},
                                               {"Type", 30, kVColType},
                                               {"Size", 15, kVColSize},
                                               {"Allocated", 15, kVColSizeOnDisk},
                                               {"Wasted", 15, kVColSizeOnDisk, true},
                                               {"Modified Date", 20, kVColLastModified},
                                               {"Attributes", 7, kVColAttributes},
                                               {"Created Date", 20, kVColCreated},
                                               {"Last Accessed", 20, kVColLastAccessed},
                                               {"DOS Name", 20, kVColDosName}};
    const QString left = QStringLiteral("LEFT");
    // A rule of 250 dashes goes above and below the totals line.
    const QString rule(250, QLatin1Char('-'));
    mOut << QStringLiteral("Disk Space Report") << QString()
         << QStringLiteral("Date : ") + ShortDateText(mList.context.now) << QString()
         << PlainText(mList.sTitle + QStringLiteral(" - ") + ReportName(mList.context.sPath)) << QString();
    QString line;
    for (const TTextColumn &t : kColumns)
        if (Shown(t.column))
            line += PadText(QLatin1String(t.title), t.width, left);
    mOut << line << QString();
    const bool complete = Rows([&](const TFoldInfo &r) {
        line.resize(0); // keeps its capacity for the next row
        for (const TTextColumn &t : kColumns) {
            if (!Shown(t.column))
                continue;
            // Wasted is the row's size on disk minus its size: 4096 allocated for 1000 bytes gives
            // 3096, written in the list's unit.
            const QString text = t.wasted ? Size(r.cASize() - r.cSize) : PlainText(Cell(t.column, r));
            line += PadText(text, t.width, left);
        }
        mOut << line << QString();
    });
    if (!complete)
        return false;
    mOut << rule;
    line.resize(0); // keeps its capacity for the next row
    // In the totals line, name, path and type get a blank field of their width, sizes get the sums
    // and Wasted gets the allocated sum less the size sum; date, attribute and DOS-name columns
    // add nothing.
    for (const TTextColumn &t : kColumns) {
        if (!Shown(t.column))
            continue;
        if (t.column == kVColName || t.column == kVColPath || t.column == kVColType)
            line += PadText(QStringLiteral(" "), t.width, left);
        else if (t.column == kVColSize)
            line += PadText(Size(mSize), t.width, left);
        else if (t.column == kVColSizeOnDisk)
            line += PadText(Size(t.wasted ? mASize - mSize : mASize), t.width, left);
    }
    mOut << line << rule << QString();
    return true;
}

bool TListWriter::Csv() {
    // Separator() maps "Tab" to a tab character and an empty setting to a comma; the result joins
    // the fields and goes to CsvField and CsvLine with each text.
    const QString sep = mList.context.Separator();
    // Each heading line is a single CSV field, with empty lines between the blocks.
    mOut << CsvField(QStringLiteral("Disk Space Report"), sep)
         << CsvField(QStringLiteral("Created with Kestrafold Personal"), sep)
         << CsvField(QStringLiteral("Date : ") + CsvHeadingDate(mList.context.now), sep) << QString()
         << CsvField(mList.sTitle + QStringLiteral(" - ") + ReportName(mList.context.sPath), sep)
         << QString();
    // Titles come from kTitles in viewer order, filtered by the same Shown test as the data rows,
    // so headings and fields pair up.
    QStringList fields;
    for (int c = 0; c < kViewColumnCount; ++c)
        if (Shown(c))
            fields << QLatin1String(kTitles[c]);
    mOut << CsvLine(fields, sep) << QString();
    QString line;
    const bool complete = Rows([&](const TFoldInfo &r) {
        line.resize(0); // keeps its capacity for the next row
        // The separator goes only between fields, so a data row has none at either end.
        bool first = true;
        for (int c = 0; c < kViewColumnCount; ++c) {
            if (!Shown(c))
                continue;
            if (!first)
                line += sep;
            first = false;
            line += CsvField(Cell(c, r), sep);
        }
        mOut << line;
    });
    if (!complete)
        return false;
    // The totals: an empty field for each shown text column, then the sizes, each followed by
    // the separator (so the line ends with one).
    line.resize(0); // keeps its capacity for the next row
    // Only Name through Size on Disk are walked, so later columns get no totals field: with Name
    // and Size shown, the line is ",<size>,".
    for (int c = kVColName; c <= kVColSizeOnDisk; ++c) {
        if (!Shown(c))
            continue;
        if (c == kVColSize)
            line += CsvField(Size(mSize), sep);
        else if (c == kVColSizeOnDisk)
            line += CsvField(Size(mASize), sep);
        line += sep;
    }
    mOut << line << QString();
    return true;
}

bool TListWriter::Xml() {
    // The XML carries no title and no totals: only the date and one Detail element per row.
    mOut << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << QStringLiteral("<MainSec>")
         << QStringLiteral("<Date>") + XmlEscape(ShortDateText(mList.context.now)) + QStringLiteral("</Date>")
         << QStringLiteral("<Details>");
    QString line;
    const bool complete = Rows([&](const TFoldInfo &r) {
        line.resize(0);
        line += QLatin1String("<Detail>");
        for (int c = 0; c < kViewColumnCount; ++c) {
            if (!Shown(c))
                continue;
            // Each shown column becomes a child element named from kXmlElements, its text passed
            // through XmlEscape; hidden columns are left out rather than written empty.
            const QLatin1String name(kXmlElements[c]);
            line += QLatin1Char('<') + name + QLatin1Char('>');
            line += XmlEscape(Cell(c, r));
            line += QLatin1String("</") + name + QLatin1Char('>');
        }
        line += QStringLiteral("</Detail>");
        mOut << line;
    });
    if (!complete)
        return false;
    mOut << QStringLiteral("</Details>") << QStringLiteral("</MainSec>");
    return true;
}

} // namespace

bool ListWritesSelection(TListFormat format, size_t selectedRows) {
    // With one row selected, HTML gives true and the other formats false; with none selected,
    // every format gives false.
    return format == TListFormat::Html ? selectedRows >= 1 : selectedRows >= 2;
}

QString ListFormatExtension(TListFormat format) {
    switch (format) {
    case TListFormat::Html:
        return QStringLiteral("html");
    case TListFormat::Ascii:
        return QStringLiteral("txt");
    case TListFormat::Csv:
        return QStringLiteral("csv");
    case TListFormat::Xml:
        // Xml breaks out to the return below, which also covers any value outside the four
        // enumerators.
        break;
    }
    return QStringLiteral("xml");
}

bool WriteViewList(TListFormat format, const TViewList &list, TReportSink &out, TListProgress progress) {
    // A new writer per call, so the totals, the path cache and the progress count start from zero
    // each time.
    TListWriter writer(list, out, progress);
    switch (format) {
    case TListFormat::Html:
        return writer.Html();
    case TListFormat::Ascii:
        return writer.Ascii();
    case TListFormat::Csv:
        return writer.Csv();
    case TListFormat::Xml:
        // Xml, and any value outside the four enumerators, falls through to the XML writer below.
        break;
    }
    return writer.Xml();
}

bool SaveViewList(TListFormat format, const TViewList &list, const QString &fileName, QString *error,
                  TListProgress progress) {
    TReportFile file;
    // When Open fails, false comes back at once, with `error` as Open left it.
    if (!file.Open(fileName, error))
        return false;
    // WriteViewList returns false only on a cancel, so this message is set only for a cancelled
    // run.
    if (!WriteViewList(format, list, file, progress)) {
        if (error)
            *error = QStringLiteral("Saving \"%1\" was stopped: nothing was written.").arg(fileName);
        return false; // the temporary goes with `file`; an older file stays as it was
    }
    // The result of Commit decides success; a failed commit reports through the same `error`.
    return file.Commit(error);
}

} // namespace kf
