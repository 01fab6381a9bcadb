/*
 * Writes each case's text to an access.json in a fresh folder, reads it back through
 * AccessSettings::read and compares both members.
 */
#include "platform/AccessSettings.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AccessSettings, MissingOrBadMembersTakeTheDefault) {
    const std::vector<std::string> defaults{"sudo", "wheel"};
    // Each member falls back on its own, so a good users_group survives a missing admin_groups. A
    // list is filtered instead of refused: ["", "adm", 7] keeps "adm". An empty list is a valid
    // answer and does not bring the defaults back.
    const struct {
        const char *what;
        const char *text; // nullptr: no file
        std::string usersGroup;
        std::vector<std::string> adminGroups;
    } cases[] = {
        {"no file", nullptr, "vr500", defaults},
        {"both", R"({"users_group": "faxers", "admin_groups": ["staff", "adm"]})", "faxers", {"staff", "adm"}},
        {"comments", "// the fax users\n{\"users_group\": \"faxers\" /* here */}", "faxers", defaults},
        {"no administrators", R"({"admin_groups": []})", "vr500", {}},
        {"empty names left out", R"({"users_group": "", "admin_groups": ["", "adm", 7]})", "vr500", {"adm"}},
        {"wrong types", R"({"users_group": 5, "admin_groups": "sudo"})", "vr500", defaults},
        {"not an object", R"(["faxers"])", "vr500", defaults},
        {"not JSON", "users_group = faxers", "vr500", defaults},
    };
    for (const auto &c : cases) {
        testsupport::TempDir dir;
        const std::string path = dir.path() + "/access.json";
        // A null text writes nothing, so read() meets a path without a file.
        if (c.text)
            testsupport::writeWholeFile(path, c.text);
        const platform::AccessSettings settings = platform::AccessSettings::read(path);
        EXPECT_EQ(settings.usersGroup, c.usersGroup) << c.what;
        EXPECT_EQ(settings.adminGroups, c.adminGroups) << c.what;
    }
}

} // namespace
