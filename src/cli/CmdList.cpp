/*
 * Prints the files of an analysis as "path, TAB, size, TAB, last-modified day" lines. The files
 * are picked either by a filter key or by a custom type name; exactly one of the two must be
 * given. The UNREADABLE filter lists folders that were not read in full instead of files. Every
 * argument is checked before OpenAnalysis, which may run a whole scan.
 */
#include <cstdio>

#include "cli/CliAnalysis.h"
#include "cli/CliSupport.h"
#include "stats/FileLists.h"

namespace kf::cli {

namespace {
// Only used in the unknown-filter message. UNREADABLE is listed here, but it is handled apart from
// FilterKeyOf.
const char *const kKeys =
    "ALLFILES, FILESWE, BIG, OLD, COMPRESSED, JUNK, ZFILES, TEMP, NETTEMP, IMAGE, AUD, VID, "
    "DUPSN, DUPSS, DUPSD, UNREADABLE";

// "path<TAB>why" of every folder of the scope not read in full, the scope's own folder first.
void ListFoldersNotRead(const CliAnalysis &analysis, std::ostream &out)
{
    const TKestrafold &engine = *analysis.engine;
    auto line = [&out](const std::string &path, TReadState state, int error) {
        out << LineField(path) << '\t' << ReadStateText(state, error).toStdString() << '\n';
    };
    // The root folder gets its own line only when the scope's list is the engine's own FoldList
    // object (compared by address) and the root was not read completely.
    if (&analysis.scope.List() == &engine.FoldList && engine.RootReadState() != TReadState::Complete)
        line(engine.sDrive, engine.RootReadState(), engine.RootReadError());
    for (const TFoldInfo *folder : TKestrafold::FoldersNotRead(analysis.scope.List()))
        line(engine.GetPath(folder), folder->ReadState(), folder->iReadError());
}
} // namespace

int CmdList(const Args &args, std::ostream &out, std::ostream &err)
{
    ArgReader reader(args);
    const auto filter = reader.Option("filter");
    const auto type = reader.Option("type");
    const auto folder = reader.Option("folder");
    const auto now = reader.Option("now");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: list needs a folder to analyse or a saved analysis (.mxf)\n";
        return kExitUsage;
    }
    // Refuses both options together and neither option alike.
    if (filter.has_value() == type.has_value()) {
        err << "kestrafold: list needs either --filter KEY or --type NAME\n";
        return kExitUsage;
    }
    // UNREADABLE is matched exactly and case-sensitively before any lookup.
    const bool notRead = filter && *filter == "UNREADABLE";
    std::optional<TFilterKey> key;
    if (filter && !notRead) {
        key = FilterKeyOf(*filter);
        if (!key) {
            err << "kestrafold: unknown filter \"" << *filter << "\"; the filters are " << kKeys << "\n";
            return kExitUsage;
        }
    }
    TStatsSettings settings = TStatsSettings::FromOptions();
    if (!ApplyNow(now, settings, err))
        return kExitUsage;
    const QString typeName = type ? QString::fromStdString(*type) : QString();
    if (type) {
        bool known = false;
        // Type names are compared exactly, case included.
        for (const TCustTypeInfo &t : settings.custTypes)
            known = known || t.sName == typeName;
        if (!known) {
            err << "kestrafold: no custom type is named \"" << *type << "\"";
            // The known type names are listed only when there are any.
            if (!settings.custTypes.empty()) {
                err << "; the types are:";
                for (const TCustTypeInfo &t : settings.custTypes)
                    err << " \"" << t.sName.toStdString() << "\"";
            }
            err << "\n";
            return kExitUsage;
        }
    }
    CliAnalysis analysis;
    // This happens after all the checks, since opening a folder means scanning it.
    if (const int rc = OpenAnalysis(*path, folder, analysis, err); rc != kExitOk)
        return rc;
    if (notRead) {
        ListFoldersNotRead(analysis, out);
        return kExitOk;
    }
    // The engine's Terminated flag is passed on, so the collection can stop partway.
    const std::atomic<bool> &stop = analysis.engine->Terminated;
    const TFileList files = key ? CollectFilterList(analysis.scope, *key, settings, stop)
                                : CollectTypeList(analysis.scope, typeName, settings, stop);
    std::string line;
    for (const TFoldInfo *f : files) {
        line = LineField(analysis.engine->FullName(f));
        // Room for any double, so that the separators always follow.
        char size[400];
        // The size is printed rounded to a whole number, with no unit.
        std::snprintf(size, sizeof size, "%.0f", f->cSize);
        line += '\t';
        line += size;
        line += '\t';
        line += DayText(f->LMDate);
        line += '\n';
        out << line;
    }
    return kExitOk;
}

} // namespace kf::cli
