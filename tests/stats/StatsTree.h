#pragma once
// An analysis made in memory for the statistics tests: folders and files with exactly the
// sizes, attributes and dates a case needs, no disk involved.

#include <QDate>
#include <QTime>

#include "engine/TKestrafold.h"
#include "engine/TTypeTable.h"
#include "stats/TSummaryScope.h"

namespace kf::test {

// A local day count from a calendar date and time (the count is wall time: no zone involved).
inline double Day(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0, int ms = 0)
{
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
    return days + (hh * 3600000.0 + mm * 60000.0 + ss * 1000.0 + ms) / 86400000.0;
}

class StatsTree {
public:
    explicit StatsTree(const std::string &drive = "/data/") { engine.sDrive = drive; }

    TFoldInfo *Folder(TFoldInfo *parent, const std::string &name)
    {
        TFolderRec *rec = engine.Arena().NewFolder(name);
        rec->SetTypeIndex(TTypeTable::Instance().FolderType(3));
        rec->PFoldInfo = parent;
        rec->LMDate = Day(2020, 1, 1);
        ListOf(parent).push_back(rec);
        return rec;
    }

    TFoldInfo *File(TFoldInfo *parent, const std::string &name, double size = 0, int32_t attr = 0,
                    double modified = Day(2020, 1, 1))
    {
        TFoldInfo *rec = engine.Arena().NewFile(name);
        rec->SetTypeIndex(TTypeTable::Instance().Intern(QStringLiteral("Test File"), 6));
        rec->PFoldInfo = parent;
        rec->cSize = size;
        rec->SetcASize(size <= 0 ? 0 : (static_cast<uint64_t>(size) + 4095) / 4096 * 4096.0);
        rec->iAttr = attr;
        rec->LMDate = rec->LADate = rec->CreaDate = modified;
        ListOf(parent).push_back(rec);
        return rec;
    }

    TSummaryScope Root() { return AnalysisScope(engine); }

    TKestrafold engine;

private:
    TFoldInfo::List &ListOf(TFoldInfo *parent) { return parent ? *parent->SubList() : engine.FoldList; }
};

} // namespace kf::test
