#include "notifier/FaxStatus.h"

#include "catalog/MessageCatalog.h"
#include "common/FaxHistoryConstants.h"
#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "platform/desktop/MessageLoop.h"
#include "source/CommandLine.h"
#include "source/FaxHistoryFactory.h"
#include "source/NotifierSettings.h"

#include <stdexcept>

namespace {

constexpr size_t TITLE_UNITS = 47;

std::string member(const JobInfo &job, std::string_view name) {
    const auto found = job.jobinfo.find(std::string(name));
    return found == job.jobinfo.end() ? std::string() : found->second;
}

} // namespace

FaxStatus::FaxStatus(const std::string &printerName, std::unique_ptr<FaxStatusServer> server)
    : printerName(printerName) {
    TRACE_FUNCTION("FaxStatus::FaxStatus");
    OnCreate();
    tray = std::make_unique<TaskTray>(NotifierSettings::get().balloonTimeoutMs);
    history = FaxHistoryFactory::create(printerName);
    if (!history)
        throw std::runtime_error("The history of the printer cannot be created.");
    this->server = std::move(server);
}

FaxStatus::~FaxStatus() {
    TRACE_FUNCTION("FaxStatus::~FaxStatus");
    OnDestroy();
}

void FaxStatus::OnCreate() {
    TRACE_FUNCTION("FaxStatus::OnCreate");
    // One tick a second, or one time slice when the timing is scaled.
    setTimer(TIMER_ID, NotifierSettings::get().timeSliceMs);
    timerId = TIMER_ID;
}

bool FaxStatus::addJob(const JobInfo &job) {
    TRACE_FUNCTION("FaxStatus::addJob");
    return history->addJob(
        job, [this](const std::string &trackid, const FieldMap &change) { onJobStatusChange(trackid, change); });
}

void FaxStatus::updateJob(const std::string &trackid) {
    TRACE_FUNCTION("FaxStatus::updateJob");
    // A job watched again shows no balloons.
    history->updateJob(trackid, JobInfoChangeCallback());
}

std::u16string FaxStatus::balloonTitle(const std::string &printerName) {
    return cutUnits(fromUtf8(printerName), TITLE_UNITS);
}

NotifyRecord FaxStatus::makeRecord(const std::string &printerName, const std::string &status) {
    NotifyRecord record;
    record.title = balloonTitle(printerName);
    if (status == fhc::statusSuccess) {
        record.icon = 1;
        record.text = getMessage(getCurrentMessageTable(), fhc::statusSuccessW);
    } else {
        record.icon = status == fhc::statusPending ? 2 : 3;
        record.text = getMessage(getCurrentMessageTable(), fhc::statusErrorW);
    }
    return record;
}

void FaxStatus::onJobStatusChange(const std::string &trackid, const FieldMap &change) {
    TRACE_FUNCTION("FaxStatus::onJobStatusChange");
    (void)trackid;
    const auto status = change.find(std::string(fhc::status));
    if (status == change.end())
        return;
    // Counted before it is posted, so the exit rule never sees a gap between the job's end and its balloon.
    ++pendingRecords;
    postMessage(WM_MYMESSAGE, makeRecord(printerName, status->second));
}

void FaxStatus::onMessage(unsigned message, std::any &payload) {
    if (message == WM_MYMESSAGE)
        OnMyMessage(payload);
}

void FaxStatus::OnMyMessage(std::any &payload) {
    TRACE_FUNCTION("FaxStatus::OnMyMessage");
    if (const auto *record = std::any_cast<NotifyRecord>(&payload); record && tray)
        tray->addNotify(*record);
    --pendingRecords;
}

void FaxStatus::onTimer(unsigned id) {
    if (id == TIMER_ID)
        OnTimer();
}

void FaxStatus::OnTimer() {
    TRACE_FUNCTION("FaxStatus::OnTimer");
    if (!server)
        return;
    NamedMutexLock hold = server->lock();
    if (server->existMessage()) {
        hold.unlock();
        for (std::u16string text; server && server->read(text);)
            carryOut(text);
        return;
    }
    if (pendingRecords.load() > 0 || (tray && !tray->empty()) || (history && history->existActiveJob()))
        return;
    server->shutdown();
    killTimer(timerId);
    postClose();
}

// A forwarded start always goes to this instance's printer: its "printername" is not read.
void FaxStatus::carryOut(const std::u16string &commandLine) {
    TRACE_FUNCTION("FaxStatus::carryOut");
    const std::string document = CommandLine::getJson(commandLine);
    const std::string command = CommandLine::getCommand(document);
    const JobInfo job = CommandLine::getJobInfo(document);
    if (command == fhc::addjob && !addJob(job)) {
        // The administrator still has the document of a job the history did not take.
        TRACE_ERROR_IN("FaxStatus::carryOut", "The job is not stored; its document file is kept.");
        return;
    }
    if (command == fhc::updatejob)
        updateJob(member(job, fhc::trackid));
    CommandLine::deleteSettingFile(commandLine);
}

void FaxStatus::onClose() {
    TRACE_FUNCTION("FaxStatus::onClose");
    OnDestroy();
    platform::MessageLoop::quit(0);
}

void FaxStatus::OnDestroy() {
    TRACE_FUNCTION("FaxStatus::OnDestroy");
    tray.reset();
    // Joins every polling thread; they only ever post to this window, so this cannot deadlock.
    history.reset();
    server.reset();
}
