#include "platform/desktop/MessageLoop.h"

#include <QCoreApplication>

namespace platform {

struct MessageLoop::Impl {
    Impl(int &argc, char **argv) : application(argc, argv) {}
    QCoreApplication application;
};

MessageLoop::MessageLoop(int &argc, char **argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
MessageLoop::~MessageLoop() = default;
int MessageLoop::run() {
    return QCoreApplication::exec();
}
void MessageLoop::quit(int exitCode) {
    QCoreApplication::exit(exitCode);
}

} // namespace platform
