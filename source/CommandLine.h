// The command document: the JSON text a program receives on its command line, inline or in a file after "-f".
#pragma once

#include "common/FaxHistoryConstants.h"
#include "source/JobInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Json {
class Value;
}

class CommandLine {
public:
    // Members whose string values the trace shows only as "*", one per UTF-8 byte.
    static constexpr std::array<std::string_view, 8> maskedKeys{
        fhc::printername, fhc::jobname,   fhc::userid,    fhc::windowslogonusername,
        fhc::destination, fhc::toContact, fhc::toCompany, fhc::ipaddress};

    // A document file larger than this is refused unread.
    static constexpr uint32_t maxDocumentFileBytes = 16u * 1024u * 1024u;

    // An empty command line stands for this process's own.
    static std::string getJson(const std::u16string &commandLine);
    static std::string getCommand(const std::string &json);
    static std::string getPrinter(const std::string &json);
    static JobInfo getJobInfo(const std::string &json);
    // False only when the command line cannot be split.
    static bool deleteSettingFile(const std::u16string &commandLine);

    // The text as one command-line argument, always quoted, that the Windows splitting rules give back unchanged.
    static std::u16string getEscapedArg(const std::string &text);

    static std::string argToJson(int argc, const std::u16string *argv);
    static std::string find(const std::string &key, const std::string &json);
    static std::string maskJson(const std::string &json);
    static void maskMembers(Json::Value &value);
};
