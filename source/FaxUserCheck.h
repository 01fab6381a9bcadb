// Whether this process may use the places the fax users share (the history, its locks): root, or a process that
// holds the fax users' group. The programs ask once at their start and trace the answer's text.
#pragma once

#include <string>

struct FaxUserCheck {
    enum class Result {
        member,         // root, or the process holds the group
        groupMissing,   // no such group: the places are made open to every user, as before the group
        notListed,      // the group database does not list the user in the group
        listedNotHeld,  // listed, but this process was started before (log out of every session first)
        groupUnreadable // the group database could not be read
    };
    Result result = Result::groupUnreadable;
    std::string group;

    bool allowed() const { return result == Result::member || result == Result::groupMissing; }
    // What the trace says of a result other than member; empty for member.
    std::string text() const;
};

FaxUserCheck checkFaxUser();
// The check at a program's start: false when the process may not use the shared places. Any answer but member is
// traced at the error level under the caller's name, with its reason.
bool mayUseSharedPlaces(const char *caller);
