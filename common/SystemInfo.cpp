#include "SystemInfo.h"

#include "MachinePaths.h"
#include "StringUtility.h"
#include "UserAccount.h"

std::u16string SystemInfo::getCommonAppDataPath() {
    try {
        std::string path = platform::commonAppDataFolder();
        if (!platform::ensureSharedFolder(path))
            return {};
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return fromUtf8(path);
    } catch (...) {
        return {};
    }
}

std::u16string SystemInfo::getUserName(bool plain) {
    return plain ? getCurrentUserName() : getThreadUserName();
}

// The process has one identity for every thread: its effective user.
std::u16string SystemInfo::getCurrentUserName() {
    return getProcessUserName();
}

std::u16string SystemInfo::getThreadUserName() {
    return getCurrentUserName();
}

bool SystemInfo::isImpersonating() {
    return false;
}

std::u16string getProcessUserName() {
    try {
        return fromUtf8(platform::effectiveUserName());
    } catch (...) {
        return {};
    }
}

bool isAdministrator() {
    try {
        return platform::effectiveUserIsRoot() || platform::inAnyGroup(platform::administratorGroupNames());
    } catch (...) {
        return false;
    }
}

bool quotePath(const std::u16string &path, std::u16string &quoted) {
    if (path.empty())
        return false;
    if (path.front() == u'"' && path.back() == u'"') {
        quoted = path;
        return true;
    }
    if (path.find(u' ') == std::u16string::npos) {
        quoted = path;
        return true;
    }
    std::u16string inner;
    for (const char16_t c : path) {
        if (c != u'"')
            inner += c;
    }
    quoted = u"\"" + inner + u"\"";
    return true;
}
