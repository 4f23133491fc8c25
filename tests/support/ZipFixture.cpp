/*
 * Builds zip archives with libzip, adding one buffer per entry and choosing its compression.
 * Snapshots a folder with find, sort and sha256sum through Shell, and reads or writes whole files.
 */
#include "support/ZipFixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <zip.h>

#include "support/TempTree.h"

namespace kf::test {

bool CanBzip2()
{
    // A nonzero second argument asks about compressing, not decompressing.
    return zip_compression_method_supported(ZIP_CM_BZIP2, 1) != 0;
}

void MakeZip(const std::string &path, const std::vector<ZipEntry> &entries, int level, bool bzip2)
{
    int code = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        throw std::runtime_error("zip_open " + path);
    for (const ZipEntry &e : entries) {
        // With freep 0 libzip borrows the bytes; they are read at zip_close, while `entries` is
        // still alive.
        zip_source_t *src = zip_source_buffer(zip, e.content.data(), e.content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        if (index < 0)
            throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(zip));
        // bzip2 takes precedence over level, and level 0 stores the entry uncompressed.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 bzip2   ? ZIP_CM_BZIP2
                                 : level ? ZIP_CM_DEFLATE
                                         : ZIP_CM_STORE,
                                 static_cast<zip_uint32_t>(level));
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error(std::string("zip_close: ") + zip_strerror(zip));
}

std::string FolderSnapshot(const std::string &folder)
{
    // Byte-order sorting under LC_ALL=C fixes the order. Null-separated names handle any file
    // name, and -r keeps sha256sum from running when there are no files.
    return Shell("cd '" + folder +
                 "' && find . -printf '%p|%y|%s|%m|%T@\\n' | LC_ALL=C sort && "
                 "find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum");
}

std::string ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace kf::test
