#pragma once
// One custom file type, as the filter definitions file lists it.

#include <vector>

#include <QString>

namespace kf {

struct TCustTypeInfo {
    QString sName;  // e.g. "Compressed Files"
    QString sTypes; // masks separated by blanks, e.g. "*.ZIP *.RAR "
};

// The process-wide custom type list, in file order. Names need not be unique: lookups take
// the first entry of a name.
[[nodiscard]] std::vector<TCustTypeInfo> &CustTypeList();

// The sTypes of the first entry whose sName is `name` (exact, case-sensitive). False, and
// `sTypes` left as it was, when no entry has that name.
bool FindCustTypeMasks(const std::vector<TCustTypeInfo> &list, const QString &name, QString &sTypes);

} // namespace kf
