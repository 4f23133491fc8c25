/*
 * Lets libzip write a new archive straight into a descriptor the caller owns. OpenZipOnSink wraps
 * the sink in a function source and opens it truncated; libzip then drives Callback, which passes
 * writes to Write and keeps the write position `at` and the `size`. Write uses pwrite at the
 * tracked offset, so seeks only change `at` and the descriptor's own offset is never moved. Errors
 * land in the sink's zip_error_t, which libzip reads back through the ERROR command. The sink must
 * outlive the zip_t, because the source keeps a pointer to it.
 */
#include "platform/ZipFileSink.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace kf {

ZipFileSink::ZipFileSink(int descriptor) : fd(descriptor) {
    zip_error_init(&error);
}

ZipFileSink::~ZipFileSink() {
    zip_error_fini(&error);
}

zip_int64_t ZipFileSink::Write(const void *data, zip_uint64_t len) {
    const char *p = static_cast<const char *>(data);
    zip_uint64_t left = len;
    while (left) {
        // pwrite may write fewer bytes than asked. The loop carries on after the bytes that went,
        // and an EINTR retries the same range.
        const ssize_t n = pwrite(fd, p, left, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            zip_error_set(&error, ZIP_ER_WRITE, errno);
            return -1;
        }
        p += n;
        at += static_cast<zip_uint64_t>(n);
        left -= static_cast<zip_uint64_t>(n);
    }
    // `size` is the furthest byte ever written, not the end of the last write. A 10-byte write at
    // 0 into a 500-byte file leaves size 500.
    size = std::max(size, at);
    return static_cast<zip_int64_t>(len);
}

zip_int64_t ZipFileSink::Callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto *self = static_cast<ZipFileSink *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        return 0; // the temporary file is made, synced and renamed or removed by its owner
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_TELL:
        return 0; // nothing to read: a new archive
    case ZIP_SOURCE_SEEK:
        return 0;
    // A zero-size source tells libzip that there is no archive to read, so it starts an empty one.
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_WRITE:
        return self->Write(data, len);
    case ZIP_SOURCE_SEEK_WRITE: {
        // Resolves offsets taken from the start, from the current position or from the end. With
        // size 500, SEEK_END by -22 gives 478; a result below 0 fails with the error set.
        const zip_int64_t to = zip_source_seek_compute_offset(self->at, self->size, data, len, &self->error);
        if (to < 0)
            return -1;
        self->at = static_cast<zip_uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(self->at);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, len);
    case ZIP_SOURCE_SUPPORTS:
        // Declaring the writable command set is what makes libzip send the write commands handled
        // above.
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_t *OpenZipOnSink(ZipFileSink &sink, std::string &error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t *target = zip_source_function_create(&ZipFileSink::Callback, &sink, &zerror);
    // ZIP_TRUNCATE makes libzip begin with no entries whatever the source reports.
    zip_t *zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &zerror) : nullptr;
    if (!zip) {
        error = zip_error_strerror(&zerror);
        // The source is freed here only because opening failed; once zip_open_from_source
        // succeeds, the zip_t owns it.
        if (target)
            zip_source_free(target);
    }
    zip_error_fini(&zerror);
    return zip;
}

} // namespace kf
