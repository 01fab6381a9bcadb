// The reading end of the notifier's mailslot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class MailSlotServer;
}

class MailSlotReceiver {
public:
    static std::unique_ptr<MailSlotReceiver> create(const std::u16string &name, const std::u16string &host,
                                                    int securityMode);
    virtual ~MailSlotReceiver();

    uint32_t getMessageCount() const;
    bool read(std::string &bytes);

private:
    MailSlotReceiver(std::u16string host, std::u16string name, int securityMode);
    bool open();

    std::u16string host_;
    std::u16string name_;
    int securityMode_;
    std::unique_ptr<platform::MailSlotServer> slot_;
};
