// File operations shared between the programs, each serialised across processes by a lock named after its path.
#pragma once

#include "common/AccessRule.h"
#include "platform/NamedLock.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// The lock of the name "Global\" + name, open to every user; no handle when it cannot be had.
platform::NamedLock createGlobalMutex(const std::u16string &name);

std::u16string normalizePathSeparator(const std::u16string &path, char16_t separator);

bool existFile(const std::u16string &path);
bool readFile(const std::u16string &path, std::string &out, uint64_t offset = 0, uint32_t length = 0xFFFFFFFFu);
bool writeFile(const std::u16string &path, const std::string &bytes, const AccessRules *rules = nullptr,
               uint32_t flagsAndAttributes = FILE_ATTRIBUTE_NORMAL);
bool deleteFile(const std::u16string &path);
bool isDirectory(const std::u16string &path);
bool copyFile(const std::u16string &source, const std::u16string &target, bool overwrite);
bool createDirectories(const std::u16string &path, const AccessRules *rules = nullptr);
std::vector<std::u16string> getFileList(const std::u16string &folder);
