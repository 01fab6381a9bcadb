#include "common/FileAccess.h"

#include "platform/NoFollowFolder.h"
#include "platform/PathFile.h"

#include "common/SecurityDescriptor.h"
#include "common/StringUtility.h"

#include <functional>
#include <memory>

namespace {

// Owns the lock of a path while it lives.
class Holding {
public:
    explicit Holding(platform::NamedLock &lock) : lock_(lock), held_(lock.wait()) {}
    ~Holding() {
        if (held_)
            lock_.release();
    }
    Holding(const Holding &) = delete;
    Holding &operator=(const Holding &) = delete;
    bool held() const { return held_; }

private:
    platform::NamedLock &lock_;
    bool held_;
};

std::u16string lockNameOf(const std::u16string &path) {
    return replaceChar(path, u'\\', u'/');
}

// The lock frame every operation shares: without the lock, the given result and nothing touched.
template <typename Result, typename Work> Result underLock(const std::u16string &path, Result unlocked, Work work) {
    try {
        platform::NamedLock lock = createGlobalMutex(lockNameOf(path));
        if (!lock.isOpen())
            return unlocked;
        Holding holding(lock);
        if (!holding.held())
            return unlocked;
        return work();
    } catch (...) {
        return unlocked;
    }
}

std::u16string folderPart(const std::u16string &path, bool &found) {
    const auto slash = path.rfind(u'/');
    found = slash != std::u16string::npos;
    return found ? path.substr(0, slash) : std::u16string();
}

struct DescriptorDeleter {
    void operator()(SecurityDescriptor *descriptor) const { freeSecurityDescriptor(descriptor); }
};
using DescriptorPtr = std::unique_ptr<SecurityDescriptor, DescriptorDeleter>;

DescriptorPtr descriptorFor(const AccessRules *rules) {
    return DescriptorPtr(rules ? createSecurityDescriptor(*rules) : nullptr);
}

// The mode the descriptor gives a new file or folder, with the fax users' group where it allows everyone; without
// a descriptor the default under the umask.
platform::ModeRule modeRuleOf(const SecurityDescriptor *descriptor, bool folder, const platform::SharedAccess &access) {
    if (!descriptor)
        return {};
    return [descriptor, folder, access](uint32_t owner, uint32_t group) {
        platform::NewMode mode{permissionBits(*descriptor, folder, owner, group, access), std::nullopt};
        if (allowsEveryone(*descriptor) && access.group() == platform::SharedAccess::Group::found)
            mode.group = access.groupId();
        return mode;
    };
}

// A place shared with the fax users is not made while their group cannot be looked up: it would get no group.
bool mayMake(const SecurityDescriptor *descriptor, const platform::SharedAccess &access) {
    return !descriptor || !allowsEveryone(*descriptor) || access.group() != platform::SharedAccess::Group::unreadable;
}

// Walks one folder under its own lock, depth first; symbolic links are never followed below the given folder, and
// only regular files are listed.
void collectFiles(const std::function<platform::NoFollowFolder()> &open, const std::u16string &folder,
                  std::vector<std::u16string> &out) {
    platform::NamedLock lock = createGlobalMutex(lockNameOf(folder));
    if (!lock.isOpen())
        return;
    Holding holding(lock);
    if (!holding.held())
        return;
    const platform::NoFollowFolder dir = open();
    if (!dir.valid())
        return;
    const std::u16string prefix = normalizePathSeparator(folder, u'/');
    for (const platform::NoFollowFolder::Entry &entry : dir.entries()) {
        const std::u16string wide = fromUtf8(entry.name);
        if (wide.empty())
            continue;
        if (entry.isFolder)
            collectFiles([&] { return dir.folder(entry.name, false); }, folder + wide + u'/', out);
        else if (entry.isRegularFile)
            out.push_back(prefix + wide);
    }
}

} // namespace

platform::NamedLock createGlobalMutex(const std::u16string &name) {
    try {
        const std::string narrow = toUtf8(name);
        if (narrow.empty() && !name.empty())
            return {};
        // Lock files are shared with the fax users, as the everyone full-access rule asks.
        return platform::NamedLock::open("Global\\" + narrow);
    } catch (...) {
        return {};
    }
}

// "/" is already the native separator, and "\" is an ordinary character of a file name here.
std::u16string normalizePathSeparator(const std::u16string &path, char16_t) {
    return path;
}

bool existFile(const std::u16string &path) {
    return underLock(path, false, [&] {
        const std::string file = toUtf8(path);
        const auto slash = file.find_last_of('/');
        const bool lastNamed = slash == std::string::npos ? !file.empty() : slash + 1 < file.size();
        return lastNamed && platform::pathExists(file);
    });
}

bool readFile(const std::u16string &path, std::string &out, uint64_t offset, uint32_t length) {
    return underLock(path, false, [&] {
        if (platform::readRegularFile(toUtf8(path), out, offset, length))
            return true;
        out.clear();
        return false;
    });
}

bool writeFile(const std::u16string &path, const std::string &bytes, const AccessRules *rules, uint32_t) {
    return underLock(path, false, [&] {
        bool hasFolder = false;
        const std::u16string folder = folderPart(path, hasFolder);
        if (hasFolder)
            createDirectories(folder);
        const DescriptorPtr descriptor = descriptorFor(rules);
        const platform::SharedAccess access = platform::SharedAccess::machine();
        if (!mayMake(descriptor.get(), access))
            return false;
        return platform::replaceFile(toUtf8(path), bytes, modeRuleOf(descriptor.get(), false, access));
    });
}

bool deleteFile(const std::u16string &path) {
    return underLock(path, false, [&] { return platform::removeFile(toUtf8(path)); });
}

bool isDirectory(const std::u16string &path) {
    return underLock(path, false, [&] { return platform::isFolderPath(toUtf8(path)); });
}

bool copyFile(const std::u16string &source, const std::u16string &target, bool overwrite) {
    try {
        // Both locks exist before either is waited on; they are taken in the order of their names, so two copies
        // in opposite directions cannot deadlock.
        const std::u16string sourceName = lockNameOf(source);
        const std::u16string targetName = lockNameOf(target);
        platform::NamedLock sourceLock = createGlobalMutex(sourceName);
        platform::NamedLock targetLock = createGlobalMutex(targetName);
        if (!sourceLock.isOpen() || !targetLock.isOpen())
            return false;
        const bool sourceFirst = sourceName <= targetName;
        Holding first(sourceFirst ? sourceLock : targetLock);
        Holding second(sourceFirst ? targetLock : sourceLock);
        if (!first.held() || !second.held())
            return false;

        bool hasFolder = false;
        const std::u16string folder = folderPart(target, hasFolder);
        if (hasFolder)
            createDirectories(folder);
        return platform::copyRegularFile(toUtf8(source), toUtf8(target), overwrite);
    } catch (...) {
        return false;
    }
}

bool createDirectories(const std::u16string &path, const AccessRules *rules) {
    return underLock(path, true, [&] {
        if (platform::isFolderPath(toUtf8(path)))
            return true;
        const platform::SharedAccess access = platform::SharedAccess::machine();
        std::u16string prefix;
        for (const std::u16string &piece : split(path, u"/", true)) {
            prefix += piece + u'/';
            const std::string folder = toUtf8(prefix);
            if (platform::isFolderPath(folder))
                continue;
            // Each new folder gets a descriptor of its own, as the rules are applied folder by folder.
            const DescriptorPtr descriptor = descriptorFor(rules);
            if (!mayMake(descriptor.get(), access))
                break;
            platform::makeFolder(folder, modeRuleOf(descriptor.get(), true, access));
        }
        return true;
    });
}

std::vector<std::u16string> getFileList(const std::u16string &folder) {
    std::vector<std::u16string> out;
    try {
        std::u16string base = folder;
        // Entries are the folder's text followed by the relative path, so it must end in a separator.
        if (!base.empty() && base.back() != u'/')
            base += u'/';
        const std::string path = toUtf8(base);
        collectFiles([&] { return platform::NoFollowFolder::open(path); }, base, out);
    } catch (...) {
    }
    return out;
}
