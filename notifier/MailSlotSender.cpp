#include "notifier/MailSlotSender.h"

#include "platform/MailSlot.h"

std::unique_ptr<MailSlotSender> MailSlotSender::create(const std::u16string &name, const std::u16string &host) {
    // "*" would address a whole domain: never sent.
    if (name.empty() || host.empty() || host == u"*")
        return nullptr;
    try {
        return std::unique_ptr<MailSlotSender>(new MailSlotSender(host, name));
    } catch (...) {
        return nullptr;
    }
}

MailSlotSender::MailSlotSender(std::u16string host, std::u16string name)
    : host_(std::move(host)), name_(std::move(name)) {}

MailSlotSender::~MailSlotSender() = default;

bool MailSlotSender::write(const std::string &bytes) {
    return !bytes.empty() && platform::sendMailSlotMessage(name_, bytes);
}
