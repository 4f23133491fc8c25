#pragma once
// libzip, loaded the first time a saved analysis is written or read.
//
// Only saving and loading need it, and with it come libcrypto and the other compressors:
// about 1.5 MB of memory that a plain scan of millions of files would otherwise carry.

#include <string>

#include <zip.h>

namespace kf {

#define KF_ZIP_FUNCTIONS(X)                                                                                  \
    X(zip_close)                                                                                             \
    X(zip_discard)                                                                                           \
    X(zip_error_fini)                                                                                        \
    X(zip_error_init)                                                                                        \
    X(zip_error_init_with_code)                                                                              \
    X(zip_error_set)                                                                                         \
    X(zip_error_strerror)                                                                                    \
    X(zip_error_to_data)                                                                                     \
    X(zip_fclose)                                                                                            \
    X(zip_file_add)                                                                                          \
    X(zip_file_strerror)                                                                                     \
    X(zip_fopen_index)                                                                                       \
    X(zip_fread)                                                                                             \
    X(zip_get_name)                                                                                          \
    X(zip_get_num_entries)                                                                                   \
    X(zip_open)                                                                                              \
    X(zip_source_free)                                                                                       \
    X(zip_source_function)                                                                                   \
    X(zip_source_make_command_bitmap)                                                                        \
    X(zip_stat_index)                                                                                        \
    X(zip_stat_init)                                                                                         \
    X(zip_strerror)

// The functions we use, by their own names.
struct ZipLibrary {
#define KF_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    KF_ZIP_FUNCTIONS(KF_ZIP_MEMBER)
#undef KF_ZIP_MEMBER
};

// The library, loaded once for the process; nullptr when it cannot be, and `why` then says
// what is missing.
[[nodiscard]] const ZipLibrary *LoadZipLibrary(std::string &why);

} // namespace kf
