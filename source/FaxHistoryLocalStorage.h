// Finds a printer's driver folder and history folder below the shared application-data folder, from what the
// driver wrote into the printer's data.
#pragma once

#include "platform/PrinterStore.h"

#include <string>
#include <string_view>

class FaxHistoryLocalStorage {
public:
    explicit FaxHistoryLocalStorage(const std::u16string &printerName);
    ~FaxHistoryLocalStorage();
    FaxHistoryLocalStorage(const FaxHistoryLocalStorage &) = delete;
    FaxHistoryLocalStorage &operator=(const FaxHistoryLocalStorage &) = delete;

    // Each folder path ends with "/"; empty when the printer cannot be opened or a part of the path is missing.
    std::u16string getDriverDirPath();
    std::u16string getSaveFolderPath();
    bool isV4();
    std::u16string getPrinterName();

private:
    bool init();
    std::u16string getDriverName();
    std::u16string getPrintQueueV4DriverDirectory();
    bool getDriverDataEx(std::string_view key, std::string_view valueName, std::string &buffer);
    bool getPrinterInfo(std::u16string &serverName);

    std::u16string printerName_;
    platform::Printer printer_;
};
