/*
 * Checks how access rules become a security descriptor and how that descriptor becomes POSIX mode
 * bits. The tests build rules with rule(), pass them to make(), which owns the result, and then
 * inspect the access list or hand the descriptor to permissionBits. Names and ids of accounts are
 * read from the user and group databases of the running machine, so the process needs a user entry
 * and a group entry of its own.
 */
#include "common/SecurityDescriptor.h"
#include "common/StringUtility.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// unique_ptr does not call its deleter for a null pointer, so a refused descriptor never reaches
// freeSecurityDescriptor through here.
struct Freer {
    void operator()(SecurityDescriptor *descriptor) const { freeSecurityDescriptor(descriptor); }
};
using Descriptor = std::unique_ptr<SecurityDescriptor, Freer>;

// A rule list that is refused comes back as an empty pointer, which the tests read as false.
Descriptor make(const AccessRules &rules) {
    return Descriptor(createSecurityDescriptor(rules));
}

AccessRule rule(TrusteeKind kind, bool allow, uint32_t mask, std::u16string account = {}) {
    return AccessRule{kind, allow, mask, std::move(account)};
}

// The entry belongs to the C library and may be overwritten by the next lookup, so the name is
// returned as a copy. A uid without an entry gives an empty string.
std::string userName(uid_t uid) {
    const passwd *entry = ::getpwuid(uid);
    return entry ? entry->pw_name : "";
}

// A group whose name is no user's name, so the lookup has to fall through to the groups.
std::string groupOnlyName(gid_t &gid) {
    ::setgrent();
    // Stays empty, and gid stays as the caller set it, when each group shares its name with a
    // user.
    std::string found;
    while (const group *entry = ::getgrent()) {
        if (!::getpwnam(entry->gr_name)) {
            found = entry->gr_name;
            gid = entry->gr_gid;
            break;
        }
    }
    ::endgrent();
    return found;
}

TEST(SecurityDescriptor, AnEmptyListGivesAPresentEmptyAccessList) {
    const Descriptor descriptor = make({});
    ASSERT_TRUE(descriptor);
    EXPECT_TRUE(descriptor->daclPresent);
    EXPECT_FALSE(descriptor->daclDefaulted);
    ASSERT_NE(descriptor->dacl, nullptr);
    EXPECT_TRUE(descriptor->dacl->entries.empty());
    // The 8 bytes are the list's own header, which counts even without entries.
    EXPECT_EQ(descriptor->dacl->size, 8);
    // A list that is present but empty grants nothing, so no mode bit is set even for the owner.
    EXPECT_EQ(permissionBits(*descriptor, true, ::geteuid(), ::getegid(), platform::SharedAccess::machine()), 0u);
}

TEST(SecurityDescriptor, EntriesCarryTheirSidsAndDenyEntriesComeFirst) {
    // The rules go in as allow, deny, allow, deny. Both denials are expected first, and within the
    // denials and within the allowances the given order is kept.
    const Descriptor descriptor = make({
        rule(TrusteeKind::everyone, true, GENERIC_ALL),
        rule(TrusteeKind::creatorOwner, false, GENERIC_WRITE),
        rule(TrusteeKind::administrators, true, GENERIC_READ),
        rule(TrusteeKind::localSystem, false, GENERIC_EXECUTE),
    });
    ASSERT_TRUE(descriptor);
    const auto &entries = descriptor->dacl->entries;
    ASSERT_EQ(entries.size(), 4u);
    // A Sid is written as its authority and then its sub-authorities, so {5, {32, 544}} stands for
    // S-1-5-32-544, the administrators group.
    struct Expected {
        uint8_t type;
        uint32_t mask;
        Sid sid;
    } expected[] = {
        {ACCESS_DENIED_ACE_TYPE, GENERIC_WRITE, {3, {0}}},
        {ACCESS_DENIED_ACE_TYPE, GENERIC_EXECUTE, {5, {18}}},
        {ACCESS_ALLOWED_ACE_TYPE, GENERIC_ALL, {1, {0}}},
        {ACCESS_ALLOWED_ACE_TYPE, GENERIC_READ, {5, {32, 544}}},
    };
    uint32_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, expected[i].type) << i;
        EXPECT_EQ(entries[i].mask, expected[i].mask) << i;
        EXPECT_EQ(entries[i].sid, expected[i].sid) << i;
        EXPECT_EQ(entries[i].flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        // Each entry is its Sid plus 8 bytes. A Sid with one sub-authority takes 12 bytes and one
        // with two takes 16, so the entries are 20, 20, 20 and 24 bytes, and the list is 84 + 8 =
        // 92.
        EXPECT_EQ(entries[i].size, expected[i].sid.length() + 8);
        total += entries[i].size;
    }
    EXPECT_EQ(descriptor->dacl->size, total + 8);
}

TEST(SecurityDescriptor, NoDescriptorForAnUnknownKindOrAccount) {
    EXPECT_FALSE(make({rule(static_cast<TrusteeKind>(5), true, GENERIC_ALL)}));
    EXPECT_FALSE(make({rule(static_cast<TrusteeKind>(-1), true, GENERIC_ALL)}));
    // One rule that cannot be resolved refuses the whole list, even after a good one; a shortened
    // list would grant something other than what was asked.
    EXPECT_FALSE(make({rule(TrusteeKind::everyone, true, GENERIC_ALL),
                       rule(TrusteeKind::account, true, GENERIC_ALL, u"no-such-account-vr500")}));
    EXPECT_FALSE(make({rule(TrusteeKind::account, true, GENERIC_ALL, u"")}));
    // Called directly because Descriptor skips its deleter for null; the call has to return
    // without harm.
    freeSecurityDescriptor(nullptr);
}

TEST(SecurityDescriptor, AccountsAreLocalUsersAndGroups) {
    const std::string self = userName(::geteuid());
    ASSERT_FALSE(self.empty());
    const auto user = getAccountSid(fromUtf8(self));
    ASSERT_TRUE(user);
    // Users get {1, uid} and groups {2, gid} under authority 22, so a user and a group with the
    // same number still have different Sids.
    EXPECT_EQ(*user, (Sid{22, {1, static_cast<uint32_t>(::geteuid())}}));
    gid_t gid = 0;
    const std::string groupName = groupOnlyName(gid);
    // On a machine where no group has a name of its own, the group half is skipped and the test
    // still passes.
    if (!groupName.empty()) {
        const auto group = getAccountSid(fromUtf8(groupName));
        ASSERT_TRUE(group);
        EXPECT_EQ(*group, (Sid{22, {2, static_cast<uint32_t>(gid)}}));
    }
    EXPECT_FALSE(getAccountSid(u"no-such-account-vr500"));
}

TEST(SecurityDescriptor, EntriesOver65535BytesGiveNoDescriptor) {
    // An everyone entry takes 20 bytes and the list's header 8: 3276 entries fit in 65535 bytes, 3277 do not.
    struct Case {
        size_t count;
        bool made;
    } cases[] = {{3276, true}, {3277, false}, {6553, false}, {10000, false}};
    // The large counts catch a size that wraps at 16 bits: 10000 entries need 200008 bytes, which
    // would wrap to 3400 and look valid.
    for (const auto &c : cases) {
        const AccessRules rules(c.count, rule(TrusteeKind::everyone, true, GENERIC_ALL));
        const Descriptor descriptor = make(rules);
        EXPECT_EQ(static_cast<bool>(descriptor), c.made) << c.count;
        if (descriptor) {
            EXPECT_EQ(descriptor->dacl->entries.size(), c.count);
        }
    }
}

TEST(SecurityDescriptor, PermissionBitsForFoldersAndFiles) {
    const uid_t self = ::geteuid();
    const gid_t group = ::getegid();
    const std::u16string selfName = fromUtf8(userName(self));
    const AccessRule everyoneAll = rule(TrusteeKind::everyone, true, GENERIC_ALL);
    // Everyone means the owner and the fax users' group, whose folders pass the group on; without that group, all.
    platform::AccessSettings withGroup;
    // The process's own group surely fits its gid, but it needs a name in the database, because
    // the settings take a name.
    const struct group *own = ::getgrgid(group);
    ASSERT_NE(own, nullptr);
    withGroup.usersGroup = own->gr_name;
    platform::AccessSettings withoutGroup;
    withoutGroup.usersGroup = "no-such-group-for-vr500";
    const platform::SharedAccess shared = platform::SharedAccess::of(withGroup);
    const platform::SharedAccess open = platform::SharedAccess::of(withoutGroup);
    // The expected modes below hold only if one setting finds its group and the other does not.
    ASSERT_EQ(shared.group(), platform::SharedAccess::Group::found);
    ASSERT_EQ(open.group(), platform::SharedAccess::Group::missing);
    struct Case {
        const char *what;
        AccessRules rules;
        // The leading 2 in modes such as 02770 is the set-group-ID bit, which makes new files in a
        // folder take the folder's group. It is expected on folders only, and only where the
        // users' group gets access.
        mode_t sharedFolder;
        mode_t sharedFile;
        mode_t openFolder;
        mode_t openFile;
    } cases[] = {
        {"everyone all", {everyoneAll}, 02770, 0660, 0777, 0666},
        {"everyone read", {rule(TrusteeKind::everyone, true, GENERIC_READ)}, 02550, 0440, 0555, 0444},
        {"everyone read+execute",
         {rule(TrusteeKind::everyone, true, GENERIC_READ | GENERIC_EXECUTE)},
         02550,
         0550,
         0555,
         0555},
        {"creator owner all", {rule(TrusteeKind::creatorOwner, true, GENERIC_ALL)}, 0700, 0600, 0700, 0600},
        {"deny everyone write",
         {everyoneAll, rule(TrusteeKind::everyone, false, GENERIC_WRITE)},
         02550,
         0440,
         0555,
         0444},
        {"deny owner write",
         {everyoneAll, rule(TrusteeKind::creatorOwner, false, GENERIC_WRITE)},
         02570,
         0460,
         0577,
         0466},
        {"administrators and system",
         {rule(TrusteeKind::administrators, true, GENERIC_ALL), rule(TrusteeKind::localSystem, true, GENERIC_ALL)},
         0,
         0,
         0,
         0},
        {"named self", {rule(TrusteeKind::account, true, GENERIC_ALL, selfName)}, 0700, 0600, 0700, 0600},
    };
    // Denials are taken away from what is allowed: everyone all without the owner's write gives
    // 02570 for a shared folder, where the owner keeps read and search and the group keeps all
    // three. Read alone already gives search on a folder (02550), but a file gets its execute bits
    // only from GENERIC_EXECUTE, not from GENERIC_ALL. Rules for administrators and the system add
    // no bits.
    for (const auto &c : cases) {
        const Descriptor descriptor = make(c.rules);
        ASSERT_TRUE(descriptor) << c.what;
        EXPECT_EQ(permissionBits(*descriptor, true, self, group, shared), c.sharedFolder) << c.what;
        EXPECT_EQ(permissionBits(*descriptor, false, self, group, shared), c.sharedFile) << c.what;
        EXPECT_EQ(permissionBits(*descriptor, true, self, group, open), c.openFolder) << c.what;
        EXPECT_EQ(permissionBits(*descriptor, false, self, group, open), c.openFile) << c.what;
    }
}

} // namespace
