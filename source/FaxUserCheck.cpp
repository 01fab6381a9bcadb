#include "source/FaxUserCheck.h"

#include "common/TraceScope.h"

#include "platform/SharedAccess.h"
#include "platform/UserAccount.h"

std::string FaxUserCheck::text() const {
    switch (result) {
    case Result::member:
        return {};
    case Result::groupMissing:
        return "There is no fax users' group \"" + group + "\": the shared places are made open to every user.";
    case Result::notListed:
        return "The user is not in the fax users' group \"" + group + "\": the shared places are closed to it.";
    case Result::listedNotHeld:
        return "The user is listed in the fax users' group \"" + group +
               "\" but this process lacks it: the user must log out of every session and in again.";
    case Result::groupUnreadable:
        return "The group database cannot be read for the fax users' group \"" + group +
               "\": the shared places are not used.";
    }
    return {};
}

FaxUserCheck checkFaxUser() {
    FaxUserCheck check;
    try {
        const platform::SharedAccess access = platform::SharedAccess::machine();
        check.group = access.groupName();
        switch (access.group()) {
        case platform::SharedAccess::Group::missing:
            check.result = FaxUserCheck::Result::groupMissing;
            break;
        case platform::SharedAccess::Group::unreadable:
            check.result = FaxUserCheck::Result::groupUnreadable;
            break;
        case platform::SharedAccess::Group::found:
            if (platform::effectiveUserIsRoot() || platform::processHasGroup(access.groupId()))
                check.result = FaxUserCheck::Result::member;
            else if (platform::effectiveUserListedInGroup(access.groupId()))
                check.result = FaxUserCheck::Result::listedNotHeld;
            else
                check.result = FaxUserCheck::Result::notListed;
            break;
        }
    } catch (...) {
        check.result = FaxUserCheck::Result::groupUnreadable;
    }
    return check;
}

bool mayUseSharedPlaces(const char *caller) {
    const FaxUserCheck check = checkFaxUser();
    if (check.result != FaxUserCheck::Result::member)
        TRACE_ERROR_IN(caller, check.text().c_str());
    return check.allowed();
}
