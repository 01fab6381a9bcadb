// Whole reads and writes on an open descriptor: the loops over short transfers and EINTR that ReadFile and WriteFile
// spare a Windows caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

bool writeAll(int fd, const void *data, size_t size);
// Reads exactly size bytes at offset; false on an error or an early end of file.
bool readAllAt(int fd, char *data, size_t size, uint64_t offset);
// Writes to `to` the rest of what `from` reads.
bool copyAll(int from, int to);

} // namespace platform
