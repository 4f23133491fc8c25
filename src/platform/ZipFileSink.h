#pragma once
// A new zip archive written by libzip straight into a descriptor we own (a TReplaceFile's
// temporary). libzip's own file target would make a temporary of its own beside ours, which
// an interrupt could leave behind; here the owner of the descriptor makes, syncs and renames
// or removes the one temporary.

#include <string>

#include <zip.h>

namespace kf {

struct ZipFileSink {
    explicit ZipFileSink(int descriptor);
    ~ZipFileSink();
    ZipFileSink(const ZipFileSink &) = delete;
    ZipFileSink &operator=(const ZipFileSink &) = delete;

    int fd;
    zip_uint64_t at = 0;   // where the next write goes
    zip_uint64_t size = 0; // bytes written
    zip_error_t error;

    zip_int64_t Write(const void *data, zip_uint64_t len);
    // The libzip source callback (zip_source_function_create with this sink as user data).
    static zip_int64_t Callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd);
};

// Opens a new, empty archive on `sink`. Null with libzip's text in `error` when it cannot.
[[nodiscard]] zip_t *OpenZipOnSink(ZipFileSink &sink, std::string &error);

} // namespace kf
