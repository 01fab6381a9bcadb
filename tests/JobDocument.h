// Command documents as the driver side writes them, for the tests and benchmarks that start the real notifier.
#pragma once

#include "source/FieldMap.h"

#include <string>
#include <vector>

namespace testsupport {

// {"version": "1.0", "command", "printername", "jobinfo": the fields and, when there are any, "destinations"}, on
// one line.
std::string commandDocument(const std::string &command, const std::string &printer, const FieldMap &jobinfo,
                            const std::vector<FieldMap> &destinations = {});

} // namespace testsupport
