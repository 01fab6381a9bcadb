// State of a sent job as the device reports it; success and error are final.
#pragma once

#include "common/FaxHistoryConstants.h"

#include <string_view>

enum class SendState : int { sending = 0, pending = 1, success = 2, error = 3 };

inline std::string_view sendStateWord(SendState state) {
    switch (state) {
    case SendState::pending:
        return fhc::statusPending;
    case SendState::success:
        return fhc::statusSuccess;
    case SendState::error:
        return fhc::statusError;
    case SendState::sending:
        break;
    }
    return fhc::statusSending;
}

inline bool isFinalState(SendState state) {
    return state == SendState::success || state == SendState::error;
}
