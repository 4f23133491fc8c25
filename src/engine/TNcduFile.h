#pragma once
// The JSON export of ncdu (format 1.x, plain or gzip-compressed), read as an analysis and
// written from one, so that what admins already keep opens here and what we found opens there.
//
// Reading: names are bytes as ncdu wrote them (escapes decoded, other bytes kept); a folder
// whose listing failed becomes BrokeOff, an entry that could not be examined leaves its folder
// BrokeOff, a mount point ncdu did not enter OtherFs, a kernel file system NotEntered, and an
// entry left out by a pattern no record at all, as our own exclusions do. Hard links (ino with
// hlnkc or nlink above 1) go to the analysis' link table. The file is untrusted: it is parsed
// without recursion, within the load limits (nesting, size, memory), and a file that breaks a
// rule gives a message and no analysis.

#include <string>

#include "engine/TKestrafold.h"

namespace kf {

// Whether the file starts as an ncdu export does (gzip data, or a JSON array), rather than as
// a saved analysis (a zip archive).
[[nodiscard]] bool LooksLikeNcduExport(const std::string &path);

// Releases any analysis held, then reads the export at `path` into `engine`. As
// TKestrafold::LoadFromFile: Loaded (`message` may note what was passed over), Stopped
// (Terminated), Failed (`message` names the file and the cause); only Loaded leaves an analysis.
TLoadResult LoadNcduExport(TKestrafold &engine, const std::string &path, std::string &message);

// Writes the analysis as an ncdu export (plain JSON) to `path`, replacing it only when the
// whole file is written. False with `error` naming the file and the cause.
bool SaveNcduExport(const TKestrafold &engine, const std::string &path, std::string &error);

} // namespace kf
