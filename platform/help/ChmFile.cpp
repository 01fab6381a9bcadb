#include "platform/help/ChmFile.h"

#include <chm_lib.h>

namespace platform {

namespace {

// No page, style sheet or image of a help file comes near this; a damaged length must not exhaust memory.
constexpr LONGINT64 MAX_OBJECT_BYTES = 32 * 1024 * 1024;

bool isObjectPath(const std::string &path) {
    return !path.empty() && path.size() <= CHM_MAX_PATHLEN && path.find('\0') == std::string::npos;
}

} // namespace

std::unique_ptr<ChmFile> ChmFile::open(const std::string &path) {
    chmFile *handle = chm_open(path.c_str());
    if (!handle)
        return nullptr;
    return std::unique_ptr<ChmFile>(new ChmFile(handle));
}

ChmFile::~ChmFile() {
    chm_close(handle_);
}

bool ChmFile::contains(const std::string &objectPath) {
    chmUnitInfo info{};
    return isObjectPath(objectPath) && chm_resolve_object(handle_, objectPath.c_str(), &info) == CHM_RESOLVE_SUCCESS;
}

bool ChmFile::read(const std::string &objectPath, std::string &out) {
    out.clear();
    chmUnitInfo info{};
    if (!isObjectPath(objectPath) || chm_resolve_object(handle_, objectPath.c_str(), &info) != CHM_RESOLVE_SUCCESS)
        return false;
    const auto length = static_cast<LONGINT64>(info.length);
    if (length < 0 || length > MAX_OBJECT_BYTES)
        return false;
    out.resize(static_cast<size_t>(length));
    if (length == 0)
        return true;
    const LONGINT64 got = chm_retrieve_object(handle_, &info, reinterpret_cast<unsigned char *>(out.data()), 0, length);
    if (got != length) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace platform
