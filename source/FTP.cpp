#include "source/FTP.h"

#include "common/TraceScope.h"
#include "source/NotifierSettings.h"

#include <algorithm>
#include <curl/curl.h>
#include <limits>
#include <mutex>

namespace {

// Serialises every transfer of the process, libcurl's global set-up and clean-up included.
std::recursive_mutex &transferMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

int FTP::getFile(const std::string &url, const std::string &userName, const std::string &password,
                 std::vector<uint8_t> &bytes) {
    TRACE_FUNCTION("FTP::getFile");
    const std::lock_guard<std::recursive_mutex> lock(transferMutex());
    curl_global_init(CURL_GLOBAL_ALL);
    CURL *curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;
    const long timeout = NotifierSettings::get().ftpTimeoutSeconds;
    curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, userName.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FTP::ftpWriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    TRACE_INFO_FORMAT("FTP::getFile", " CURLcode: %d", static_cast<int>(code));
    return code;
}

std::size_t FTP::ftpWriteCallback(char *data, std::size_t size, std::size_t count, void *userData) {
    TRACE_FUNCTION("FTP::ftpWriteCallback");
    auto *bytes = static_cast<std::vector<uint8_t> *>(userData);
    if (!data || !bytes)
        return std::numeric_limits<std::size_t>::max();
    if (count == 0)
        return 0;
    // Returning less than was offered makes libcurl end the transfer with a write error.
    const std::size_t room = maxDownloadBytes - std::min(bytes->size(), maxDownloadBytes);
    if (size != 0 && count > room / size)
        return 0;
    try {
        bytes->insert(bytes->end(), data, data + size * count);
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FTP::ftpWriteCallback");
        return 0;
    }
    return count;
}
