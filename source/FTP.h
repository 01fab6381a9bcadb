// Download of one file from an FTP server into memory. All downloads of a process run one at a time.
#pragma once

#include <atomic>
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

    // What a caller gets that was stopped before its transfer began (CURLE_ABORTED_BY_CALLBACK).
    static constexpr int stoppedCode = 42;
    // What every caller gets when libcurl cannot be loaded whole: this process can make no transfer. No libcurl code.
    static constexpr int unavailableCode = -1;

    // Appends the file's bytes to bytes; returns the libcurl result code (0 on success). A caller whose stop flag is
    // set while it waits for its turn gets stoppedCode without a transfer.
    static int getFile(const std::string &url, const std::string &userName, const std::string &password,
                       std::vector<uint8_t> &bytes, const std::atomic<bool> *stop = nullptr);
    // Lets the caller waiting for its turn with this stop flag look at it again.
    static void wakeWaiting(const std::atomic<bool> *stop);
    // libcurl's write callback; userData is the caller's byte list.
    static std::size_t ftpWriteCallback(char *data, std::size_t size, std::size_t count, void *userData);

private:
    // One transfer, run while the caller holds the turn.
    static int transfer(const std::string &url, const std::string &userName, const std::string &password,
                        std::vector<uint8_t> &bytes);
};
