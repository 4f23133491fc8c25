/*
 * Builds the clipboard forms of the selected rows: plain text of display names, text/uri-list
 * bytes, and GNOME's copied-files form made from that URI list. Contents rows get their path from
 * the engine through RowPath, while all-folders rows carry theirs in sPath. Each entry ends with
 * CR LF in every form except the GNOME one, which separates with LF.
 */
#include "reports/ClipboardText.h"

#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "platform/PercentEncoding.h"

namespace kf {

namespace {
// A folder's path without its trailing "/", as a file's would read (the root stays "/").
std::string RowPath(const TKestrafold &engine, const TFoldInfo *r) {
    std::string path = engine.FullName(r);
    // "/home/a/" becomes "/home/a", but "/" has size 1 and stays as it is.
    if (r->isFolder() && path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void AppendUri(QByteArray &list, const std::string &path) {
    const std::string uri = FileUri(path);
    list.append(uri.data(), static_cast<qsizetype>(uri.size()));
    list.append("\r\n");
}
} // namespace

QString CopyPathsText(const TKestrafold &engine, const TFileRows &selectedRows) {
    QString text;
    for (const TFoldInfo *r : selectedRows)
        text += DisplayName(RowPath(engine, r)) + QLatin1String("\r\n");
    return text;
}

QString CopyFolderPathsText(const std::vector<const TAllFoldInfo *> &selectedRows) {
    QString text;
    for (const TAllFoldInfo *r : selectedRows)
        text += DisplayName(r->sPath) + QLatin1String("\r\n");
    return text;
}

QByteArray CopyPathsUriList(const TKestrafold &engine, const TFileRows &selectedRows) {
    QByteArray list;
    for (const TFoldInfo *r : selectedRows)
        AppendUri(list, RowPath(engine, r));
    return list;
}

QByteArray CopyFolderPathsUriList(const std::vector<const TAllFoldInfo *> &selectedRows) {
    QByteArray list;
    for (const TAllFoldInfo *r : selectedRows)
        AppendUri(list, r->sPath);
    return list;
}

QByteArray GnomeCopiedFiles(const QByteArray &uriList) {
    QByteArray out("copy");
    for (const QByteArray &uri : uriList.split('\n')) {
        const QByteArray line = uri.trimmed();
        if (!line.isEmpty())
            out += '\n' + line;
    }
    return out;
}

} // namespace kf
