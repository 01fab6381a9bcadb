// One reading of a job's result on the device.
#pragma once

#include "common/FaxHistoryConstants.h"
#include "source/SendState.h"

#include <string>

struct StatusInfo {
    SendState status = SendState::sending;
    std::string statusdetail;
    int documentnumber = 0;
    int pagenumber = 0;

    bool operator==(const StatusInfo &) const = default;

    static StatusInfo initial() { return {}; }
    // A failed transfer, no data, a short record or an unknown status code.
    static StatusInfo communicationError() {
        return {SendState::error, std::string(fhc::othersCommunicationError), 0, 0};
    }
};
