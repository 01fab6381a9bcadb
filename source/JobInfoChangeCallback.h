// Hears of an accepted change of a watched job: (track id, change with "status", "statusdetail" and, when known,
// "pagenumber" and "documentnumber"). Called on the job's polling thread.
#pragma once

#include "source/FieldMap.h"

#include <functional>
#include <string>

using JobInfoChangeCallback = std::function<void(const std::string &, const FieldMap &)>;
