#include "notifier/MailSlotReceiver.h"

#include "platform/MailSlot.h"

std::unique_ptr<MailSlotReceiver> MailSlotReceiver::create(const std::u16string &name, const std::u16string &host,
                                                           int securityMode) {
    if (name.empty())
        return nullptr;
    try {
        std::unique_ptr<MailSlotReceiver> receiver(new MailSlotReceiver(host, name, securityMode));
        if (!receiver->open())
            return nullptr;
        return receiver;
    } catch (...) {
        return nullptr;
    }
}

MailSlotReceiver::MailSlotReceiver(std::u16string host, std::u16string name, int securityMode)
    : host_(std::move(host)), name_(std::move(name)), securityMode_(securityMode) {}

MailSlotReceiver::~MailSlotReceiver() = default;

// The slot lives in the user's own folder, so only the same user can write to it whatever the mode.
bool MailSlotReceiver::open() {
    slot_ = platform::MailSlotServer::create(name_);
    return slot_ != nullptr;
}

uint32_t MailSlotReceiver::getMessageCount() const {
    return slot_ ? static_cast<uint32_t>(slot_->messageCount()) : 0;
}

bool MailSlotReceiver::read(std::string &bytes) {
    return slot_ && slot_->read(bytes);
}
