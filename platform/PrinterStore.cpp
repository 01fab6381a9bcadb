/*
 * Keeps printers and their values as folders and files, reached step by step through folder
 * descriptors. A Printer holds the descriptor of one printer's folder, and each read or write
 * opens the data folder and then the key folder below it. Names from callers pass through
 * escapeStoreName before they become file names, while temporary names begin with a dot, which
 * escaping never yields. New values and new printers are completed under such a name and then
 * renamed, and a removal renames first and deletes afterwards. Failures are mostly told apart by
 * errno, so clean-up steps save and restore it.
 */
#include "platform/PrinterStore.h"

#include "platform/DescriptorIo.h"
#include "platform/FileDescriptor.h"

#include "platform/MachinePaths.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char *dataFolderName = "data";
constexpr const char *serverNameFile = "server_name";

// "\A\B\" becomes "A\B", whose inner backslash is later escaped to %5C. "\" becomes empty and so
// ends up as the folder "@".
std::string_view trimKey(std::string_view key) {
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

// Temporary names start with "." and so never collide with an escaped name.
std::string temporaryName(const char *prefix) {
    // The process id separates running processes and the atomic counter separates threads and
    // calls within one.
    static std::atomic<unsigned> counter{0};
    return std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

int openFolderAt(int parent, const std::string &name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A folder anyone but its owner may change could hold planted values.
bool ownerOnlyFolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // Mode 0775 & 022 leaves 020 and is refused; 0755 leaves 0 and passes. errno is set by hand
    // because fstat succeeded.
    if ((st.st_mode & 022) != 0) {
        errno = EPERM;
        return false;
    }
    return true;
}

// Opens a sub-folder, made with mode 0755 whatever the umask when missing.
int ensureFolderAt(int parent, const std::string &name) {
    // mkdirat is subject to the umask: under 077 the folder would come out as 0700, hence the
    // fchmodat. A folder that already exists keeps its mode and is merely checked below.
    if (::mkdirat(parent, name.c_str(), 0755) == 0) {
        if (::fchmodat(parent, name.c_str(), 0755, 0) != 0)
            return -1;
    } else if (errno != EEXIST) {
        return -1;
    }
    const int fd = openFolderAt(parent, name);
    if (fd >= 0 && !ownerOnlyFolder(fd)) {
        // close may change errno, and the caller needs the reason for the refusal.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int openStoreFolder() {
    // Without O_NOFOLLOW, so the store's own path may be a link; the folders below it may not.
    const int fd = ::open(printerStoreFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && !ownerOnlyFolder(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The store, for a name that can be a printer's: an empty one never is.
int openStoreFor(std::string_view name) {
    if (name.empty()) {
        errno = ENOENT;
        return -1;
    }
    return openStoreFolder();
}

bool readValueFile(int folder, const std::string &name, std::string &bytes) {
    const FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid())
        return false;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Collected apart from bytes, so a read that fails halfway leaves the caller's string as it
    // was.
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    bytes = std::move(content);
    return true;
}

// Readers see either the old or the new value, never a part.
bool writeAtomicallyAt(int folder, const std::string &name, std::string_view bytes) {
    std::string temp;
    int fd = -1;
    do {
        temp = temporaryName(".tmp-");
        // O_EXCL refuses a name left over from an earlier process with the same id; the loop then
        // tries the next counter value.
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0)
        return false;
    // fchmod undoes the umask so that other users can read the value. The sync comes before the
    // rename, so the name does not move to unwritten data.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0;
    if (!ok) {
        const int saved = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        errno = saved;
    }
    return ok;
}

void removeTree(const std::string &path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace

// The mapping gives different names different results: "%" itself becomes "%25", and a real "@"
// becomes "%40", which keeps it apart from the empty name.
std::string escapeStoreName(std::string_view name) {
    if (name.empty())
        return "@";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : name) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside hex. "é"
        // in UTF-8 is C3 A9 and becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == ' ' || byte == '_' || byte == '-';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0F];
        }
    }
    return escaped;
}

Printer::~Printer() {
    close();
}

bool Printer::open(std::string_view name) {
    // A second open drops the first printer, even when the new one is not found.
    close();
    const FileDescriptor store(openStoreFor(name));
    if (!store.valid())
        return false;
    // The handle refers to the folder itself and not to its name, so it stays on the same folder
    // when removePrinter renames it.
    folder_ = openFolderAt(store.get(), escapeStoreName(name));
    return folder_ >= 0;
}

void Printer::close() {
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

bool Printer::getData(std::string_view valueName, std::string &bytes) const {
    return getDataEx(printerDriverDataKey, valueName, bytes);
}

bool Printer::getDataEx(std::string_view key, std::string_view valueName, std::string &bytes) const {
    if (folder_ < 0)
        return false;
    // Reading creates no folders; a missing data or key folder simply means there is no such
    // value.
    const FileDescriptor data(openFolderAt(folder_, dataFolderName));
    if (!data.valid())
        return false;
    const FileDescriptor keyFolder(openFolderAt(data.get(), escapeStoreName(trimKey(key))));
    return keyFolder.valid() && readValueFile(keyFolder.get(), escapeStoreName(valueName), bytes);
}

bool Printer::setData(std::string_view valueName, std::string_view bytes) {
    return setDataEx(printerDriverDataKey, valueName, bytes);
}

bool Printer::setDataEx(std::string_view key, std::string_view valueName, std::string_view bytes) {
    if (folder_ < 0) {
        errno = EBADF;
        return false;
    }
    // addPrinter makes no data folder, so the first value written creates it, and likewise its key
    // folder.
    const FileDescriptor data(ensureFolderAt(folder_, dataFolderName));
    if (!data.valid())
        return false;
    const FileDescriptor keyFolder(ensureFolderAt(data.get(), escapeStoreName(trimKey(key))));
    return keyFolder.valid() && writeAtomicallyAt(keyFolder.get(), escapeStoreName(valueName), bytes);
}

bool Printer::getServerName(std::string &serverName) const {
    if (folder_ < 0)
        return false;
    if (readValueFile(folder_, serverNameFile, serverName))
        return true;
    // A missing file is the normal case for a local printer, since addPrinter writes it only for a
    // server name that is not empty.
    if (errno != ENOENT)
        return false;
    serverName.clear();
    return true;
}

bool addPrinter(std::string_view name, std::string_view serverName) {
    if (name.empty()) {
        errno = EINVAL;
        return false;
    }
    // Must come before openStoreFolder, which opens the store but does not create it.
    if (!ensureOwnerFolder(printerStoreFolder()))
        return false;
    const FileDescriptor store(openStoreFolder());
    if (!store.valid())
        return false;
    // Built under a temporary name and renamed into place, so a printer never appears half made.
    const std::string temp = temporaryName(".new-");
    {
        // The inner block closes this descriptor before the clean-up below deletes the folder.
        const FileDescriptor folder(ensureFolderAt(store.get(), temp));
        bool ok = folder.valid();
        if (ok && !serverName.empty())
            ok = writeAtomicallyAt(folder.get(), serverNameFile, serverName);
        // A plain rename would replace an empty folder, and a local printer without values is just
        // that. With RENAME_NOREPLACE a taken name fails with EEXIST.
        ok = ok &&
             ::renameat2(store.get(), temp.c_str(), store.get(), escapeStoreName(name).c_str(), RENAME_NOREPLACE) == 0;
        if (ok)
            return true;
    }
    // Deleting the half-made folder may overwrite the errno that tells the caller why adding
    // failed.
    const int saved = errno;
    removeTree(printerStoreFolder() + "/" + temp);
    errno = saved;
    return false;
}

bool removePrinter(std::string_view name) {
    const FileDescriptor store(openStoreFor(name));
    if (!store.valid())
        return false;
    // Out of sight first, so an open that starts now finds no half-removed printer.
    const std::string temp = temporaryName(".old-");
    // This rename decides the result: a missing printer fails here with ENOENT, and after it the
    // printer is gone for anyone who opens by name.
    if (::renameat(store.get(), escapeStoreName(name).c_str(), store.get(), temp.c_str()) != 0)
        return false;
    removeTree(printerStoreFolder() + "/" + temp);
    return true;
}

} // namespace platform
