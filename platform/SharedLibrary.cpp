#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(const std::string &fileName) : handle_(dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char *reason = dlerror();
        error_ = reason ? reason : "unknown error";
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_)
        dlclose(handle_);
}

void *SharedLibrary::symbol(const char *name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace platform
