// The notifier's start-up and end.
#pragma once

#include "notifier/FaxStatus.h"

#include <memory>
#include <string>

class FaxStatusApp {
public:
    FaxStatusApp();
    virtual ~FaxStatusApp();

    // False ends the program at once, without a message loop.
    bool InitInstance();
    int ExitInstance();

private:
    std::u16string forwardedCommandLine() const;

    std::unique_ptr<FaxStatus> mainWindow;
};
