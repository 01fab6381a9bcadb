#pragma once

#include "source/FieldMap.h"

#include <vector>

// One job: its fields and its destinations, from the command document or from the database.
struct JobInfo {
    FieldMap jobinfo;
    std::vector<FieldMap> destinations;
};
