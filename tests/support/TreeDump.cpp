/*
 * Turns an analysis into text for tests. DumpTree prints each record depth first, then the
 * extension rows. CheckInvariants walks the tree with each list's expected parent and collects one
 * line per broken rule. DumpTotals computes each record's totals, adds the analysis totals and
 * sorts every line. Each walk is a recursive std::function over TFoldInfo lists.
 */
#include "support/TreeDump.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "engine/TFolderInfo.h"

namespace kf::test {

std::string DumpTree(const TKestrafold &engine)
{
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart.
    out.precision(17);
    std::function<void(const TFoldInfo::List &)> walk = [&](const TFoldInfo::List &list) {
        for (const TFoldInfo *r : list) {
            // Reading a folder may touch its access time, so two scans differ there.
            out << engine.FullName(r) << '|' << (r->isFolder() ? 'D' : 'F') << '|' << r->cSize << '|' << r->cASize()
                << '|' << r->iAttr << '|' << (r->isFolder() ? 0.0 : r->LADate) << '|' << r->LMDate << '|' << r->CreaDate << '|'
                << r->cFiles() << '|' << r->sType().toStdString() << '|' << r->iIconIndex() << '\n';
            // A folder's line comes before the lines of its contents.
            if (r->isFolder())
                walk(*r->SubList());
        }
    };
    walk(engine.FoldList);
    for (const auto &row : engine.ExtList)
        out << "ext " << row->Ext << '|' << row->sType().toStdString() << '|' << row->iIcon << '|' << row->Files
            << '|' << row->Size << '|' << row->ASize << '\n';
    return out.str();
}

std::string CheckInvariants(const TKestrafold &engine)
{
    std::ostringstream problems;
    int files = 0;
    std::map<std::string, int> perExt;
    std::function<void(const TFoldInfo::List &, const TFoldInfo *)> walk = [&](const TFoldInfo::List &list,
                                                                              const TFoldInfo *folder) {
        // Counts only the direct file records of this list; the count is compared with the
        // folder's cFiles once the list is done.
        uint32_t filesHere = 0;
        for (const TFoldInfo *r : list) {
            // A null entry is reported and skipped; a null at the top level is named by sDrive.
            if (!r) {
                problems << "empty slot under " << (folder ? engine.GetPath(folder) : engine.sDrive) << '\n';
                continue;
            }
            // Top-level records must have a null parent, because the walk starts with nullptr.
            if (r->PFoldInfo != folder)
                problems << "wrong parent: " << engine.FullName(r) << '\n';
            if (r->isFolder()) {
                if (r->sType() != QLatin1String("File Folder") || !r->sExt().empty() || !r->SubList())
                    problems << "bad folder record: " << engine.FullName(r) << '\n';
                walk(*r->SubList(), r);
            } else {
                ++filesHere;
                ++files;
                // Keyed by ExtKey, as the rows are below, so a file and its row meet under the
                // same key.
                ++perExt[ExtKey(r->sExt())];
                if (r->SubList())
                    problems << "file with SubList: " << engine.FullName(r) << '\n';
                // What the file system allocated comes in whole 512-byte units.
                const double units = r->cASize() / 512;
                if (r->cASize() < 0 || units != std::floor(units))
                    problems << "allocated size " << r->cASize() << " for " << r->cSize << ": "
                             << engine.FullName(r) << '\n';
            }
        }
        // The top level has no folder, so there is no cFiles check there.
        if (folder && folder->cFiles() != filesHere)
            problems << "cFiles " << folder->cFiles() << " but " << filesHere << " files in "
                     << engine.GetPath(folder) << '\n';
    };
    walk(engine.FoldList, nullptr);
    int rowFiles = 0;
    std::map<std::string, int> rowKeys;
    for (const auto &row : engine.ExtList) {
        rowFiles += row->Files;
        // The second row with a key gives a line, and so does each later one.
        if (++rowKeys[ExtKey(row->Ext)] > 1)
            problems << "two rows for extension " << row->Ext << '\n';
        // operator[] gives 0 for a key that no file had, so a row counting files of an extension
        // the tree lacks is reported.
        if (perExt[ExtKey(row->Ext)] != row->Files)
            problems << "row " << row->Ext << " counts " << row->Files << " files, the tree has "
                     << perExt[ExtKey(row->Ext)] << '\n';
    }
    // Catches files whose extension has no row at all, which the per-row check cannot see.
    if (rowFiles != files)
        problems << "extension rows count " << rowFiles << " files, the tree has " << files << '\n';
    return problems.str();
}

std::string DumpTotals(TKestrafold &engine)
{
    std::vector<std::string> lines;
    std::function<void(TFoldInfo::List &)> walk = [&](TFoldInfo::List &list) {
        for (TFoldInfo *r : list) {
            // Called on every record before its counts are read, so that they are computed.
            ReadTotals(*r);
            std::ostringstream line;
            line.precision(17);
            line << engine.FullName(r) << '|' << (r->isFolder() ? 'D' : 'F') << '|' << r->cSize << '|'
                 << r->cASize() << '|' << r->cFiles() << '|' << r->cFolders() << '|' << r->cUnreadable() << '|'
                 << r->sType().toStdString() << '|' << (r->isFolder() ? 0.0 : r->LMDate);
            lines.push_back(line.str());
            if (r->isFolder())
                walk(*r->SubList());
        }
    };
    walk(engine.FoldList);
    // The TFolderInfo that ReadSize gives for the top list fills the "top" line.
    const TFolderInfo all = ReadSize(engine.FoldList);
    std::ostringstream top;
    top.precision(17);
    top << "top|" << all.cFiles << '|' << all.cFolders << '|' << all.cFoldSize << '|' << all.cASize;
    lines.push_back(top.str());
    for (const auto &row : engine.ExtList) {
        std::ostringstream line;
        line.precision(17);
        line << "ext|" << ExtKey(row->Ext) << '|' << row->Files << '|' << row->Size << '|' << row->ASize << '|'
             << row->sType().toStdString();
        lines.push_back(line.str());
    }
    // Sorting makes the text the same whatever order the lists hold.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

} // namespace kf::test
