/*
 * Forwards the loop's calls to the backend that Desktop holds: run and processEvents load it on
 * demand, while quit acts only on one that already exists, so quitting before the backend is
 * loaded has no effect.
 */
#include "platform/desktop/MessageLoop.h"

#include "platform/desktop/Desktop.h"

namespace platform {

MessageLoop::MessageLoop(int &argc, char **argv) {
    Desktop::setArguments(argc, argv);
}

MessageLoop::~MessageLoop() {
    Desktop::stop();
}

int MessageLoop::run() {
    DesktopBackend *backend = Desktop::start();
    return backend ? backend->run() : -1;
}

std::string MessageLoop::startError() {
    return Desktop::startError();
}

void MessageLoop::quit(int exitCode) {
    if (DesktopBackend *backend = Desktop::backend())
        backend->quit(exitCode);
}

void MessageLoop::processEvents() {
    if (DesktopBackend *backend = Desktop::start())
        backend->processEvents();
}

} // namespace platform
