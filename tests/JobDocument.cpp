/*
 * Builds a command as a JSON tree and writes it as one line of text.
 */
#include "tests/JobDocument.h"

#include <json/json.h>

namespace testsupport {

namespace {

Json::Value object(const FieldMap &fields) {
    Json::Value value(Json::objectValue);
    for (const auto &[key, text] : fields)
        value[key] = text;
    return value;
}

} // namespace

std::string commandDocument(const std::string &command, const std::string &printer, const FieldMap &jobinfo,
                            const std::vector<FieldMap> &destinations) {
    Json::Value root;
    root["version"] = "1.0";
    root["command"] = command;
    root["printername"] = printer;
    // The reference points into root, so destinations appended to job land in the document. The
    // first append turns the absent member into an array; with no destinations the key does not
    // appear.
    Json::Value &job = root["jobinfo"] = object(jobinfo);
    for (const FieldMap &destination : destinations)
        job["destinations"].append(object(destination));
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put out no line breaks.
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}

} // namespace testsupport
