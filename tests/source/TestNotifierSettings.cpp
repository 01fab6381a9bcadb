#include "source/NotifierSettings.h"

#include "tests/DeviceSimulator.h"
#include "tests/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SettingsCase {
    const char *name;
    const char *document; // nullptr: no file
    const char *user;
    const char *password;
    int sliceMs;
    int timeoutS;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const SettingsCase &c, std::ostream *out) {
    *out << c.name;
}

const SettingsCase settingsCases[] = {
    {"no file", nullptr, "", "", 1000, 60},
    {"full", R"({"ftp_user":"abcdefghi","ftp_password":"abcdefg","time_slice_ms":5,"ftp_timeout_s":3})", "abcdefghi",
     "abcdefg", 5, 3},
    {"partial", R"({"ftp_user":"abcdefghi"})", "abcdefghi", "", 1000, 60},
    {"comments", "// account\n{\"ftp_password\":\"pw\" /* kept */, \"time_slice_ms\":7}", "", "pw", 7, 60},
    {"not json", "ftp_user=abc", "", "", 1000, 60},
    {"not an object", R"(["abcdefghi"])", "", "", 1000, 60},
    {"wrong types", R"({"ftp_user":5,"ftp_password":null,"time_slice_ms":"9","ftp_timeout_s":1.5})", "", "", 1000, 60},
    {"not positive", R"({"time_slice_ms":0,"ftp_timeout_s":-4})", "", "", 1000, 60},
    {"empty file", "", "", "", 1000, 60},
};

class NotifierSettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(NotifierSettingsFile, MissingOrBadMembersTakeTheDefault) {
    ::unsetenv("VR500_TIME_SLICE_MS");
    testsupport::TempDir dir;
    const std::string path = dir.path() + "/notifier.json";
    if (GetParam().document)
        testsupport::writeWholeFile(path, GetParam().document);
    const NotifierSettings settings = NotifierSettings::read(path);
    EXPECT_EQ(settings.ftpUser, GetParam().user);
    EXPECT_EQ(settings.ftpPassword, GetParam().password);
    EXPECT_EQ(settings.timeSliceMs, GetParam().sliceMs);
    EXPECT_EQ(settings.ftpTimeoutSeconds, GetParam().timeoutS);
}

INSTANTIATE_TEST_SUITE_P(Documents, NotifierSettingsFile, ::testing::ValuesIn(settingsCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (c == ' ')
            c = '_';
    return name;
});

TEST(NotifierSettings, EnvironmentOverridesTheSliceOnlyWithAPositiveNumber) {
    testsupport::TempDir dir;
    const std::string path = dir.path() + "/notifier.json";
    testsupport::writeWholeFile(path, R"({"time_slice_ms":50})");
    const struct {
        const char *value;
        int expected;
    } cases[] = {{"3", 3}, {"0", 50}, {"-2", 50}, {"12ms", 50}, {"", 50}, {"99999999999", 50}};
    for (const auto &c : cases) {
        ::setenv("VR500_TIME_SLICE_MS", c.value, 1);
        EXPECT_EQ(NotifierSettings::read(path).timeSliceMs, c.expected) << c.value;
    }
    ::unsetenv("VR500_TIME_SLICE_MS");
}

TEST(NotifierSettings, ProcessSettingsAreReadOnceFromTheSettingsFile) {
    testsupport::ScopedRoot root;
    const std::string path = testsupport::writeNotifierSettings();
    const NotifierSettings &first = NotifierSettings::get();
    testsupport::writeWholeFile(path, R"({"ftp_user":"otheruser","ftp_timeout_s":8})");
    const NotifierSettings &second = NotifierSettings::get();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.ftpUser, testsupport::deviceUser);
    EXPECT_EQ(second.ftpPassword, testsupport::devicePassword);
    EXPECT_EQ(second.ftpTimeoutSeconds, testsupport::testFtpTimeoutSeconds);
}

} // namespace
