/*
 * Trims a path and appends it to the recent custom path list, skipping duplicates.
 */
#include "common/CustPathList.h"

namespace kf {

void AddCustPath(QStringList &list, const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || list.contains(trimmed, Qt::CaseInsensitive))
        return;
    // A loop, not a single removal, also shrinks a list that is already over the limit.
    while (list.size() >= kMaxCustPaths)
        list.removeFirst();
    list.append(trimmed);
}

} // namespace kf
