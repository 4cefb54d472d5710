// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// vortan-cli where a job usually ends badly: stop signals, too little memory, a file system
// without hard links, a key read from the destination itself.
#include "CliHarness.h"
#include "filejob/Messages.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vortan::clitest {
namespace {

// The signals a process catches, from /proc/PID/status.
unsigned long long CaughtSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return 0;
}

char StateOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    return close == std::string::npos || close + 2 >= all.size() ? '?' : all[close + 2];
}

// Waits, within a hang guard, until `done` holds.
template <typename Done> bool Eventually(Done done)
{
    for (int i = 0; i < 20000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

constexpr unsigned long long Bit(int signal)
{
    return 1ULL << (signal - 1);
}

// The first stop lets the job clean up; a second one, of either kind, ends the program at once.
// Both arrive together here, while the tool waits for its source: it is stopped, they are queued,
// and it goes on. The first is handled, the second then kills.
TEST(CliSecondStop, EndsTheProgramAtOnceAndLeavesNothing)
{
    const TempDir dir;
    Child child({"scramble", "--kind", "simple-om", "-", dir.path("out")});
    ASSERT_TRUE(Eventually([&] {
        return (CaughtSignals(child.pid()) & (Bit(SIGINT) | Bit(SIGTERM))) == (Bit(SIGINT) | Bit(SIGTERM));
    })) << "the stop handlers were never installed";
    child.write(std::string(5000, 'x')); // the job has begun: its new file exists
    ASSERT_TRUE(child.waitUntilInputRead());
    ASSERT_EQ(::kill(child.pid(), SIGSTOP), 0);
    ASSERT_TRUE(Eventually([&] { return StateOf(child.pid()) == 'T'; }));
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    const Outcome outcome = child.finish({}, true);
    EXPECT_EQ(outcome.signal, SIGTERM) << "exit " << outcome.exitCode << ": " << outcome.err;
    EXPECT_TRUE(NamesIn(dir.path(".")).empty());
}

// "--key-file -" with standard input read from the destination: replacing the destination would
// destroy the key.
TEST(CliKeyOnStandardInput, IsNeverTheDestination)
{
    const TempDir dir;
    WriteFile(dir.path("source"), RandomBytes(3000, 3));
    WriteFile(dir.path("key"), "une clef\n");
    const Outcome outcome =
        RunCli({"scramble", "--kind", "keyed-cs", "--key-file", "-", "--force", dir.path("source"), dir.path("key")},
               {}, {{STDIN_FILENO, dir.path("key"), O_RDONLY}});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(Contains(outcome.err, messages::DestinationIsKeyFile)) << outcome.err;
    EXPECT_TRUE(SameBytes(ReadFile(dir.path("key")), "une clef\n"));
}

// Under a limit on memory, the tool either does its job or says it could not; it is never killed
// by its own runtime. (An address-sanitized build reserves far more than any limit here.)
TEST(CliMemoryLimit, FailsCleanlyOrSucceeds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs a build without the address sanitizer (test.sh runs one)";
#endif
    const TempDir dir;
    const std::string content = RandomBytes(3 * 1024 * 1024 + 7, 5);
    WriteFile(dir.path("source"), content);
    WriteFile(dir.path("key"), "une clef");
    int successes = 0;
    for (int kib = 2048; kib <= 16384; kib += 128) {
        SCOPED_TRACE("limit " + std::to_string(kib) + " KiB");
        // The limit is the child's alone: this test's own process is far larger.
        const std::string command = "ulimit -v " + std::to_string(kib) +
                                    " && exec '" VORTAN_CLI_PATH "' scramble --kind keyed-om --key-file '" +
                                    dir.path("key") + "' --force '" + dir.path("source") + "' '" + dir.path("out") +
                                    "' 2>'" + dir.path("err") + "'";
        const int status = std::system(command.c_str());
        const std::string err = ReadFile(dir.path("err"));
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << ": " << err;
        const int exitCode = WEXITSTATUS(status);
        if (exitCode == 127) {
            continue; // the system's loader could not map the libraries
        }
        if (exitCode == 0) {
            ++successes;
            EXPECT_EQ(::unlink(dir.path("out").c_str()), 0);
        } else {
            EXPECT_EQ(exitCode, 1);
            EXPECT_TRUE(Contains(err, "Mémoire insuffisante")) << err;
        }
        EXPECT_EQ(NamesIn(dir.path(".")), (std::vector<std::string>{"err", "key", "source"}));
    }
    EXPECT_GT(successes, 0) << "no limit was large enough";
}

// A FAT file system through FUSE: no hard links and no rename that refuses to replace. A new file
// still gets its name, and never takes the place of one that came meanwhile.
class CliOnFat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || std::system("command -v fusefat mkfs.vfat >/dev/null") != 0) {
            GTEST_SKIP() << "needs /dev/fuse, fusefat and mkfs.vfat";
        }
        m_mount = m_dir.path("mnt");
        ASSERT_EQ(::mkdir(m_mount.c_str(), 0755), 0);
        const std::string image = m_dir.path("fat.img");
        const std::string make = "dd if=/dev/zero of='" + image + "' bs=1M count=8 status=none && mkfs.vfat '" + image +
                                 "' >/dev/null && fusefat -o rw+ '" + image + "' '" + m_mount + "' 2>/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted) {
            const std::string unmount = "fusermount -u '" + m_mount + "' 2>/dev/null || umount -l '" + m_mount + "'";
            EXPECT_EQ(std::system(unmount.c_str()), 0);
        }
    }

    TempDir m_dir;
    std::string m_mount;
    bool m_mounted = false;
};

TEST_F(CliOnFat, NewFilesGetTheirNamesAndExistingOnesAreReplacedOnlyWhenAgreed)
{
    const std::string content = RandomBytes(300000, 6);
    WriteFile(m_dir.path("source"), content);
    const std::string out = m_mount + "/new.vtn";
    const Outcome made = RunCli({"scramble", "--kind", "simple-om", m_dir.path("source"), out});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    const Outcome back = RunCli({"unscramble", "--kind", "simple-om", out, "-"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_TRUE(SameBytes(back.out, content));

    const Outcome refused = RunCli({"scramble", "--kind", "simple-cs", m_dir.path("source"), out});
    EXPECT_EQ(refused.exitCode, 1);
    const Outcome replaced = RunCli({"scramble", "--kind", "simple-cs", "--force", m_dir.path("source"), out});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(ReadFile(out).size(), content.size() + 1);
    EXPECT_EQ(NamesIn(m_mount), std::vector<std::string>{"new.vtn"});
}

} // namespace
} // namespace vortan::clitest
