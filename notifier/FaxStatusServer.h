// Makes one notifier serve a user and printer: the first start owns the instance mutex and the mailslot, every
// later start forwards its command line into that mailslot and ends.
#pragma once

#include "common/NamedMutex.h"
#include "common/NamedMutexLock.h"
#include "notifier/MailSlotReceiver.h"

#include <memory>
#include <string>

class FaxStatusServer {
public:
    static std::unique_ptr<FaxStatusServer> create(const std::string &user, const std::string &printer);
    ~FaxStatusServer();
    FaxStatusServer(const FaxStatusServer &) = delete;
    FaxStatusServer &operator=(const FaxStatusServer &) = delete;

    bool init();
    // The notifiers' global lock, shared by every server of the process.
    static NamedMutexLock lock();
    // What a start became: the first instance, which owns the mailslot; a forwarder, whose command line the first
    // instance has; or neither, when it can be no first instance and nobody took its command line (traced).
    enum class Start { first, forwarded, failed };
    Start createOrSend(const std::u16string &commandLine);
    bool existMessage();
    bool read(std::u16string &text);
    void shutdown();

private:
    FaxStatusServer(std::u16string user, std::u16string printer);
    std::u16string mutexName() const;
    std::u16string slotName() const;
    Start becomeFirst();
    bool forward(const std::u16string &commandLine);

    std::u16string user;
    std::u16string printer;
    std::unique_ptr<NamedMutex> instanceMutex;
    std::unique_ptr<MailSlotReceiver> receiver;
};
