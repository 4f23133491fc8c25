/*
 * One process-wide Shell answers extension lookups. Quick answers without the database: first
 * without a lock from the glob table, then from two caches under the mutex. Lookup asks
 * QMimeDatabase when Quick cannot, caching by MIME name when the globs name one type and by
 * extension otherwise. Icon names are interned into one index table that every result refers to.
 */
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

// Atomic because MimeDatabaseQueries reads it without taking the mutex.
std::atomic<uint64_t> gQueries{0};

class Shell {
public:
    static Shell &Instance()
    {
        // Built on first use; C++ makes the initialisation of a local static run once even when
        // several threads race to it.
        static Shell shell;
        return shell;
    }

    bool Quick(std::string_view ext, TExtType &out)
    {
        // No extension, or none the database knows: the common answers need no lock.
        if (ext.size() <= 1) {
            out = TExtType{QStringLiteral("File"), mFileIcon, false};
            return true;
        }
        std::string mime;
        const TMimeGlobs::TVerdict verdict = mGlobs.Match(ext, mime);
        // No pattern, or only the bytes type: the generic answer with an empty name, which callers
        // fill from GenericTypeName.
        if (verdict == TMimeGlobs::TVerdict::None ||
            (verdict == TMimeGlobs::TVerdict::Type && mime == "application/octet-stream")) {
            out = TExtType{QString(), mGenericIcon, true};
            return true;
        }
        std::lock_guard lock(mMutex);
        // Cached by MIME name, so every extension of one type costs a single query; false until
        // some Lookup has asked.
        if (verdict == TMimeGlobs::TVerdict::Type) {
            const auto it = mByMime.find(mime);
            if (it == mByMime.end())
                return false;
            out = it->second;
            return true;
        }
        // Cached by the extension as written, so ".TXT" and ".txt" are separate entries.
        const auto it = mAsked.find(std::string(ext));
        if (it == mAsked.end())
            return false;
        out = it->second;
        return true;
    }

    TExtType Lookup(std::string_view ext)
    {
        TExtType info;
        if (Quick(ext, info))
            return info;
        // Match is run again because Quick does not return its verdict, and both caches are
        // checked again because another thread may have filled them since Quick released the lock.
        std::lock_guard lock(mMutex);
        std::string mime;
        if (mGlobs.Match(ext, mime) == TMimeGlobs::TVerdict::Type) {
            // One type matches: only its name and icon are missing, once per type.
            if (const auto it = mByMime.find(mime); it != mByMime.end())
                return it->second;
            ++gQueries;
            info = FromMime(mDb.mimeTypeForName(QString::fromStdString(mime)));
            mByMime.emplace(std::move(mime), info);
            return info;
        }
        if (const auto it = mAsked.find(std::string(ext)); it != mAsked.end())
            return it->second;
        ++gQueries;
        const QString qext = QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
        // The "x" makes a file name of the extension; MatchExtension matches on the name alone,
        // never on contents.
        info = FromMime(mDb.mimeTypeForFile(QLatin1String("x") + qext, QMimeDatabase::MatchExtension));
        mAsked.emplace(std::string(ext), info);
        return info;
    }

    [[nodiscard]] int32_t GenericIcon() const { return mGenericIcon; }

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
    // No other thread can see the instance yet, so the icon table is filled without the lock:
    // "text-x-generic" gets index 0 and "application-octet-stream" gets index 1.
    Shell()
        : mGlobs(TMimeGlobs::System()), mFileIcon(IconIndexLocked(QStringLiteral("text-x-generic"))),
          mGenericIcon(IconIndexLocked(QStringLiteral("application-octet-stream")))
    {
    }

    TExtType FromMime(const QMimeType &mime)
    {
        // The database's default type stands for "only bytes", so it gets the same generic answer
        // as an unknown extension.
        if (!mime.isValid() || mime.isDefault())
            return TExtType{QString(), mGenericIcon, true};
        return TExtType{mime.comment().left(80), IconIndexLocked(mime.iconName()), false};
    }

    // Callers hold mMutex. A known name keeps its index; a new one is appended, so indices never
    // change once given.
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
    // Members are built in declaration order, so the table and its index must come before
    // mFileIcon and mGenericIcon, whose initialisers write to them.
    std::vector<QString> mIcons; // before the icons below, which take their places in it
    QHash<QString, int32_t> mIconIndex;
    const TMimeGlobs &mGlobs;
    const int32_t mFileIcon;
    const int32_t mGenericIcon;
    QMimeDatabase mDb;
    std::unordered_map<std::string, TExtType> mByMime; // MIME name -> type, for names its globs answer
    std::unordered_map<std::string, TExtType> mAsked;  // extensions only the database could answer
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
    // As the desktop's names, at most 80 characters.
    const QString qext = QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
    // mid(1) drops the dot: ".xyz" becomes "XYZ File".
    return (qext.mid(1).toUpper() + QLatin1String(" File")).left(80);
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
    // Returns 1, the index the constructor gave this name.
    return Shell::Instance().IconIndex(QStringLiteral("application-octet-stream"));
}
int32_t FolderIconIndex()
{
    // "folder" is appended the first time this is called, then keeps that index.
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
