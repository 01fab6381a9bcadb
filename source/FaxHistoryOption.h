// The history options of a printer, kept as a JSON document in its printer data.
#pragma once

#include "source/SaveOption.h"

#include <string>

class FaxHistoryOptionAccess {
public:
    // Read afresh on every call; whatever cannot be read gives the defaults of the fields it affects.
    static SaveOption get(const std::string &printerName);
    // Stores "savenum" and "savecontents" of an option-tool document for its "printername"; true when written.
    static bool set(const std::string &document);
    // The option tool's document for the printer: "printername", "savecontents" and "savenum" as decimal text.
    static std::string toJson(const std::string &printerName, const SaveOption &option);

private:
    static std::string getFaxHistoryOptionData(const std::string &printerName);
    static std::string findValue(const std::string &text, const std::string &name);
    static bool setFaxHistoryOptionData(const std::string &printerName, const std::string &text);
};
