/*
 * Keeps the process-wide custom type list and looks up the masks of a type by name, taking the
 * first match.
 */
#include "common/TCustTypeInfo.h"

namespace kf {

std::vector<TCustTypeInfo> &CustTypeList()
{
    static std::vector<TCustTypeInfo> list;
    return list;
}

bool FindCustTypeMasks(const std::vector<TCustTypeInfo> &list, const QString &name, QString &sTypes)
{
    for (const TCustTypeInfo &t : list) {
        if (t.sName == name) {
            sTypes = t.sTypes;
            return true;
        }
    }
    return false;
}

} // namespace kf
