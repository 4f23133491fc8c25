#include "reports/ClipboardText.h"

#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"

namespace kf {

QString CopyPathsText(const TKestrafold &engine, const TFileRows &selectedRows)
{
    QString text;
    for (const TFoldInfo *r : selectedRows) {
        std::string path = engine.FullName(r);
        if (r->isFolder() && path.size() > 1 && path.back() == '/')
            path.pop_back();
        text += DisplayName(path) + QLatin1String("\r\n");
    }
    return text;
}

QString CopyFolderPathsText(const std::vector<const TAllFoldInfo *> &selectedRows)
{
    QString text;
    for (const TAllFoldInfo *r : selectedRows)
        text += DisplayName(r->sPath) + QLatin1String("\r\n");
    return text;
}

} // namespace kf
