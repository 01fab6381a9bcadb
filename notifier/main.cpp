// vr500zkn: records a sent fax job, watches its result on the device and shows it as a desktop notification.
#include "notifier/FaxStatusApp.h"
#include "platform/desktop/MessageLoop.h"

int main(int argc, char **argv) {
    platform::MessageLoop loop(argc, argv);
    FaxStatusApp app;
    if (!app.InitInstance())
        return app.ExitInstance();
    loop.run();
    return app.ExitInstance();
}
