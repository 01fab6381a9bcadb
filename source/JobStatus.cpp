#include "source/JobStatus.h"

#include "common/FaxHistoryConstants.h"
#include "common/TraceScope.h"
#include "platform/InternetAddress.h"
#include "source/FTP.h"
#include "source/NotifierSettings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t recordLength = 30;
constexpr int initialRetryCount = 3;
// A transfer, a database update and the trace run in a tenth of this; glibc's default of 8 MiB is far more.
constexpr std::size_t pollingStackBytes = 256 * 1024;

std::atomic<uint64_t> sleptSliceCount{0};

struct StatusCode {
    uint8_t code;
    SendState state;
    std::string_view detail;
};

// Every code not listed here is a communication error.
constexpr StatusCode statusCodes[] = {
    {0x00, SendState::success, fhc::faxSendComplete},
    {0x01, SendState::error, fhc::faxCommunicationError},
    {0x02, SendState::error, fhc::faxSendCancel},
    {0x10, SendState::success, fhc::printComplete},
    {0x19, SendState::error, fhc::printCancel},
    {0x21, SendState::error, fhc::faxOthersError},
    {0x23, SendState::error, fhc::faxMemoryFullError},
    {0x25, SendState::error, fhc::faxJobFullError},
    {0x27, SendState::error, fhc::faxAddressError},
    {0x29, SendState::error, fhc::faxLineError},
    {0x40, SendState::success, fhc::documentboxComplete},
    {0x41, SendState::error, fhc::documentboxOthersError},
    {0x43, SendState::error, fhc::documentboxFullError},
    {0x45, SendState::error, fhc::documentboxError},
    {0x70, SendState::sending, {}},
    {0x73, SendState::error, fhc::networkCancel},
    {0x77, SendState::error, fhc::networkAuthenticationError},
    {0x80, SendState::sending, {}},
    {0x81, SendState::error, fhc::powerOff},
    {0x82, SendState::sending, {}},
    {0x84, SendState::sending, fhc::faxWaitUnreachable},
    {0x86, SendState::sending, {}},
    {0x90, SendState::sending, {}},
    {0x97, SendState::pending, fhc::printWaitRecovery},
    {0xA0, SendState::sending, {}},
    {0xC0, SendState::sending, {}},
};

bool isPort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.size() <= 5 && error == std::errc() && end == text.data() + text.size() &&
           value >= 1 && value <= 65535;
}

// What would change the URL's meaning inside its host: "%" and the brackets only as an IPv6 literal writes them.
bool changesTheURL(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || std::string_view("/?#@\\%[]").find(c) != std::string_view::npos;
}

struct IPv6Literal {
    std::string_view address;
    std::string_view zone; // empty: none
};

// An IPv6 literal with an optional zone. In the address's own form the zone follows "%"; in the URL's form (inside
// brackets) it follows "%25", or "%" when no more follows "25" (as libcurl reads it).
std::optional<IPv6Literal> ipv6Literal(std::string_view text, bool urlForm) {
    const std::size_t percent = text.find('%');
    IPv6Literal literal{text.substr(0, percent), {}};
    if (percent != std::string_view::npos) {
        literal.zone = text.substr(percent + 1);
        if (urlForm && literal.zone.size() > 2 && literal.zone.substr(0, 2) == "25")
            literal.zone.remove_prefix(2);
        if (literal.zone.empty() || std::any_of(literal.zone.begin(), literal.zone.end(), changesTheURL))
            return std::nullopt;
    }
    if (!platform::isIPv6Literal(std::string(literal.address)))
        return std::nullopt;
    return literal;
}

std::string bracketed(const IPv6Literal &literal) {
    std::string host = "[" + std::string(literal.address);
    if (!literal.zone.empty())
        host += "%25" + std::string(literal.zone);
    return host + "]";
}

// The URL's host and port for a device address, or none when the address would change what the URL means. Names
// pass as they stand (underscores, a final dot, international names): the resolver and libcurl judge them.
std::optional<std::string> urlAuthority(std::string_view address) {
    if (!address.empty() && address.front() == '[') {
        const std::size_t close = address.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto literal = ipv6Literal(address.substr(1, close - 1), true);
        const std::string_view rest = address.substr(close + 1);
        if (!literal || (!rest.empty() && (rest.front() != ':' || !isPort(rest.substr(1)))))
            return std::nullopt;
        return bracketed(*literal) + std::string(rest);
    }
    // Only an IPv6 literal holds a second ":", and it carries no port unless it is in brackets.
    if (std::count(address.begin(), address.end(), ':') > 1) {
        const auto literal = ipv6Literal(address, false);
        return literal ? std::optional<std::string>(bracketed(*literal)) : std::nullopt;
    }
    const std::size_t colon = address.find(':');
    const std::string_view host = address.substr(0, colon);
    if (host.empty() || std::any_of(host.begin(), host.end(), changesTheURL))
        return std::nullopt;
    if (colon != std::string_view::npos && !isPort(address.substr(colon + 1)))
        return std::nullopt;
    return std::string(address);
}

// Everything but the unreserved characters is escaped, so the track id stays one path segment of the URL.
std::string percentEncoded(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            std::string_view("-._~").find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

} // namespace

JobStatus::JobStatus(const std::string &trackid, const std::string &ipaddress, bool hasDestinations)
    : trackid(trackid), ipaddress(ipaddress), hasDestinations(hasDestinations), errorRetryCount(initialRetryCount) {
    TRACE_FUNCTION("JobStatus::JobStatus");
    TRACE_INFO_IN("JobStatus::JobStatus", ("trackid : " + trackid).c_str());
    initURL();
}

JobStatus::~JobStatus() {
    TRACE_FUNCTION("JobStatus::~JobStatus");
    interrupt();
    if (thread.joinable())
        thread.join();
}

bool JobStatus::recieveStatusChange(StatusChangeCallback callback) {
    TRACE_FUNCTION("JobStatus::recieveStatusChange");
    try {
        if (isFinalNow())
            return true;
        if (thread.joinable())
            return false;
        return thread.start([this, callback = std::move(callback)]() mutable { pollStatus(std::move(callback)); },
                            pollingStackBytes);
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("JobStatus::recieveStatusChange");
        return false;
    }
}

void JobStatus::interrupt() {
    TRACE_FUNCTION("JobStatus::interrupt");
    {
        // Set under the sleep lock, so a thread between its test and its wait cannot miss the wake-up.
        const std::lock_guard<std::mutex> lock(sleepMutex);
        interrupted.exchange(true);
    }
    wakeUp.notify_all();
    // It may be waiting for its turn to transfer instead.
    FTP::wakeWaiting(&interrupted);
}

bool JobStatus::isPolling() const {
    TRACE_FUNCTION("JobStatus::isPolling");
    return thread.joinable() && !finished.load();
}

bool JobStatus::isWatchableTrackId(const std::string &trackid) {
    TRACE_FUNCTION("JobStatus::isWatchableTrackId");
    if (trackid.empty() || trackid == "." || trackid == "..")
        return false;
    return std::none_of(trackid.begin(), trackid.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '/';
    });
}

bool JobStatus::isWatchableAddress(const std::string &address) {
    TRACE_FUNCTION("JobStatus::isWatchableAddress");
    return urlAuthority(address).has_value();
}

bool JobStatus::isIPv6Address(const std::string &address) {
    TRACE_FUNCTION("JobStatus::isIPv6Address");
    return ipv6Literal(address, false).has_value();
}

uint64_t JobStatus::slicesSlept() {
    return sleptSliceCount.load();
}

void JobStatus::initURL() {
    TRACE_FUNCTION("JobStatus::initURL");
    // A track id or address that could name anything but the job's record can never be polled: the job ends with
    // the communication error at its first reading instead of staying "sending" for ever.
    const bool trackidOk = isWatchableTrackId(trackid);
    const auto authority = urlAuthority(ipaddress);
    if (!trackidOk || !authority) {
        url.clear();
        errorRetryCount = 0;
        TRACE_ERROR_IN("JobStatus::initURL", trackidOk ? "The device address cannot be polled safely."
                                                       : "The track id cannot be polled safely.");
        return;
    }
    // An IPv6 literal goes into brackets, its zone written once in the URL's form.
    url = "ftp://" + *authority + "/printer/pcfax_rslt/" + percentEncoded(trackid);
}

void JobStatus::pollStatus(StatusChangeCallback callback) {
    TRACE_FUNCTION("JobStatus::pollStatus");
    try {
        while (!isFinalNow() && !interrupted.load()) {
            Fetch fetch = Fetch::reading;
            const StatusInfo reading = getFaxSendResult(fetch);
            // A job this process cannot poll is no failed job: it stays as stored, to be watched again later.
            if (fetch == Fetch::impossible) {
                TRACE_ERROR_IN(
                    "JobStatus::pollStatus",
                    ("Job " + trackid + " is not watched: no FTP transfer can be made; it stays as stored.").c_str());
                break;
            }
            if (fetch == Fetch::stopped)
                break;
            updateErrorRetryCount(reading);
            updateStatus(reading, callback);
            if (isFinalNow())
                break;
            sleepSlices(calcIntervalTime(reading));
        }
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("JobStatus::pollStatus");
    }
    finished.store(true);
}

StatusInfo JobStatus::getFaxSendResult(Fetch &fetch) const {
    TRACE_FUNCTION("JobStatus::getFaxSendResult");
    if (url.empty())
        return StatusInfo::communicationError();
    const NotifierSettings &settings = NotifierSettings::get();
    std::vector<uint8_t> bytes;
    const int code = FTP::getFile(url, settings.ftpUser, settings.ftpPassword, bytes, &interrupted);
    if (code == FTP::unavailableCode)
        fetch = Fetch::impossible;
    else if (code == FTP::stoppedCode && interrupted.load())
        fetch = Fetch::stopped;
    if (code != 0 || bytes.empty())
        return StatusInfo::communicationError();
    return convertStatus(bytes);
}

StatusInfo JobStatus::convertStatus(const std::vector<uint8_t> &bytes) const {
    TRACE_FUNCTION("JobStatus::convertStatus");
    if (bytes.size() < recordLength)
        return StatusInfo::communicationError();
    const int code = bytes[28];
    const int substatus = bytes[29];
    StatusInfo reading = StatusInfo::communicationError();
    const auto known = std::find_if(std::begin(statusCodes), std::end(statusCodes),
                                    [code](const StatusCode &entry) { return entry.code == code; });
    if (known != std::end(statusCodes)) {
        reading.status = known->state;
        reading.statusdetail = std::string(known->detail);
    }
    reading.pagenumber = bytes[14] * 256 + bytes[15];
    reading.documentnumber = bytes[20] * 256 + bytes[21];
    TRACE_INFO_FORMAT("JobStatus::convertStatus", " status: 0x%x, substatus: 0x%x\n", code, substatus);
    return reading;
}

void JobStatus::updateErrorRetryCount(const StatusInfo &reading) {
    TRACE_FUNCTION("JobStatus::updateErrorRetryCount");
    if (reading.status != SendState::error)
        return;
    if (reading.statusdetail != fhc::othersCommunicationError)
        errorRetryCount = 0;
    else if (errorRetryCount > 0)
        --errorRetryCount;
}

bool JobStatus::updateStatus(const StatusInfo &reading, const StatusChangeCallback &callback) {
    TRACE_FUNCTION("JobStatus::updateStatus");
    if (isFinalNow())
        return false;
    // Only this thread writes current, so it may be compared without the lock.
    if (reading == current)
        return false;
    if (reading.status == SendState::error && errorRetryCount != 0)
        return false;
    // A change the owner could not record stays a change: the next fetch offers it again.
    if (callback && !callback(trackid, reading))
        return false;
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    current = reading;
    return true;
}

unsigned JobStatus::calcIntervalTime(const StatusInfo &reading) const {
    TRACE_FUNCTION("JobStatus::calcIntervalTime");
    if (!hasDestinations)
        return 5;
    return reading.statusdetail == fhc::faxWaitUnreachable ? 600 : 60;
}

bool JobStatus::isFinalNow() const {
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    return isFinalState(current.status);
}

// Slice by slice, as the waits are counted; an interrupt ends the wait at once, not at the end of its slice.
void JobStatus::sleepSlices(unsigned count) {
    const auto slice = std::chrono::milliseconds(NotifierSettings::get().timeSliceMs);
    std::unique_lock<std::mutex> lock(sleepMutex);
    for (unsigned i = 0; i < count; ++i) {
        if (wakeUp.wait_for(lock, slice, [this] { return interrupted.load(); }))
            return;
        ++sleptSliceCount;
    }
}
