#include "common/SecurityDescriptor.h"

#include "common/StringUtility.h"
#include "platform/UserAccount.h"

#include <new>
#include <optional>
#include <stdexcept>

namespace {

constexpr uint64_t SECURITY_WORLD_SID_AUTHORITY = 1;
constexpr uint64_t SECURITY_CREATOR_SID_AUTHORITY = 3;
constexpr uint64_t SECURITY_NT_AUTHORITY = 5;
// Unix users and groups as Windows interoperability names them: S-1-22-1-uid and S-1-22-2-gid.
constexpr uint64_t unixAuthority = 22;
constexpr uint32_t unixUserRid = 1;
constexpr uint32_t unixGroupRid = 2;

constexpr uint32_t aclHeaderSize = 8;
constexpr uint32_t aceHeaderAndMaskSize = 8;

// Raised and caught inside createSecurityDescriptor; the text never leaves it.
class DescriptorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::unique_ptr<Sid> makeSid(uint64_t authority, std::vector<uint32_t> subAuthorities) {
    return std::make_unique<Sid>(Sid{authority, std::move(subAuthorities)});
}

std::unique_ptr<Sid> sidOf(const AccessRule &rule) {
    switch (rule.trustee) {
    case TrusteeKind::administrators:
        return makeSid(SECURITY_NT_AUTHORITY, {32, 544});
    case TrusteeKind::localSystem:
        return makeSid(SECURITY_NT_AUTHORITY, {18});
    case TrusteeKind::creatorOwner:
        return makeSid(SECURITY_CREATOR_SID_AUTHORITY, {0});
    case TrusteeKind::everyone:
        return makeSid(SECURITY_WORLD_SID_AUTHORITY, {0});
    case TrusteeKind::account:
        return getAccountSid(rule.accountName);
    }
    return nullptr;
}

// The list's size is a 16-bit field.
bool initializeAcl(Acl &acl, uint32_t length) {
    if (length < aclHeaderSize || length > 0xFFFF)
        return false;
    acl.size = static_cast<uint16_t>(length);
    acl.used = aclHeaderSize;
    return true;
}

bool addAce(Acl &acl, const Ace &ace) {
    if (ace.size < aceHeaderAndMaskSize || uint32_t(acl.used) + ace.size > acl.size)
        return false;
    acl.entries.push_back(ace);
    acl.used = static_cast<uint16_t>(acl.used + ace.size);
    return true;
}

// rwx of one permission class for an access mask. Reading or writing a folder is of no use without its search bit,
// so an allow gives that too; a deny takes only the bit it names.
uint32_t classBits(uint32_t mask, bool folder, bool allow) {
    const uint32_t search = folder && allow ? 01 : 0;
    uint32_t bits = 0;
    if (mask & GENERIC_ALL)
        bits |= folder ? 07 : 06;
    if (mask & GENERIC_READ)
        bits |= 04 | search;
    if (mask & GENERIC_WRITE)
        bits |= 02 | search;
    if (mask & GENERIC_EXECUTE)
        bits |= 01;
    return bits;
}

bool isEveryone(const Sid &sid) {
    return sid.authority == SECURITY_WORLD_SID_AUTHORITY && sid.subAuthorities.size() == 1 &&
           sid.subAuthorities[0] == 0;
}

// Owner, group and others as a mask of the classes (4, 2, 1) a SID speaks for; administrators and the local system
// need none, as root passes every check.
int classesOf(const Sid &sid, uint32_t owner, uint32_t group, const platform::SharedAccess &access) {
    const auto one = [&](uint32_t rid) { return sid.subAuthorities.size() == 1 && sid.subAuthorities[0] == rid; };
    if (isEveryone(sid))
        return access.everyoneClasses();
    if (sid.authority == SECURITY_CREATOR_SID_AUTHORITY && one(0))
        return 4;
    if (sid.authority == unixAuthority && sid.subAuthorities.size() == 2) {
        if (sid.subAuthorities[0] == unixUserRid && sid.subAuthorities[1] == owner)
            return 4;
        if (sid.subAuthorities[0] == unixGroupRid && sid.subAuthorities[1] == group)
            return 2;
    }
    return 0;
}

} // namespace

SecurityDescriptor *createSecurityDescriptor(const AccessRules &rules) {
    std::unique_ptr<Acl> acl;
    try {
        std::vector<Ace> denied;
        std::vector<Ace> allowed;
        uint16_t total = 0;
        for (const AccessRule &rule : rules) {
            const std::unique_ptr<Sid> sid = sidOf(rule);
            if (!sid)
                throw DescriptorError("Cannnot allocate PSID");
            Ace ace;
            ace.type = rule.allow ? ACCESS_ALLOWED_ACE_TYPE : ACCESS_DENIED_ACE_TYPE;
            ace.flags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
            ace.size = static_cast<uint16_t>(sid->length() + aceHeaderAndMaskSize);
            ace.mask = rule.accessMask;
            ace.sid = *sid;
            total = static_cast<uint16_t>(total + ace.size);
            (rule.allow ? allowed : denied).push_back(std::move(ace));
        }
        acl.reset(new (std::nothrow) Acl);
        if (!acl)
            throw DescriptorError("Cannot allocate acl.");
        if (!initializeAcl(*acl, total + aclHeaderSize))
            throw DescriptorError("InitializeAcl() is failed.");
        for (const auto *group : {&denied, &allowed}) {
            for (const Ace &ace : *group) {
                if (!addAce(*acl, ace))
                    throw DescriptorError("AddAce() is failed.");
            }
        }
        auto *descriptor = new (std::nothrow) SecurityDescriptor;
        if (!descriptor)
            throw DescriptorError("Cannot allocate security_desc.");
        descriptor->daclPresent = true;
        descriptor->daclDefaulted = false;
        descriptor->dacl = acl.release();
        return descriptor;
    } catch (...) {
        return nullptr;
    }
}

void freeSecurityDescriptor(SecurityDescriptor *descriptor) {
    if (!descriptor)
        return;
    if (descriptor->daclPresent && !descriptor->daclDefaulted)
        delete descriptor->dacl;
    delete descriptor;
}

std::unique_ptr<Sid> getAccountSid(const std::u16string &accountName) {
    try {
        const std::string name = toUtf8(accountName);
        if (name.empty())
            return nullptr;
        if (const auto uid = platform::userIdOf(name))
            return makeSid(unixAuthority, {unixUserRid, *uid});
        if (const auto gid = platform::groupIdOf(name))
            return makeSid(unixAuthority, {unixGroupRid, *gid});
    } catch (...) {
    }
    return nullptr;
}

// A denied bit stays cleared whatever allows it, as the deny entries are checked first.
uint32_t permissionBits(const SecurityDescriptor &descriptor, bool folder, uint32_t owner, uint32_t group,
                        const platform::SharedAccess &access) {
    if (!descriptor.daclPresent || !descriptor.dacl)
        return folder ? 0777 : 0666;
    uint32_t allowed = 0;
    uint32_t denied = 0;
    for (const Ace &ace : descriptor.dacl->entries) {
        const int classes = classesOf(ace.sid, owner, group, access);
        const bool allow = ace.type != ACCESS_DENIED_ACE_TYPE;
        const uint32_t bits = classBits(ace.mask, folder, allow);
        uint32_t spread = 0;
        for (int shift : {6, 3, 0}) {
            if (classes & (1 << (shift / 3)))
                spread |= bits << shift;
        }
        (allow ? allowed : denied) |= spread;
    }
    const bool groupFolder =
        folder && allowsEveryone(descriptor) && access.group() == platform::SharedAccess::Group::found;
    return (allowed & ~denied) | (groupFolder ? 02000u : 0u);
}

bool allowsEveryone(const SecurityDescriptor &descriptor) {
    if (!descriptor.daclPresent || !descriptor.dacl)
        return false;
    for (const Ace &ace : descriptor.dacl->entries) {
        if (ace.type != ACCESS_DENIED_ACE_TYPE && isEveryone(ace.sid) && ace.mask != 0)
            return true;
    }
    return false;
}
