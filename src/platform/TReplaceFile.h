#pragma once
// Writing a file the user named: into a temporary file beside it that replaces it only when
// complete, so that a failure leaves the old file as it was and nobody sees half a file.
//
// Only a regular file is replaced, or a new one made. Refused: a folder, a FIFO, a device, a
// socket, a link to one of those, a link to nothing, and a file whose permission bits do not
// let the caller write it (judged from the bits alone, so that not even root replaces a
// read-only file of another user). A link to a regular file is followed: the file it names
// is replaced and the link stays as it is. A replaced file keeps its permission bits, and its
// owner and group where the system lets us set them.
//
// While a temporary exists it is listed where a signal handler can find it
// (RemovePendingTemporaries), so that an interrupt that ends the process at once leaves none.

#include <string>
#include <string_view>

namespace kf {

class TReplaceFile {
public:
    TReplaceFile() = default;
    // Removes the temporary unless Commit renamed it over the target.
    ~TReplaceFile();
    TReplaceFile(const TReplaceFile &) = delete;
    TReplaceFile &operator=(const TReplaceFile &) = delete;

    // Checks the target and makes the temporary. False with the cause in `error` (without the
    // file's name: the caller says what it was writing).
    [[nodiscard]] bool Open(const std::string &path, std::string &error);

    // Appends bytes through a buffer; after a failed write the rest is dropped and Commit
    // reports the failure.
    void Write(std::string_view bytes);
    // The temporary's descriptor, for writers that write on their own (flush Write's buffer
    // first: Flush).
    [[nodiscard]] int Descriptor() const { return mFd; }
    bool Flush();

    // Writes what is buffered, syncs it to the disk, gives it the old file's mode (and owner)
    // and renames it over the target. False with the cause in `error`; the target is then
    // untouched.
    [[nodiscard]] bool Commit(std::string &error);

    // The file that is (or was) replaced: the target with a link resolved.
    [[nodiscard]] const std::string &Target() const { return mTarget; }

private:
    void Discard();
    std::string mTarget;
    std::string mTemp;
    int mFd = -1;
    int mSlot = -1;
    bool mExists = false;
    unsigned mMode = 0;
    unsigned mUid = 0, mGid = 0;
    std::string mBuffer;
    std::string mWriteError;
};

// Why `path` may not be replaced (the rules above), or an empty text when it may be, or does
// not exist yet. `resolved`, when given, receives the file a write would replace.
[[nodiscard]] std::string ReplaceRefusal(const std::string &path, std::string *resolved = nullptr);

// Removes every temporary that a TReplaceFile holds at this moment. Safe in a signal handler.
void RemovePendingTemporaries();

} // namespace kf
