#include "notifier/FaxStatusApp.h"

#include "common/FaxHistoryConstants.h"
#include "common/TraceScope.h"
#include "platform/WindowsCommandLine.h"
#include "source/CommandLine.h"
#include "source/FaxUserCheck.h"

#include <filesystem>
#include <stdexcept>

FaxStatusApp::FaxStatusApp() = default;
FaxStatusApp::~FaxStatusApp() = default;

bool FaxStatusApp::InitInstance() {
    registerTraceProvider();
    TRACE_FUNCTION("FaxStatusApp::InitInstance");
    try {
        if (!mayUseSharedPlaces("FaxStatusApp::InitInstance"))
            return false;
        const std::string document = CommandLine::getJson(u"");
        if (document.empty())
            return false;
        const std::string printer = CommandLine::getPrinter(document);
        if (printer.empty())
            return false;
        JobInfo job = CommandLine::getJobInfo(document);
        const std::string user = job.jobinfo[std::string(fhc::windowslogonusername)];

        // One hold of the global lock covers the instance decision (the instance mutex that create makes) and the
        // mailslot, so a later start never forwards into a mailslot that does not exist yet. The lock is re-entrant
        // for this thread.
        std::unique_ptr<FaxStatusServer> server;
        {
            NamedMutexLock hold = FaxStatusServer::lock();
            server = FaxStatusServer::create(user, printer);
            const auto start = server ? server->createOrSend(forwardedCommandLine()) : FaxStatusServer::Start::failed;
            if (start == FaxStatusServer::Start::failed)
                TRACE_ERROR_IN("FaxStatusApp::InitInstance",
                               "This start is neither the first notifier of its user and printer nor handed on to it: "
                               "its command is not carried out; its document file is kept.");
            if (start != FaxStatusServer::Start::first)
                return false;
        }
        const std::string command = CommandLine::getCommand(document);
        try {
            mainWindow = std::make_unique<FaxStatus>(printer, std::move(server));
        } catch (const std::exception &) {
            if (command == fhc::addjob)
                TRACE_ERROR_IN("FaxStatusApp::InitInstance",
                               "No history: the job is not stored; its document file is kept.");
            return false;
        }

        if (command == fhc::addjob && !mainWindow->addJob(job)) {
            // The administrator still has the document of a job the history did not take.
            TRACE_ERROR_IN("FaxStatusApp::InitInstance", "The job is not stored; its document file is kept.");
            return true;
        }
        if (command == fhc::updatejob)
            mainWindow->updateJob(job.jobinfo[std::string(fhc::trackid)]);
        CommandLine::deleteSettingFile(u"");
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxStatusApp::InitInstance");
        return false;
    }
}

int FaxStatusApp::ExitInstance() {
    {
        TRACE_FUNCTION("FaxStatusApp::ExitInstance");
        mainWindow.reset();
    }
    unregisterTraceProvider();
    return 0;
}

// The process's command line, with a "-f" document made absolute: the first instance may run in another folder.
std::u16string FaxStatusApp::forwardedCommandLine() const {
    TRACE_FUNCTION("FaxStatusApp::forwardedCommandLine");
    const auto own = platform::processCommandLine();
    if (!own)
        return {};
    std::vector<std::u16string> arguments;
    if (!platform::splitCommandLine(*own, arguments))
        return *own;
    if (arguments.size() == 3 && arguments[1] == u"-f") {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(std::filesystem::path(arguments[2]), error);
        if (!error)
            arguments[2] = absolute.u16string();
        if (auto joined = platform::joinCommandLine(arguments))
            return *joined;
    }
    return *own;
}
