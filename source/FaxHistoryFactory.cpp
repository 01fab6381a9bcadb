/*
 * Opens the printer's storage and builds the history on it; a storage that cannot be opened and an
 * exception both reach the caller as null.
 */
#include "source/FaxHistoryFactory.h"

#include "common/TraceScope.h"

std::unique_ptr<FaxHistory> FaxHistoryFactory::create(const std::string &printerName) {
    TRACE_FUNCTION("FaxHistoryFactory::create");
    try {
        std::shared_ptr<FaxHistoryStorage> storage = FaxHistoryStorage::create(printerName);
        if (!storage)
            return nullptr;
        return std::make_unique<FaxHistory>(printerName, std::move(storage));
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryFactory::create");
        return nullptr;
    }
}
