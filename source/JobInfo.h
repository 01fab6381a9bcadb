// One job: its fields and its destinations, from the command document or from the database.
#pragma once

#include "source/FieldMap.h"

#include <vector>

struct JobInfo {
    FieldMap jobinfo;
    std::vector<FieldMap> destinations;
};
