// vr500zkn: records a sent fax job, watches its result on the device and shows it as a desktop notification.
#include "common/TraceScope.h"
#include "notifier/FaxStatusApp.h"
#include "platform/desktop/MessageLoop.h"

int main(int argc, char **argv) {
    platform::MessageLoop loop(argc, argv);
    FaxStatusApp app;
    if (!app.InitInstance())
        return app.ExitInstance();
    if (loop.run() < 0) {
        const std::string reason = "The message loop cannot start: " + platform::MessageLoop::startError();
        TRACE_ERROR_IN("main", reason.c_str());
    }
    return app.ExitInstance();
}
