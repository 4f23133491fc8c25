// The settings store: any bytes at its path. Reading never fails on a small regular file, and
// every value it holds is written so that it reads back the same.

#include <cstdint>

#include <QFile>
#include <QStringList>

#include "FuzzSupport.h"
#include "common/TIniFile.h"
#include "common/TOptions.h"
#include "common/TSettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kf::fuzz::TMemoryFile file(data, size);
    kf::TSettingsStore store(QFile::decodeName(QByteArray::fromStdString(file.Path())));
    kf::TOptions options;
    QStringList history, cust;
    if (!store.Read(options, history, cust, {}) && size <= kf::TIniFile::kMaxBytes)
        kf::fuzz::Broken("a small regular file could not be read");

    kf::TIniFile ini;
    ini.Parse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    kf::TIniFile again;
    again.Parse(ini.Format(QStringLiteral("Kestrafold30")));
    if (again.Values() != ini.Values())
        kf::fuzz::Broken("the values do not read back as written");
    return 0;
}
