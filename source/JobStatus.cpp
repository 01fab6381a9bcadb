#include "source/JobStatus.h"

#include "common/FaxHistoryConstants.h"
#include "common/TraceScope.h"
#include "platform/InternetAddress.h"
#include "source/FTP.h"
#include "source/NotifierSettings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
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

bool isIPv4Address(std::string_view address) {
    return platform::isIPv4Literal(std::string(address));
}

bool isPort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.size() <= 5 && error == std::errc() && end == text.data() + text.size() &&
           value >= 1 && value <= 65535;
}

bool isLabel(std::string_view label) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    };
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::all_of(label.begin(), label.end(), allowed);
}

// Letters, digits and hyphens in dot-separated labels; an all-digit last label would be a broken IPv4 address.
bool isHostName(std::string_view name) {
    if (name.empty() || name.size() > 253)
        return false;
    std::string_view label;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        label = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!isLabel(label))
            return false;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return !std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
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

bool isHostWithOptionalPort(std::string_view address) {
    const std::size_t colon = address.find(':');
    const std::string_view host = address.substr(0, colon);
    if (colon != std::string_view::npos && !isPort(address.substr(colon + 1)))
        return false;
    return isIPv4Address(host) || isHostName(host);
}

bool isBracketedIPv6WithOptionalPort(std::string_view address) {
    const std::size_t close = address.find(']');
    if (address.empty() || address.front() != '[' || close == std::string_view::npos)
        return false;
    const std::string_view rest = address.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !isPort(rest.substr(1))))
        return false;
    return JobStatus::isIPv6Address(std::string(address.substr(1, close - 1)));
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
    return isIPv6Address(address) || isBracketedIPv6WithOptionalPort(address) || isHostWithOptionalPort(address);
}

bool JobStatus::isIPv6Address(const std::string &address) {
    TRACE_FUNCTION("JobStatus::isIPv6Address");
    return platform::isIPv6Literal(address);
}

uint64_t JobStatus::slicesSlept() {
    return sleptSliceCount.load();
}

void JobStatus::initURL() {
    TRACE_FUNCTION("JobStatus::initURL");
    // A track id or address that could name anything but the job's record can never be polled: the job ends with
    // the communication error at its first reading instead of staying "sending" for ever.
    const bool trackidOk = isWatchableTrackId(trackid);
    if (!trackidOk || !isWatchableAddress(ipaddress)) {
        url.clear();
        errorRetryCount = 0;
        TRACE_ERROR_IN("JobStatus::initURL", trackidOk ? "The device address cannot be polled safely."
                                                       : "The track id cannot be polled safely.");
        return;
    }
    const std::string host = isIPv6Address(ipaddress) ? "[" + ipaddress + "]" : ipaddress;
    url = "ftp://" + host + "/printer/pcfax_rslt/" + percentEncoded(trackid);
}

void JobStatus::pollStatus(StatusChangeCallback callback) {
    TRACE_FUNCTION("JobStatus::pollStatus");
    try {
        while (!isFinalNow() && !interrupted.load()) {
            bool fetched = true;
            const StatusInfo reading = getFaxSendResult(fetched);
            if (!fetched)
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

StatusInfo JobStatus::getFaxSendResult(bool &fetched) const {
    TRACE_FUNCTION("JobStatus::getFaxSendResult");
    if (url.empty())
        return StatusInfo::communicationError();
    const NotifierSettings &settings = NotifierSettings::get();
    std::vector<uint8_t> bytes;
    const int code = FTP::getFile(url, settings.ftpUser, settings.ftpPassword, bytes, &interrupted);
    fetched = !(code == FTP::stoppedCode && interrupted.load());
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
