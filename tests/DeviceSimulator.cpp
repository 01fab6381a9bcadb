/*
 * Runs a scripted FTP device as a Python child process, so that tests can poll job records over a
 * real connection. Steps are small JSON objects; script() files them under a track id and rewrites
 * the script file in the simulator's folder. The child reports its port on its output and its
 * transfers in a log, which transfers() parses anew at each call. The settings file has to be
 * written before the simulator is constructed, as its path goes onto the child's command line.
 */
#include "tests/DeviceSimulator.h"

#include "platform/MachinePaths.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <json/json.h>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

std::string compactJson(const Json::Value &value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole document on one line.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

bool parseJson(const std::string &text, Json::Value &value) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
}

std::string toHex(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes are taken as unsigned: 0xA0 gives the indexes 10 and 0, hence "a0", where a signed
    // char would give a negative index.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

DeviceStep step(const char *name, const Json::Value &value) {
    DeviceStep result;
    result.json[name] = value;
    return result;
}

} // namespace

// Call this before the code under test first uses NotifierSettings::get(), which keeps what it
// read for the rest of the process.
std::string writeNotifierSettings() {
    const std::string path = platform::notifierSettingsFile();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Json::Value settings;
    settings["ftp_user"] = deviceUser;
    settings["ftp_password"] = devicePassword;
    settings["time_slice_ms"] = testSliceMs;
    settings["ftp_timeout_s"] = testFtpTimeoutSeconds;
    writeWholeFile(path, compactJson(settings));
    return path;
}

std::string deviceRecord(int status, int pages, int document, int substatus, std::size_t length) {
    std::string record(length, '\0');
    auto put = [&record](std::size_t offset, int value) {
        // Fields beyond the asked length are dropped, so a record too short for
        // JobStatus::convertStatus can be built with the same call.
        if (offset < record.size())
            record[offset] = static_cast<char>(value & 0xFF);
    };
    // Counts go high byte first, as convertStatus reads them: 300 pages become 1 and 44, and 1 *
    // 256 + 44 gives 300 again. Values above 65535 lose their upper bits.
    put(14, pages >> 8);
    put(15, pages);
    put(20, document >> 8);
    put(21, document);
    put(28, status);
    put(29, substatus);
    return record;
}

DeviceStep DeviceStep::record(int status, int pages, int document, int substatus) {
    return bytes(deviceRecord(status, pages, document, substatus));
}
DeviceStep DeviceStep::bytes(const std::string &data) {
    return step("hex", toHex(data));
}
DeviceStep DeviceStep::zeros(std::size_t count) {
    return step("size", static_cast<Json::UInt64>(count));
}
DeviceStep DeviceStep::missing() {
    return step("missing", true);
}
DeviceStep DeviceStep::stall() {
    return step("stall", true);
}
// Works on a copy, so a step can be shared between scripts and the modifiers can be chained, as in
// record(...).delayed(50).dripping(5).
DeviceStep DeviceStep::delayed(int ms) const {
    DeviceStep result = *this;
    result.json["delay_ms"] = ms;
    return result;
}
DeviceStep DeviceStep::dripping(int ms) const {
    DeviceStep result = *this;
    result.json["drip_ms"] = ms;
    return result;
}

DeviceSimulator::DeviceSimulator(const std::string &settingsFile, const std::string &host) : host_(host) {
    // The script file has to exist before the child that is given its path starts.
    writeScripts();
    const std::string output = dir_.path() + "/output";
    pid_ = spawnProcess({"/usr/bin/python3", sourcePath("tests/fixtures/device_simulator.py"), "--settings",
                         settingsFile, "--script", dir_.path() + "/script.json", "--log", dir_.path() + "/log",
                         "--host", host, "--root", dir_.path() + "/device"},
                        output);
    // The newline shows that the port number has been written in full; without waiting for it, a
    // part of the digits could be read as the port.
    const bool started = waitUntil([&] { return readWholeFile(output).find('\n') != std::string::npos; });
    std::istringstream(readWholeFile(output)) >> port_;
    // A constructor that throws gets no destructor call, so the child has to be ended and reaped
    // here.
    if (!started || port_ <= 0) {
        ::kill(pid_, SIGTERM);
        waitProcess(pid_);
        throw std::runtime_error("device simulator did not start: " + readWholeFile(output));
    }
}

DeviceSimulator::~DeviceSimulator() {
    ::kill(pid_, SIGTERM);
    waitProcess(pid_);
}

std::string DeviceSimulator::address() const {
    // A colon in the host means an IPv6 literal, which needs brackets to keep its own colons apart
    // from the port's: "::1" with port 2121 becomes "[::1]:2121".
    const std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    return host + ":" + std::to_string(port_);
}

// The track id goes in unescaped, while JobStatus percent-encodes it; both URLs agree for ids made
// of letters, digits and "-._~".
std::string DeviceSimulator::url(const std::string &trackid) const {
    return "ftp://" + address() + "/printer/pcfax_rslt/" + trackid;
}

void DeviceSimulator::script(const std::string &trackid, const std::vector<DeviceStep> &steps) {
    Json::Value list(Json::arrayValue);
    for (const auto &s : steps)
        list.append(s.json);
    // Replaces the earlier steps of this track id; the other ids keep theirs and are written out
    // again with it.
    scripts_[trackid] = list;
    writeScripts();
}

void DeviceSimulator::writeScripts() const {
    Json::Value all(Json::objectValue);
    for (const auto &[trackid, steps] : scripts_)
        all[trackid] = steps;
    // Replaced whole, so the simulator never reads half a script.
    const std::string path = dir_.path() + "/script.json";
    writeWholeFile(path + ".new", compactJson(all));
    std::filesystem::rename(path + ".new", path);
}

std::vector<DeviceTransfer> DeviceSimulator::transfers() const {
    std::vector<DeviceTransfer> result;
    std::istringstream lines(readWholeFile(dir_.path() + "/log"));
    std::string line;
    while (std::getline(lines, line)) {
        Json::Value entry;
        // The child may be in the middle of writing a line; such a fragment does not parse and is
        // left for a later call.
        if (!parseJson(line, entry) || !entry.isObject())
            continue;
        DeviceTransfer transfer;
        transfer.trackid = entry["trackid"].asString();
        transfer.step = entry["step"].asInt();
        transfer.result = entry["result"].asString();
        transfer.bytes = entry["bytes"].asUInt64();
        transfer.start = entry["start"].asInt64();
        transfer.end = entry["end"].asInt64();
        result.push_back(transfer);
    }
    return result;
}

std::vector<DeviceTransfer> DeviceSimulator::transfers(const std::string &trackid) const {
    std::vector<DeviceTransfer> result;
    for (const auto &t : transfers())
        if (t.trackid == trackid)
            result.push_back(t);
    return result;
}

bool DeviceSimulator::waitForTransfers(const std::string &trackid, std::size_t count, int limitMs) const {
    // Counts every logged transfer of the id since the simulator started, whatever its result, so
    // a second wait has to include the earlier ones in its count.
    return waitUntil([&] { return transfers(trackid).size() >= count; }, limitMs);
}

} // namespace testsupport
