// Download of one file from an FTP server into memory. All downloads of a process run one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FTP {
public:
    // A result record is 30 bytes; a device that sends more than this is cut off (write error).
    static constexpr std::size_t maxDownloadBytes = 64 * 1024;

    // The bound of one whole transfer for a time-out setting: connect and every response wait fit in it twice.
    static constexpr long wholeTransferSeconds(long timeoutSeconds) { return 2 * timeoutSeconds; }

    // Appends the file's bytes to bytes; returns the libcurl result code (0 on success).
    static int getFile(const std::string &url, const std::string &userName, const std::string &password,
                       std::vector<uint8_t> &bytes);
    // libcurl's write callback; userData is the caller's byte list.
    static std::size_t ftpWriteCallback(char *data, std::size_t size, std::size_t count, void *userData);
};
