#pragma once
// The duplicate finders: files of a scope that share their name, their name and size, or
// their name and creation time. Nothing is compared by content.
//
// The files are sorted by name with a-z folded to A-Z (byte order otherwise; equal folded
// names keep walk order), then every file whose key no other file shares is dropped. Names
// are compared exactly for the key, so Report.doc and REPORT.DOC stand together but are not
// duplicates. Only files within one run of equal folded names are compared with each other.

#include <atomic>

#include "stats/FileLists.h"

namespace kf {

enum class TDupKind {
    Name,     // DUPSN: sName
    NameSize, // DUPSS: sName and cSize (equal as numbers)
    NameDate, // DUPSD: sName and CreaDate (exactly equal)
};

// The duplicates among `files` (any order; file records only), in name order.
[[nodiscard]] TFileList FindDuplicates(const TFileList &files, TDupKind kind, const std::atomic<bool> &stop);

// The duplicates among the files of the scope.
[[nodiscard]] TFileList CollectDuplicates(const TSummaryScope &scope, TDupKind kind,
                                          const std::atomic<bool> &stop);

// Folded name order: a-z as A-Z, then byte values (unsigned). Negative, zero or positive.
[[nodiscard]] int CompareFoldedNames(std::string_view a, std::string_view b);

} // namespace kf
