#include "platform/ZipLibrary.h"

#include <dlfcn.h>

namespace kf {

namespace {

struct Loaded {
    ZipLibrary functions;
    std::string why; // empty when every function was found
};

Loaded Load()
{
    Loaded loaded;
    // The run-time package's name; the unversioned one exists where the development files are.
    void *handle = dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        handle = dlopen("libzip.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        loaded.why = std::string("the zip library cannot be loaded (") + (error ? error : "libzip.so.4") + ")";
        return loaded;
    }
    // Never closed: the functions stay in use for the rest of the process.
#define KF_ZIP_RESOLVE(name)                                                                                 \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                        \
    if (!loaded.functions.name && loaded.why.empty())                                                        \
        loaded.why = "the zip library has no " #name;
    KF_ZIP_FUNCTIONS(KF_ZIP_RESOLVE)
#undef KF_ZIP_RESOLVE
    return loaded;
}

} // namespace

const ZipLibrary *LoadZipLibrary(std::string &why)
{
    static const Loaded loaded = Load();
    if (!loaded.why.empty()) {
        why = loaded.why;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace kf
