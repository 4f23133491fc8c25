#include "platform/ShellTypes.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QMimeDatabase>

#include "platform/MimeGlobs.h"

namespace kf {

namespace {

std::atomic<uint64_t> gQueries{0};

class Shell {
public:
    static Shell &Instance()
    {
        static Shell shell;
        return shell;
    }

    bool Quick(std::string_view ext, TExtType &out)
    {
        std::lock_guard lock(mMutex);
        return QuickLocked(ext, out);
    }

    TExtType Lookup(std::string_view ext)
    {
        std::lock_guard lock(mMutex);
        TExtType info;
        if (QuickLocked(ext, info))
            return info;
        std::string mime;
        if (mGlobs.Match(ext, mime) == TMimeGlobs::TVerdict::Type) {
            // One type matches: only its name and icon are missing, once per type.
            ++gQueries;
            info = FromMime(mDb.mimeTypeForName(QString::fromStdString(mime)));
            mByMime.emplace(std::move(mime), info);
            return info;
        }
        ++gQueries;
        const QString qext = QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
        info = FromMime(mDb.mimeTypeForFile(QLatin1String("x") + qext, QMimeDatabase::MatchExtension));
        mAsked.emplace(std::string(ext), info);
        return info;
    }

    int32_t IconIndex(const QString &name)
    {
        std::lock_guard lock(mMutex);
        return IconIndexLocked(name);
    }

    QString IconName(int32_t index)
    {
        std::lock_guard lock(mMutex);
        return index >= 0 && static_cast<size_t>(index) < mIcons.size() ? mIcons[static_cast<size_t>(index)]
                                                                        : QString();
    }

private:
    Shell() : mGlobs(TMimeGlobs::System()) {}

    bool QuickLocked(std::string_view ext, TExtType &out)
    {
        if (ext.size() <= 1) {
            // No extension, or a name that ends in its only dot.
            out = TExtType{QStringLiteral("File"), IconIndexLocked(QStringLiteral("text-x-generic")), false};
            return true;
        }
        if (const auto it = mAsked.find(std::string(ext)); it != mAsked.end()) {
            out = it->second;
            return true;
        }
        std::string mime;
        switch (mGlobs.Match(ext, mime)) {
        case TMimeGlobs::TVerdict::None:
            out = Generic();
            return true;
        case TMimeGlobs::TVerdict::Type:
            if (mime == "application/octet-stream") {
                out = Generic();
                return true;
            }
            if (const auto it = mByMime.find(mime); it != mByMime.end()) {
                out = it->second;
                return true;
            }
            return false;
        case TMimeGlobs::TVerdict::Ask:
            return false;
        }
        return false;
    }

    TExtType Generic()
    {
        return TExtType{QString(), IconIndexLocked(QStringLiteral("application-octet-stream")), true};
    }

    TExtType FromMime(const QMimeType &mime)
    {
        if (!mime.isValid() || mime.isDefault())
            return Generic();
        return TExtType{mime.comment(), IconIndexLocked(mime.iconName()), false};
    }

    int32_t IconIndexLocked(const QString &name)
    {
        if (auto it = mIconIndex.constFind(name); it != mIconIndex.cend())
            return it.value();
        const auto index = static_cast<int32_t>(mIcons.size());
        mIcons.push_back(name);
        mIconIndex.insert(name, index);
        return index;
    }

    std::mutex mMutex;
    const TMimeGlobs &mGlobs;
    QMimeDatabase mDb;
    std::unordered_map<std::string, TExtType> mByMime; // MIME name -> type, for names its globs answer
    std::unordered_map<std::string, TExtType> mAsked;  // extensions only the database could answer
    std::vector<QString> mIcons;
    QHash<QString, int32_t> mIconIndex;
};

} // namespace

TExtType TypeOfExt(std::string_view ext)
{
    return Shell::Instance().Lookup(ext);
}

bool QuickTypeOfExt(std::string_view ext, TExtType &out)
{
    return Shell::Instance().Quick(ext, out);
}

QString GenericTypeName(std::string_view ext)
{
    const QString qext = QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
    return qext.mid(1).toUpper() + QLatin1String(" File");
}

QString TypeNameOfExt(std::string_view ext)
{
    TExtType type = TypeOfExt(ext);
    return type.bGeneric ? GenericTypeName(ext) : type.sType;
}

int32_t IconIndexOfExt(std::string_view ext)
{
    return TypeOfExt(ext).iIcon;
}
int32_t GenericFileIconIndex()
{
    return Shell::Instance().IconIndex(QStringLiteral("application-octet-stream"));
}
int32_t FolderIconIndex()
{
    return Shell::Instance().IconIndex(QStringLiteral("folder"));
}
QString IconNameAt(int32_t index)
{
    return Shell::Instance().IconName(index);
}
uint64_t MimeDatabaseQueries()
{
    return gQueries.load();
}

} // namespace kf
