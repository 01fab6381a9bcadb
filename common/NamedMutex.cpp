#include "common/NamedMutex.h"

#include "common/FileAccess.h"

#include <string_view>

namespace {

constexpr std::u16string_view globalPrefix = u"Global\\";

} // namespace

// Open to every user, as a null access list would make the mutex.
NamedMutex::NamedMutex(const std::u16string &name)
    : name_(std::u16string(globalPrefix) + name), handle_(createGlobalMutex(name)) {
    created_ = handle_.isOpen() && !handle_.existedBefore();
}

// A token whose own handle cannot be opened waits on this object's handle instead of going on unlocked.
NamedMutexLock NamedMutex::lock() {
    platform::NamedLock handle = createGlobalMutex(name_.substr(globalPrefix.size()));
    if (!handle.isOpen())
        handle = handle_.duplicate();
    return NamedMutexLock(std::move(handle));
}
