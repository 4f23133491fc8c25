// The custom types file: any bytes at its path. Whatever types it gives are written so that
// they read back the same.

#include <cstdint>

#include <QFile>

#include "FuzzSupport.h"
#include "common/TFilterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kf::fuzz::TMemoryFile file(data, size);
    kf::TFilterFile filters(QFile::decodeName(QByteArray::fromStdString(file.Path())),
                            QStringLiteral("/nonexistent/filters.dat"));
    std::vector<kf::TCustTypeInfo> list;
    if (filters.Read(list) != kf::TFilterFile::TRead::Read && size <= kf::TFilterFile::kMaxBytes)
        kf::fuzz::Broken("a small regular file could not be read");
    const auto back = kf::TFilterFile::Parse(kf::TFilterFile::Format(list));
    if (back.size() != list.size())
        kf::fuzz::Broken("the types do not read back as written");
    for (size_t i = 0; i < list.size(); ++i)
        if (back[i].sName != list[i].sName || back[i].sTypes != list[i].sTypes)
            kf::fuzz::Broken("the types do not read back as written");
    return 0;
}
