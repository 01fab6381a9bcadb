#include "common/ModulePath.h"

#include "common/StringUtility.h"

#include <stdexcept>

namespace {

constexpr size_t siblingPartLength = 3;

std::u16string parentFolderOf(const std::u16string &folder) {
    const std::u16string trimmed = folder.substr(0, folder.size() - 1);
    const auto slash = trimmed.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : trimmed.substr(0, slash + 1);
}

std::u16string siblingBase(platform::ModuleHandle module, bool inParentFolder) {
    if (!inParentFolder)
        return getModuleFileName(module);
    const std::u16string folder = getModuleFilePath(module);
    if (folder.empty())
        throw std::runtime_error("getModuleFilePath() error.");
    return parentFolderOf(folder) + getModuleName(module);
}

} // namespace

std::u16string getModuleFileName(platform::ModuleHandle module) {
    try {
        const std::optional<std::string> path = platform::moduleFileName(module);
        return path ? fromUtf8(*path) : std::u16string();
    } catch (...) {
        return {};
    }
}

std::u16string getModuleFilePath(platform::ModuleHandle module) {
    const std::u16string path = getModuleFileName(module);
    const auto slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

std::u16string getModuleName(platform::ModuleHandle module) {
    const std::u16string path = getModuleFileName(module);
    const auto slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string getSiblingFilePath(platform::ModuleHandle module, const std::u16string &fileNamePart,
                                  const std::u16string &extension, bool inParentFolder) {
    try {
        if (module == nullptr)
            return {};
        if (fileNamePart.size() != siblingPartLength)
            throw std::invalid_argument("fileNamePart is invalid parameter.");
        if (extension.size() != siblingPartLength)
            throw std::invalid_argument("extension is invalid parameter.");
        const std::u16string base = siblingBase(module, inParentFolder);
        // A cut longer than the file name would reach into the folder and name a file somewhere else.
        if (getModuleName(module).size() < programRoleLength || base.size() < programRoleLength)
            throw std::runtime_error("getModuleFileName() error.");
        return base.substr(0, base.size() - programRoleLength) + fileNamePart + u"." + extension;
    } catch (...) {
        return {};
    }
}
