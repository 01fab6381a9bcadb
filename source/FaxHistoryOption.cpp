/*
 * Reads and writes the history options as JSON text in one named value of the printer's data.
 * Reading falls back to a default for each field that is missing or unusable, while writing takes
 * the option tool's document, picks out the two options and stores them under the printer that the
 * document names. The number to keep is text in both directions, because the reader accepts no
 * JSON number.
 */
#include "source/FaxHistoryOption.h"

#include "common/FaxHistoryConstants.h"
#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "platform/PrinterStore.h"

#include <json/json.h>

namespace {

constexpr const char *optionValueName = "FaxHistoryOption";

// Printer names travel as UTF-16 to the spooler: text that is not valid UTF-8 names no printer.
std::string checkedPrinterName(const std::string &printerName) {
    return toUtf8(fromUtf8(printerName));
}

// The root must be an object, since JsonCpp throws when a member is looked up by name in an array
// or a plain value.
bool parseObject(const std::string &text, Json::Value &root) {
    Json::Reader reader(Json::Features::all());
    return reader.parse(text, root, false) && root.isObject();
}

// "25" gives 25 and "-1" gives -1, which pruning takes as no limit. "25x" also gives 25, because
// stoi stops at the first character that is no digit. "abc" and a number beyond the int range
// throw, and both exceptions are logic errors, so the fallback is returned.
int32_t saveNumber(const Json::Value &value, int32_t fallback) {
    if (!value.isString())
        return fallback;
    try {
        return std::stoi(value.asString(), nullptr, 10);
    } catch (const std::logic_error &) {
        return fallback;
    }
}

} // namespace

SaveOption FaxHistoryOptionAccess::get(const std::string &printerName) {
    TRACE_FUNCTION("FaxHistoryOptionAccess::get");
    SaveOption option;
    try {
        const std::string bytes = getFaxHistoryOptionData(printerName);
        Json::Value root;
        if (bytes.empty() || !parseObject(bytes, root))
            return option;
        // A missing member reads as null and fails the string test. Text other than the two known
        // values leaves the default in place, and the number is still read.
        const Json::Value &contents = root[std::string(fhc::savecontents)];
        if (contents.isString() && (contents.asString() == fhc::savecontentsHistory ||
                                    contents.asString() == fhc::savecontentsHistoryAndImage))
            option.savecontents = contents.asString();
        option.savenum = saveNumber(root[std::string(fhc::savenum)], option.savenum);
        return option;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryOptionAccess::get");
        return SaveOption{};
    }
}

std::string FaxHistoryOptionAccess::getFaxHistoryOptionData(const std::string &printerName) {
    TRACE_FUNCTION("FaxHistoryOptionAccess::getFaxHistoryOptionData");
    platform::Printer printer;
    std::string bytes;
    if (!printer.open(checkedPrinterName(printerName)) || !printer.getData(optionValueName, bytes))
        return {};
    return bytes;
}

bool FaxHistoryOptionAccess::set(const std::string &document) {
    TRACE_FUNCTION("FaxHistoryOptionAccess::set");
    Json::Value options(Json::objectValue);
    // A member missing from the document is stored as an empty string, which get() later replaces
    // with the default. The printer name only selects where to write and is not stored.
    options[std::string(fhc::savenum)] = findValue(document, std::string(fhc::savenum));
    options[std::string(fhc::savecontents)] = findValue(document, std::string(fhc::savecontents));
    const std::string printer = findValue(document, std::string(fhc::printername));
    Json::StyledWriter writer;
    return setFaxHistoryOptionData(printer, writer.write(options));
}

// Parses the whole document again on each call; bad JSON, a missing member and a member that is no
// string all give "".
std::string FaxHistoryOptionAccess::findValue(const std::string &text, const std::string &name) {
    TRACE_FUNCTION("FaxHistoryOptionAccess::findValue");
    Json::Value root;
    if (!parseObject(text, root))
        return {};
    const Json::Value &member = root[name];
    return member.isString() ? member.asString() : std::string();
}

bool FaxHistoryOptionAccess::setFaxHistoryOptionData(const std::string &printerName, const std::string &text) {
    TRACE_FUNCTION("FaxHistoryOptionAccess::setFaxHistoryOptionData");
    // An empty or unknown printer is refused here; the store replaces the value atomically.
    platform::Printer printer;
    if (!printer.open(checkedPrinterName(printerName)))
        return false;
    return printer.setData(optionValueName, text);
}

std::string FaxHistoryOptionAccess::toJson(const std::string &printerName, const SaveOption &option) {
    TRACE_FUNCTION("FaxHistoryOptionAccess::toJson");
    try {
        Json::Value document(Json::objectValue);
        document[std::string(fhc::savenum)] = std::to_string(option.savenum);
        document[std::string(fhc::savecontents)] = option.savecontents;
        document[std::string(fhc::printername)] = printerName;
        return Json::StyledWriter().write(document);
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryOptionAccess::toJson");
        return {};
    }
}
