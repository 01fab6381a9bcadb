#include "common/NamedMutex.h"

#include "common/FileAccess.h"
#include "common/StringUtility.h"

#include <string_view>

namespace {

constexpr std::u16string_view globalPrefix = u"Global\\";

} // namespace

// Open to every user, as a null access list would make the mutex.
NamedMutex::NamedMutex(const std::u16string &name, Scope scope)
    : name_(std::u16string(globalPrefix) + name), scope_(scope), handle_(openHandle()) {
    created_ = handle_.isOpen() && !handle_.existedBefore();
}

// A token whose own handle cannot be opened waits on this object's handle instead of going on unlocked.
NamedMutexLock NamedMutex::lock() {
    platform::NamedLock handle = openHandle();
    if (!handle.isOpen())
        handle = handle_.duplicate();
    return NamedMutexLock(std::move(handle));
}

platform::NamedLock NamedMutex::openHandle() const {
    if (scope_ == Scope::Machine)
        return createGlobalMutex(name_.substr(globalPrefix.size()));
    try {
        const std::string narrow = toUtf8(name_);
        return narrow.empty() ? platform::NamedLock() : platform::NamedLock::openForUser(narrow);
    } catch (...) {
        return {};
    }
}
