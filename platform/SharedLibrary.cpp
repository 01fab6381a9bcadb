/*
 * Wraps dlopen, dlsym and dlclose in an object that owns the handle, and tells the installed
 * callback of a failure at most once per object.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::atomic<LibraryFailureReport> failureReport{nullptr};

std::string linkerError() {
    const char *reason = dlerror();
    return reason ? reason : "unknown error";
}

} // namespace

void setLibraryFailureReport(LibraryFailureReport report) {
    failureReport.store(report);
}

SharedLibrary::SharedLibrary(const std::string &fileName)
    : fileName_(fileName), handle_(dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        error_ = linkerError();
        report("SharedLibrary::SharedLibrary", error_);
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_)
        dlclose(handle_);
}

void *SharedLibrary::symbol(const char *name) const {
    if (!handle_)
        return nullptr;
    // Clears any older error, so the reason read after a failed dlsym is this lookup's own.
    dlerror();
    void *address = dlsym(handle_, name);
    if (!address)
        report("SharedLibrary::symbol", linkerError());
    return address;
}

void SharedLibrary::report(const char *operation, const std::string &reason) const {
    const LibraryFailureReport told = failureReport.load();
    // The flag is set only when a callback exists, so a failure before that does not use up the
    // single report.
    if (told && !reported_.exchange(true))
        told(operation, fileName_, reason);
}

} // namespace platform
