#include "source/CommandLine.h"

#include "common/FileAccess.h"
#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "platform/RegularFileBelow.h"
#include "platform/WindowsCommandLine.h"

#include <algorithm>
#include <json/json.h>
#include <optional>
#include <vector>

namespace {

constexpr std::u16string_view fileOption = u"-f";

// The arguments of the given command line, or of this process's own when it is empty; nothing when unsplittable.
std::optional<std::vector<std::u16string>> splitArguments(const std::u16string &commandLine) {
    std::optional<std::u16string> line = commandLine;
    if (commandLine.empty())
        line = platform::processCommandLine();
    std::vector<std::u16string> arguments;
    if (!line || !platform::splitCommandLine(*line, arguments))
        return std::nullopt;
    return arguments;
}

bool namesDocumentFile(const std::vector<std::u16string> &arguments) {
    return arguments.size() == 3 && arguments[1] == fileOption && existFile(arguments[2]);
}

// The document's own name must be a regular file: a link in its place is not followed, and is not deleted either.
bool isPlainFile(const std::u16string &path) {
    const std::string file = toUtf8(path);
    const auto slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return platform::isRegularFileBelow(".", file);
    return platform::isRegularFileBelow(file.substr(0, slash + 1), file.substr(slash + 1));
}

// The root object of a document; nothing when it does not parse or is not an object.
std::optional<Json::Value> parseObject(const std::string &json) {
    Json::Value root;
    Json::Reader reader;
    try {
        if (!reader.parse(json, root) || !root.isObject())
            return std::nullopt;
    } catch (const Json::Exception &) {
        // The reader throws instead of failing on nesting deeper than its limit.
        return std::nullopt;
    }
    return root;
}

FieldMap stringMembers(const Json::Value &object) {
    FieldMap fields;
    for (const std::string &name : object.getMemberNames()) {
        const Json::Value &value = object[name];
        if (value.isString())
            fields[name] = value.asString();
    }
    return fields;
}

bool isMaskedKey(const std::string &name) {
    return std::find(CommandLine::maskedKeys.begin(), CommandLine::maskedKeys.end(), name) !=
           CommandLine::maskedKeys.end();
}

bool isNonEmptyContainer(const Json::Value &value) {
    return (value.isObject() || value.isArray()) && !value.empty();
}

} // namespace

std::string CommandLine::getJson(const std::u16string &commandLine) {
    TRACE_FUNCTION("CommandLine::getJson");
    const std::optional<std::vector<std::u16string>> arguments = splitArguments(commandLine);
    if (!arguments)
        return {};
    return argToJson(static_cast<int>(arguments->size()), arguments->data());
}

std::string CommandLine::getCommand(const std::string &json) {
    TRACE_FUNCTION("CommandLine::getCommand");
    return find(std::string(fhc::command), json);
}

std::string CommandLine::getPrinter(const std::string &json) {
    TRACE_FUNCTION("CommandLine::getPrinter");
    return find(std::string(fhc::printername), json);
}

JobInfo CommandLine::getJobInfo(const std::string &json) {
    TRACE_FUNCTION("CommandLine::getJobInfo");
    JobInfo job;
    const std::optional<Json::Value> root = parseObject(json);
    if (!root)
        return job;
    // Only an object carries a job; any other "jobinfo" is outside the document's form.
    const Json::Value &jobinfo = (*root)[std::string(fhc::jobinfo)];
    if (!jobinfo.isObject() || jobinfo.empty())
        return job;
    job.jobinfo = stringMembers(jobinfo);
    const Json::Value &destinations = jobinfo[std::string(fhc::destinations)];
    if (!destinations.isArray())
        return job;
    for (const Json::Value &element : destinations) {
        if (element.isObject())
            job.destinations.push_back(stringMembers(element));
        else if (element.isNull())
            job.destinations.emplace_back();
    }
    return job;
}

bool CommandLine::deleteSettingFile(const std::u16string &commandLine) {
    TRACE_FUNCTION("CommandLine::deleteSettingFile");
    const std::optional<std::vector<std::u16string>> arguments = splitArguments(commandLine);
    if (!arguments)
        return false;
    if (namesDocumentFile(*arguments) && isPlainFile((*arguments)[2]))
        deleteFile((*arguments)[2]);
    return true;
}

std::string CommandLine::argToJson(int argc, const std::u16string *argv) {
    TRACE_FUNCTION("CommandLine::argToJson");
    if ((argc != 2 && argc != 3) || !argv)
        return {};
    std::string json;
    if (argc == 3) {
        const std::vector<std::u16string> arguments(argv, argv + argc);
        // One byte more than allowed tells an oversize file apart without reading all of it.
        if (namesDocumentFile(arguments) &&
            (!readFile(arguments[2], json, 0, maxDocumentFileBytes + 1) || json.size() > maxDocumentFileBytes))
            json.clear();
    } else {
        json = toUtf8(argv[1]);
    }
    const std::string record = "Arg Json : " + maskJson(json);
    TRACE_INFO_IN("CommandLine::argToJson", record.c_str());
    return json;
}

std::string CommandLine::find(const std::string &key, const std::string &json) {
    TRACE_FUNCTION("CommandLine::find");
    const std::optional<Json::Value> root = parseObject(json);
    if (!root)
        return {};
    const Json::Value &value = (*root)[key];
    return value.isString() ? value.asString() : std::string();
}

std::string CommandLine::maskJson(const std::string &json) {
    TRACE_FUNCTION("CommandLine::maskJson");
    std::string masked;
    try {
        std::optional<Json::Value> root = parseObject(json);
        if (!root)
            return masked;
        maskMembers(*root);
        masked = Json::StyledWriter().write(*root);
    } catch (...) {
        masked.clear();
    }
    return masked;
}

void CommandLine::maskMembers(Json::Value &value) {
    TRACE_FUNCTION("CommandLine::maskMembers");
    if (value.isObject()) {
        for (const std::string &name : value.getMemberNames()) {
            Json::Value &member = value[name];
            if (member.isString() && isMaskedKey(name))
                member = std::string(member.asString().size(), '*');
            else if (isNonEmptyContainer(member))
                maskMembers(member);
        }
    } else if (value.isArray()) {
        for (Json::Value &element : value)
            if (isNonEmptyContainer(element))
                maskMembers(element);
    }
}

std::u16string CommandLine::getEscapedArg(const std::string &text) {
    TRACE_FUNCTION("CommandLine::getEscapedArg");
    // Backslashes count only before a quote, the closing one included: there 2n+1 (before a quote of the text) or
    // 2n (before the closing quote) give back n; elsewhere they stay as they are.
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return fromUtf8(quoted);
}
