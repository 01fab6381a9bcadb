// Makes the history object of a printer, with its database opened, for the notifier and its tests.
#pragma once

#include "source/FaxHistory.h"

#include <memory>
#include <string>

class FaxHistoryFactory {
public:
    // The history of the printer, or none when its database cannot be had.
    static std::unique_ptr<FaxHistory> create(const std::string &printerName);
};
