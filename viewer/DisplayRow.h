#pragma once

#include <map>
#include <string>

// One row of the viewer's job list: column key to shown value, both UTF-16, plus "trackid"; an absent key reads as
// empty text.
using DisplayRow = std::map<std::u16string, std::u16string>;
