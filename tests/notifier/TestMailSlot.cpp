/*
 * Exercises mailslots across real processes and then through the sender and receiver classes. The
 * process tests start a probe as receiver, wait for its ready line, send with further probe runs
 * and compare the numbered files it leaves in its output folder. A ScopedRoot comes first where
 * slots are used, since slot paths depend on it. Other tests cover a missing receiver, a stale
 * socket and a sender of another user.
 */
#include "notifier/MailSlotReceiver.h"
#include "notifier/MailSlotSender.h"
#include "platform/MachinePaths.h"
#include "platform/MailSlot.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Starts the probe to take count messages into outDir; prefix goes before the receive command. It
// returns once the log says ready, so a caller can send at once. The caller must reap the pid.
pid_t startReceiver(const std::string &name, int count, const std::string &outDir, const std::string &log,
                    const std::vector<std::string> &prefix = {}) {
    std::vector<std::string> argv = {binaryPath("mailslot_probe")};
    argv.insert(argv.end(), prefix.begin(), prefix.end());
    argv.insert(argv.end(), {"receive", name, std::to_string(count), outDir});
    const pid_t pid = spawnProcess(argv, log);
    EXPECT_TRUE(waitUntil([&] { return readWholeFile(log).find("ready") != std::string::npos; })) << readWholeFile(log);
    return pid;
}

// Passes the message through a file, so NUL bytes and sizes beyond a command line's limit survive.
// The result is the probe's exit code.
int sendFrom(const std::string &name, const std::string &bytes, const TempDir &dir, const std::string &file) {
    writeWholeFile(dir.path() + "/" + file, bytes);
    return runProcess({binaryPath("mailslot_probe"), "send", name, dir.path() + "/" + file}).exitCode;
}

TEST(MailSlot, MessagesFromOtherProcessesArriveWholeAndInOrder) {
    ScopedRoot root;
    TempDir out;
    const pid_t receiver = startReceiver("slot-order", 3, out.path(), out.path() + "/log");
    std::string large;
    // The low byte repeats after 256 steps, but i >> 9 shifts the pattern after 512 bytes, so a
    // lost or swapped block shows up in the comparison. The size ends at 262146 bytes.
    for (size_t i = 0; large.size() < 256 * 1024 + 2; ++i)
        large += static_cast<char>(i * 7 + (i >> 9));
    // The explicit length 14 keeps the text behind the NUL; a plain literal would stop at "first".
    const std::vector<std::string> messages = {std::string("first\0with nul", 14), large, "third"};
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(sendFrom("slot-order", messages[i], out, "in" + std::to_string(i)), 0);
    EXPECT_EQ(waitProcess(receiver), 0) << readWholeFile(out.path() + "/log");
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(readWholeFile(out.path() + "/" + std::to_string(i)), messages[i]) << i;
}

// A name that fits is kept readable; one that does not is hashed into the same folder and still carries messages.
TEST(MailSlot, LongNamesAreHashedShortOnesKept) {
    ScopedRoot root;
    const std::string folder = platform::userSessionFolder(::geteuid()) + "/";
    EXPECT_EQ(platform::mailSlotPath(u"slot aliceBench Fax"), folder + "slot%20aliceBench%20Fax.slot");
    const std::string longName = "slot-" + std::string(120, 'x');
    const std::string hashed = platform::mailSlotPath(std::u16string(longName.begin(), longName.end()));
    ASSERT_FALSE(hashed.empty());
    EXPECT_EQ(hashed.rfind(folder + "#", 0), 0u) << hashed;
    // One more letter must change the hashed path, or two long names would share a slot.
    EXPECT_NE(hashed, platform::mailSlotPath(std::u16string(longName.begin(), longName.end()) + u"y"));
    TempDir out;
    const pid_t receiver = startReceiver(longName, 1, out.path(), out.path() + "/log");
    EXPECT_EQ(sendFrom(longName, "through a hashed name", out, "in"), 0);
    EXPECT_EQ(waitProcess(receiver), 0) << readWholeFile(out.path() + "/log");
    EXPECT_EQ(readWholeFile(out.path() + "/0"), "through a hashed name");
}

TEST(MailSlot, SendingWithoutReceiverFails) {
    ScopedRoot root;
    TempDir dir;
    EXPECT_EQ(sendFrom("slot-nobody-listens", "lost", dir, "in"), 1);
}

TEST(MailSlot, SocketLeftByAKilledOwnerIsReplaced) {
    ScopedRoot root;
    TempDir out;
    const pid_t dead = startReceiver("slot-stale", 1, out.path(), out.path() + "/log1");
    ::kill(dead, SIGKILL);
    // Reaping the killed owner first makes sure it is gone before its socket is looked at.
    waitProcess(dead);
    struct stat st {};
    // Without this check the test could pass with no stale socket to replace.
    ASSERT_EQ(::lstat(platform::mailSlotPath(u"slot-stale").c_str(), &st), 0);
    const pid_t receiver = startReceiver("slot-stale", 1, out.path(), out.path() + "/log2");
    EXPECT_EQ(sendFrom("slot-stale", "after restart", out, "in"), 0);
    EXPECT_EQ(waitProcess(receiver), 0);
    EXPECT_EQ(readWholeFile(out.path() + "/0"), "after restart");
}

TEST(MailSlot, AnotherUsersMessageIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the receiver as another user";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ScopedRoot root;
    TempDir out;
    ::chmod(root.path().c_str(), 0755);
    ::chmod(out.path().c_str(), 0777);
    // The root is 0755, so nobody cannot create entries in it. Root prepares the folders and hands
    // the session folder over.
    platform::ensureSharedFolder(platform::kernelObjectFolder());
    ASSERT_TRUE(platform::ensureUserFolder(platform::userSessionFolder(nobody->pw_uid), nobody->pw_uid));
    const pid_t receiver =
        startReceiver("slot-private", 1, out.path(), out.path() + "/log", {"--as-uid", std::to_string(nobody->pw_uid)});
    // Root can reach the socket, but the receiver takes only its own user's messages.
    const std::string path =
        platform::userSessionFolder(nobody->pw_uid) + "/" +
        platform::mailSlotPath(u"slot-private").substr(platform::mailSlotPath(u"slot-private").find_last_of('/') + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The receiver may already have closed the connection; MSG_NOSIGNAL turns that into an error
    // result instead of SIGPIPE.
    [[maybe_unused]] auto sent = ::send(fd, "intruder", 8, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char ack = 0;
    // End of file and an error both count as refusal; one byte read would be an acknowledgement.
    EXPECT_LE(::read(fd, &ack, 1), 0);
    ::close(fd);
    ::kill(receiver, SIGTERM);
    waitProcess(receiver);
    struct stat st {};
    EXPECT_NE(::stat((out.path() + "/0").c_str(), &st), 0);
}

TEST(MailSlotClasses, RefuseMissingNamesAndWholeDomains) {
    EXPECT_EQ(MailSlotSender::create(u"", u"."), nullptr);
    EXPECT_EQ(MailSlotSender::create(u"name", u""), nullptr);
    EXPECT_EQ(MailSlotSender::create(u"name", u"*"), nullptr);
    EXPECT_EQ(MailSlotReceiver::create(u"", u".", 0), nullptr);
}

TEST(MailSlotClasses, ReceiverCountsAndReadsWhatTheSenderWrote) {
    ScopedRoot root;
    auto receiver = MailSlotReceiver::create(u"slot-classes", u".", 0);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->getMessageCount(), 0u);
    auto sender = MailSlotSender::create(u"slot-classes", u".");
    ASSERT_NE(sender, nullptr);
    // The empty message must not be queued either, or the count below would pass 2.
    EXPECT_FALSE(sender->write(""));
    EXPECT_TRUE(sender->write("one"));
    EXPECT_TRUE(sender->write("two"));
    EXPECT_TRUE(waitUntil([&] { return receiver->getMessageCount() == 2; }));
    std::string bytes;
    EXPECT_TRUE(receiver->read(bytes));
    EXPECT_EQ(bytes, "one");
    EXPECT_TRUE(receiver->read(bytes));
    EXPECT_EQ(bytes, "two");
    // With both messages taken, a further read reports false.
    EXPECT_FALSE(receiver->read(bytes));
}

} // namespace
