// A shared library loaded when it is first needed (the LoadLibraryW / GetProcAddress pair), so a program that never
// takes that path never loads it; unloaded when the owner goes.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// Told, for each library object, of the first thing that keeps it from serving: the operation that met it
// ("SharedLibrary::symbol"), the file name asked for and the dynamic linker's reason. Called on the thread that
// loads or looks up.
using LibraryFailureReport = void (*)(const char *operation, const std::string &fileName, const std::string &reason);
// The program's trace set-up installs one; without one nothing is told.
void setLibraryFailureReport(LibraryFailureReport report);

class SharedLibrary {
public:
    // Loads the library by its file name (as the dynamic linker finds it); loaded() tells whether it worked.
    explicit SharedLibrary(const std::string &fileName);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why the library could not be loaded, as the dynamic linker says; empty once loaded.
    const std::string &error() const { return error_; }
    // The address of an exported symbol; null when the library is not loaded or lacks it.
    void *symbol(const char *name) const;

private:
    void report(const char *operation, const std::string &reason) const;

    std::string fileName_;
    void *handle_;
    std::string error_;
    mutable std::atomic<bool> reported_{false};
};

} // namespace platform
