// Stands in for a folder below the user's own profile: a folder of the effective user's own below the per-user
// folder (mode 0700, owned by the user, derived from the uid alone).
#pragma once

#include <string>

namespace platform {

// The folder's path ending in "/", made when missing; empty when it cannot be had or is not the user's own.
std::string ownFolder(const std::string &name);

} // namespace platform
