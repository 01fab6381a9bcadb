// String members of one JSON object, one database row (NULL read as empty) or one status change; byte-wise key order.
#pragma once

#include <map>
#include <string>

using FieldMap = std::map<std::string, std::string>;
