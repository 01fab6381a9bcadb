#include "notifier/FaxStatusServer.h"

#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "notifier/EscapeName.h"
#include "notifier/MailSlotSender.h"
#include "platform/Utf16LeText.h"

namespace {

constexpr std::u16string_view globalLockName = u"ec3327e0-19e1-438c-88ca-6c64accb8622";
constexpr std::u16string_view instanceMutexPrefix = u"8eb7befc-f345-4f35-80fd-b39a2cf4799f";
constexpr std::u16string_view mailSlotPrefix = u"ea27fd3c-8c97-4b31-8c54-8b8505e96131";

NamedMutex &globalLock() {
    static NamedMutex mutex{std::u16string(globalLockName)};
    return mutex;
}

// Built with the program's other statics, before start-up runs.
[[maybe_unused]] const NamedMutex &globalLockAtStart = globalLock();

} // namespace

std::unique_ptr<FaxStatusServer> FaxStatusServer::create(const std::string &user, const std::string &printer) {
    TRACE_FUNCTION("FaxStatusServer::create");
    try {
        std::unique_ptr<FaxStatusServer> server(new FaxStatusServer(fromUtf8(user), fromUtf8(printer)));
        if (!server->init())
            return nullptr;
        return server;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxStatusServer::create");
        return nullptr;
    }
}

FaxStatusServer::FaxStatusServer(std::u16string user, std::u16string printer)
    : user(std::move(user)), printer(std::move(printer)) {
    TRACE_FUNCTION("FaxStatusServer::FaxStatusServer");
}

FaxStatusServer::~FaxStatusServer() {
    TRACE_FUNCTION("FaxStatusServer::~FaxStatusServer");
    shutdown();
}

bool FaxStatusServer::init() {
    TRACE_FUNCTION("FaxStatusServer::init");
    try {
        // The user part is escaped like the printer, so no name can carry a separator.
        user = escapeName(user);
        printer = escapeName(printer);
        NamedMutexLock hold = lock();
        instanceMutex = std::make_unique<NamedMutex>(mutexName());
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxStatusServer::init");
    }
    return instanceMutex != nullptr;
}

NamedMutexLock FaxStatusServer::lock() {
    TRACE_FUNCTION("FaxStatusServer::lock");
    return globalLock().lock();
}

FaxStatusServer::Start FaxStatusServer::createOrSend(const std::u16string &commandLine) {
    TRACE_FUNCTION("FaxStatusServer::createOrSend");
    NamedMutexLock hold = lock();
    if (instanceMutex && instanceMutex->isCreated())
        return becomeFirst();
    if (forward(commandLine))
        return Start::forwarded;
    // Nobody took the message: the first instance is gone or broken. Try once more to be the first one.
    instanceMutex.reset();
    instanceMutex = std::make_unique<NamedMutex>(mutexName());
    if (instanceMutex->isCreated())
        return becomeFirst();
    TRACE_ERROR_IN("FaxStatusServer::createOrSend",
                   "The instance name is held or cannot be had, and no running notifier took the command line.");
    return Start::failed;
}

FaxStatusServer::Start FaxStatusServer::becomeFirst() {
    TRACE_FUNCTION("FaxStatusServer::becomeFirst");
    receiver = MailSlotReceiver::create(slotName(), u".", 0);
    if (receiver)
        return Start::first;
    TRACE_ERROR_IN("FaxStatusServer::becomeFirst", "The mailslot cannot be made: this start can be no first instance.");
    return Start::failed;
}

bool FaxStatusServer::forward(const std::u16string &commandLine) {
    TRACE_FUNCTION("FaxStatusServer::forward");
    auto sender = MailSlotSender::create(slotName(), u".");
    if (!sender)
        return false;
    return sender->write(platform::utf16LeBytes(commandLine));
}

bool FaxStatusServer::existMessage() {
    TRACE_FUNCTION("FaxStatusServer::existMessage");
    return receiver && receiver->getMessageCount() > 0;
}

bool FaxStatusServer::read(std::u16string &text) {
    TRACE_FUNCTION("FaxStatusServer::read");
    std::string bytes;
    if (!receiver || !receiver->read(bytes))
        return false;
    text = platform::utf16LeText(bytes);
    return true;
}

void FaxStatusServer::shutdown() {
    TRACE_FUNCTION("FaxStatusServer::shutdown");
    instanceMutex.reset();
    receiver.reset();
}

std::u16string FaxStatusServer::mutexName() const {
    return std::u16string(instanceMutexPrefix) + user + printer;
}
std::u16string FaxStatusServer::slotName() const {
    return std::u16string(mailSlotPrefix) + user + printer;
}
