#include "source/FTP.h"

#include "common/TraceScope.h"
#include "platform/SharedLibrary.h"
#include "source/NotifierSettings.h"

#include <algorithm>
#include <curl/curl.h>
#include <limits>
#include <mutex>

namespace {

// libcurl's entry points, loaded on the first transfer: a program that never polls (the option tool, a forwarding
// notifier) never loads libcurl.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
};

template <typename Function> bool resolve(const platform::SharedLibrary &library, const char *name, Function &entry) {
    entry = reinterpret_cast<Function>(library.symbol(name));
    return entry != nullptr;
}

// Null when libcurl cannot be loaded whole.
const Curl *curl() {
    static const platform::SharedLibrary library("libcurl.so.4");
    static const Curl *const loaded = [] {
        static Curl entries;
        const bool whole = resolve(library, "curl_global_init", entries.globalInit) &&
                           resolve(library, "curl_global_cleanup", entries.globalCleanup) &&
                           resolve(library, "curl_easy_init", entries.easyInit) &&
                           resolve(library, "curl_easy_setopt", entries.easySetopt) &&
                           resolve(library, "curl_easy_perform", entries.easyPerform) &&
                           resolve(library, "curl_easy_cleanup", entries.easyCleanup);
        return whole ? &entries : nullptr;
    }();
    return loaded;
}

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
    const Curl *library = curl();
    if (!library)
        return CURLE_FAILED_INIT;
    library->globalInit(CURL_GLOBAL_ALL);
    CURL *curl = library->easyInit();
    if (!curl) {
        library->globalCleanup();
        return CURLE_FAILED_INIT;
    }
    const long timeout = NotifierSettings::get().ftpTimeoutSeconds;
    library->easySetopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, timeout);
    library->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    library->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    library->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    library->easySetopt(curl, CURLOPT_URL, url.c_str());
    library->easySetopt(curl, CURLOPT_USERNAME, userName.c_str());
    library->easySetopt(curl, CURLOPT_PASSWORD, password.c_str());
    library->easySetopt(curl, CURLOPT_WRITEFUNCTION, &FTP::ftpWriteCallback);
    library->easySetopt(curl, CURLOPT_WRITEDATA, &bytes);
    const CURLcode code = library->easyPerform(curl);
    library->easyCleanup(curl);
    library->globalCleanup();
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
