/*
 * Makes fuzz inputs readable by path, builds one-entry zip archives and stops the process when a
 * checked property fails. TMemoryFile copies the bytes into an anonymous in-memory file and hands
 * out its "/proc/self/fd" path; the path reaches the bytes only until the destructor closes the
 * descriptor. StoredZip writes, in order, a local header, the content, one central directory
 * header and the end record, with every number stored little-endian by Put16 and Put32 and the
 * checksum from zlib's crc32.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include <zlib.h>

namespace kf::fuzz {

TMemoryFile::TMemoryFile(const uint8_t *data, size_t size)
{
    // MFD_CLOEXEC keeps the descriptor out of any program started by exec.
    mFd = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (mFd < 0)
        Broken("memfd_create failed");
    size_t done = 0;
    // write may take fewer bytes than asked, so it loops until all are in. A zero or negative
    // return aborts rather than looping forever. An empty input writes nothing and leaves an empty
    // file.
    while (done < size) {
        const ssize_t n = write(mFd, data + done, size - done);
        if (n <= 0)
            Broken("writing the input failed");
        done += static_cast<size_t>(n);
    }
    mPath = "/proc/self/fd/" + std::to_string(mFd);
}

TMemoryFile::~TMemoryFile()
{
    close(mFd);
}

namespace {
// Low byte first, as zip stores numbers: 0x0201 appends 0x01, then 0x02.
void Put16(std::string &out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string &out, unsigned long v)
{
    Put16(out, static_cast<unsigned>(v & 0xffff));
    Put16(out, static_cast<unsigned>((v >> 16) & 0xffff));
}
} // namespace

std::string StoredZip(std::string_view name, std::string_view content)
{
    const unsigned long crc =
        crc32(0, reinterpret_cast<const Bytef *>(content.data()), static_cast<uInt>(content.size()));
    const auto size = static_cast<unsigned long>(content.size());
    std::string zip;
    // One lambda writes both headers. The central one adds the "made by" field and the comment,
    // disk, attribute and offset fields. Its offset is 0 because the local header opens the
    // archive.
    auto header = [&](bool central) {
        Put32(zip, central ? 0x02014b50 : 0x04034b50);
        if (central)
            Put16(zip, 20); // made by
        Put16(zip, 20);     // needed to extract
        Put16(zip, 0);      // flags
        Put16(zip, 0);      // stored
        Put16(zip, 0);      // time
        Put16(zip, 0x21);   // date: 1 January 1980
        Put32(zip, crc);
        Put32(zip, size);
        Put32(zip, size);
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0); // extra field
        if (central) {
            Put16(zip, 0); // comment
            Put16(zip, 0); // disk
            Put16(zip, 0); // internal attributes
            Put32(zip, 0); // external attributes
            Put32(zip, 0); // offset of the local header
        }
        zip.append(name);
    };
    header(false);
    zip.append(content);
    // The central directory starts after the 30-byte local header, the name and the content. For
    // "x.xml" with 10 bytes of content that is 30 + 5 + 10 = 45.
    const auto central = static_cast<unsigned long>(zip.size());
    header(true);
    const auto centralSize = static_cast<unsigned long>(zip.size()) - central;
    // End record: disk numbers 0 and 0, one entry on this disk and one in all, the directory's
    // size and offset, and no comment.
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, centralSize);
    Put32(zip, central);
    Put16(zip, 0);
    return zip;
}

// abort raises SIGABRT, so the fuzzer keeps the input as a crash once the message is printed.
void Broken(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace kf::fuzz
