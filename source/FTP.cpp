#include "source/FTP.h"

#include "common/TraceScope.h"
#include "platform/SharedLibrary.h"
#include "source/NotifierSettings.h"

#include <algorithm>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// libcurl's entry points, loaded on the first transfer: a program that never polls (the option tool, a forwarding
// notifier) never loads libcurl.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
};

template <typename Function> bool resolve(const platform::SharedLibrary &library, const char *name, Function &entry) {
    entry = reinterpret_cast<Function>(library.symbol(name));
    return entry != nullptr;
}

// Null when libcurl cannot be loaded whole; the library says why in the trace, once.
const Curl *curl() {
    static const platform::SharedLibrary library("libcurl.so.4");
    static const Curl *const loaded = [] {
        static Curl entries;
        const bool whole = resolve(library, "curl_global_init", entries.globalInit) &&
                           resolve(library, "curl_easy_init", entries.easyInit) &&
                           resolve(library, "curl_easy_setopt", entries.easySetopt) &&
                           resolve(library, "curl_easy_perform", entries.easyPerform) &&
                           resolve(library, "curl_easy_cleanup", entries.easyCleanup);
        return whole ? &entries : nullptr;
    }();
    return loaded;
}

// Serialises every transfer of the process, one turn at a time in the order asked for (re-entrant for the thread
// that holds it). Each waiter waits on a condition of its own, so a caller that is stopped while it waits leaves at
// once, without a transfer and without waking the others.
class TransferTurn {
public:
    bool take(const std::atomic<bool> *stop) {
        std::unique_lock<std::mutex> lock(mutex);
        const auto self = std::this_thread::get_id();
        if (depth > 0 && owner == self) {
            ++depth;
            return true;
        }
        if (stopped(stop))
            return false;
        if (depth > 0 || !queue.empty()) {
            Waiter waiter(stop);
            queue.push_back(&waiter);
            waiter.wakeUp.wait(lock, [&] { return waiter.granted || stopped(stop); });
            if (!waiter.granted) {
                queue.erase(std::find(queue.begin(), queue.end(), &waiter));
                return false;
            }
        }
        owner = self;
        depth = 1;
        return true;
    }
    void give() {
        const std::lock_guard<std::mutex> lock(mutex);
        if (--depth > 0)
            return;
        owner = {};
        if (queue.empty())
            return;
        // The turn passes straight to the longest waiter, so nobody can take it in between.
        Waiter *next = queue.front();
        queue.pop_front();
        next->granted = true;
        depth = 1;
        next->wakeUp.notify_one();
    }
    void wake(const std::atomic<bool> *stop) {
        const std::lock_guard<std::mutex> lock(mutex);
        for (Waiter *waiter : queue) {
            if (waiter->stop == stop)
                waiter->wakeUp.notify_one();
        }
    }

private:
    struct Waiter {
        explicit Waiter(const std::atomic<bool> *stop) : stop(stop) {}
        const std::atomic<bool> *stop;
        std::condition_variable wakeUp;
        bool granted = false;
    };

    static bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(); }

    std::mutex mutex;
    std::deque<Waiter *> queue;
    std::thread::id owner;
    int depth = 0;
};

TransferTurn &transferTurn() {
    static TransferTurn turn;
    return turn;
}

// libcurl's global set-up is not thread-safe and costs more than a transfer: once per process, never undone, since
// a clean-up while another thread starts a transfer would pull the state from under it.
void initializeOnce(const Curl &library) {
    static std::once_flag once;
    std::call_once(once, [&library] { library.globalInit(CURL_GLOBAL_ALL); });
}

static_assert(FTP::stoppedCode == CURLE_ABORTED_BY_CALLBACK);

} // namespace

int FTP::getFile(const std::string &url, const std::string &userName, const std::string &password,
                 std::vector<uint8_t> &bytes, const std::atomic<bool> *stop) {
    TRACE_FUNCTION("FTP::getFile");
    if (!transferTurn().take(stop))
        return stoppedCode;
    struct Held {
        ~Held() { transferTurn().give(); }
    } held;
    return transfer(url, userName, password, bytes);
}

void FTP::wakeWaiting(const std::atomic<bool> *stop) {
    TRACE_FUNCTION("FTP::wakeWaiting");
    transferTurn().wake(stop);
}

int FTP::transfer(const std::string &url, const std::string &userName, const std::string &password,
                  std::vector<uint8_t> &bytes) {
    const Curl *library = curl();
    if (!library)
        return unavailableCode;
    initializeOnce(*library);
    CURL *curl = library->easyInit();
    if (!curl) {
        TRACE_ERROR_IN("FTP::getFile", "libcurl made no transfer handle.");
        return CURLE_FAILED_INIT;
    }
    const long timeout = NotifierSettings::get().ftpTimeoutSeconds;
    // The transfers run on polling threads: no signal may be used for time-outs.
    library->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    library->easySetopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, timeout);
    library->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    library->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    library->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // A device that drips a byte now and then passes the speed limit for ever; the whole transfer is bounded so the
    // transfer turn never holds the other jobs of the process longer than this.
    library->easySetopt(curl, CURLOPT_TIMEOUT, FTP::wholeTransferSeconds(timeout));
    library->easySetopt(curl, CURLOPT_URL, url.c_str());
    library->easySetopt(curl, CURLOPT_USERNAME, userName.c_str());
    library->easySetopt(curl, CURLOPT_PASSWORD, password.c_str());
    library->easySetopt(curl, CURLOPT_WRITEFUNCTION, &FTP::ftpWriteCallback);
    library->easySetopt(curl, CURLOPT_WRITEDATA, &bytes);
    const CURLcode code = library->easyPerform(curl);
    library->easyCleanup(curl);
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
