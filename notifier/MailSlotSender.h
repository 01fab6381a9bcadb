// The writing end of the notifier's mailslot: one message per write.
#pragma once

#include <memory>
#include <string>

class MailSlotSender {
public:
    static std::unique_ptr<MailSlotSender> create(const std::u16string &name, const std::u16string &host);
    virtual ~MailSlotSender();

    // True when the receiver took the whole message.
    bool write(const std::string &bytes);

private:
    MailSlotSender(std::u16string host, std::u16string name);

    std::u16string host_;
    std::u16string name_;
};
