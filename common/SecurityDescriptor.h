// Security descriptors built from access rules, laid out as Windows lays them out (so their size rules hold), and
// the POSIX permissions that stand for them here.
#pragma once

#include "common/AccessRule.h"
#include "platform/SharedAccess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint8_t ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr uint8_t ACCESS_DENIED_ACE_TYPE = 1;
inline constexpr uint8_t OBJECT_INHERIT_ACE = 0x01;
inline constexpr uint8_t CONTAINER_INHERIT_ACE = 0x02;

// S-1-<authority>-<subAuthorities...>
struct Sid {
    uint64_t authority = 0;
    std::vector<uint32_t> subAuthorities;

    uint32_t length() const { return 8 + 4 * static_cast<uint32_t>(subAuthorities.size()); }
    bool operator==(const Sid &) const = default;
};

struct Ace {
    uint8_t type = ACCESS_ALLOWED_ACE_TYPE;
    uint8_t flags = 0;
    uint16_t size = 0;
    uint32_t mask = 0;
    Sid sid;
};

struct Acl {
    uint16_t size = 0; // bytes reserved for the list, header included
    uint16_t used = 0;
    std::vector<Ace> entries;
};

// Absolute format: no owner, group or system list; the access list lives in a block of its own.
struct SecurityDescriptor {
    bool daclPresent = false;
    bool daclDefaulted = false;
    Acl *dacl = nullptr;
};

// None (nullptr) on any failure; give the result back with freeSecurityDescriptor.
SecurityDescriptor *createSecurityDescriptor(const AccessRules &rules);
void freeSecurityDescriptor(SecurityDescriptor *descriptor);
// The SID of a local user (S-1-22-1-uid) or group (S-1-22-2-gid); none for an unknown name.
std::unique_ptr<Sid> getAccountSid(const std::u16string &accountName);

// The permission bits a descriptor stands for on a new file or folder of that owner and group. An everyone rule
// reaches the classes that the shared access gives it; a folder it allows gets the set-gid bit while the fax users'
// group exists, so what is made inside gets the group too.
uint32_t permissionBits(const SecurityDescriptor &descriptor, bool folder, uint32_t owner, uint32_t group,
                        const platform::SharedAccess &access);
// Whether the descriptor allows everyone anything: the place is then shared with the fax users' group.
bool allowsEveryone(const SecurityDescriptor &descriptor);
