// The login validator against the stand-in login helper, installed as an administrator installs
// the real one: root-owned and set-uid, in directories only root can change. Installing it needs
// root; elsewhere the tests are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoginValidator.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;
using namespace std::chrono_literals;

namespace {

// The validator's debug marker and log are machine-wide: test runs of other builds, and the JUnit
// login tests, take turns through this lock (a POSIX record lock, as Java's FileChannel.lock).
class MachineLock {
public:
    MachineLock() : fd_(open("/tmp/xolutil-login-tests.lock", O_CREAT | O_WRONLY | O_CLOEXEC, 0644)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        while (fd_ >= 0 && fcntl(fd_, F_SETLKW, &whole) != 0 && errno == EINTR) {
        }
    }
    ~MachineLock() {
        if (fd_ >= 0) close(fd_);
    }
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

private:
    int fd_;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of the machine as it was, put back when the object goes: absent, a symbolic link, or a
// file's bytes, mode and owner. The validator appends to its log whenever the marker is there.
class MachineFile {
public:
    explicit MachineFile(std::filesystem::path p) : path_(std::move(p)) {
        struct stat st {};
        if (lstat(path_.c_str(), &st) != 0) return;
        exists_ = true;
        if (S_ISLNK(st.st_mode)) {
            link_ = std::filesystem::read_symlink(path_);
            return;
        }
        bytes_ = slurp(path_);
        mode_ = st.st_mode & 07777;
        uid_ = st.st_uid;
        gid_ = st.st_gid;
    }
    ~MachineFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        if (!exists_) return;
        if (!link_.empty()) {
            std::filesystem::create_symlink(link_, path_, ec);
            return;
        }
        std::ofstream(path_, std::ios::binary) << bytes_;
        if (chmod(path_.c_str(), mode_) != 0 || chown(path_.c_str(), uid_, gid_) != 0)
            ADD_FAILURE() << "cannot put back " << path_;
    }
    MachineFile(const MachineFile&) = delete;
    MachineFile& operator=(const MachineFile&) = delete;

private:
    std::filesystem::path path_;
    bool exists_ = false;
    std::filesystem::path link_;
    std::string bytes_;
    mode_t mode_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// DWIX_EXE=<fresh folder>/dwix, the stand-in helper as bin/dwixAuth under it, owned by root with
// mode 4755. The helper follows STANDIN_SCRIPT and leaves the lines it read and its pid beside
// the installation.
class LoginValidatorTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "installing a root-owned set-uid helper needs root";
        lock_ = std::make_unique<MachineLock>();
        marker_ = std::make_unique<MachineFile>("/tmp/dwixAuth.debug");
        log_ = std::make_unique<MachineFile>("/tmp/dwixAuthLS.log");
        std::string pattern = "/tmp/xolutil-login-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        std::filesystem::create_directories(root_ / "dwix" / "bin");
        helper_ = root_ / "dwix" / "bin" / "dwixAuth";
        std::filesystem::copy_file(XOLUTIL_STANDIN_HELPER, helper_);
        ASSERT_EQ(chown(helper_.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(helper_.c_str(), 04755), 0);
        setenv("DWIX_EXE", (root_ / "dwix").c_str(), 1);
        setenv("STANDIN_RECORD", (root_ / "record").c_str(), 1);
        setenv("STANDIN_PIDFILE", (root_ / "pid").c_str(), 1);
        script("say:ready|read|say:user verification:successful");
    }

    void TearDown() override {
        for (const char* v : {"DWIX_EXE", "STANDIN_SCRIPT", "STANDIN_RECORD", "STANDIN_PIDFILE"}) unsetenv(v);
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

    static void script(const char* steps) { setenv("STANDIN_SCRIPT", steps, 1); }

    std::string received() const { return slurp(root_ / "record"); }
    bool started() const { return std::filesystem::exists(root_ / "pid"); }
    pid_t helperPid() const { return static_cast<pid_t>(std::atoi(slurp(root_ / "pid").c_str())); }

    // Declared first, so that the files are put back before the lock is released.
    std::unique_ptr<MachineLock> lock_;
    std::unique_ptr<MachineFile> marker_;
    std::unique_ptr<MachineFile> log_;
    std::filesystem::path root_;
    std::filesystem::path helper_;
};

bool check(const std::string& login, const std::string& password, const LoginTimes& times = LoginTimes()) {
    return validateLogin(login.data(), login.size(), password.data(), password.size(), times);
}

TEST_F(LoginValidatorTest, StalledHelperIsEndedAtItsDeadline) {
    // The second helper ignores SIGTERM: only SIGKILL, after the grace time, ends it.
    struct Case {
        const char* what;
        const char* script;
        const char* received;
    };
    const Case cases[] = {
        {"stalls before saying ready", "stall", ""},
        {"stalls after the login line", "noterm|say:ready|read|stall", "Login=alice:Password=s3cret\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(root_ / "record");
        script(c.script);
        testing::internal::CaptureStdout();
        const bool valid = check("alice", "s3cret", LoginTimes{300ms, 200ms});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(valid) << c.what;
        EXPECT_TRUE(Contains(out, "login helper gave no answer within 300 ms\n")) << c.what;
        // Ended and collected: no such process is left, not even a zombie.
        ASSERT_TRUE(started()) << c.what;
        EXPECT_EQ(kill(helperPid(), 0), -1) << c.what;
        EXPECT_EQ(errno, ESRCH) << c.what;
        EXPECT_EQ(received(), c.received) << c.what;
    }
}

TEST_F(LoginValidatorTest, ValidationsFromSeveralThreadsTakeTurns) {
    // The helper's pid and its ending are process-wide: validations overlapping each other ended
    // one another's helpers.
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    std::atomic<int> confirmed{0};
    testing::internal::CaptureStdout();
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int k = 0; k < kEach; ++k)
                    if (check("alice", "s3cret")) ++confirmed;
            });
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(confirmed.load(), kThreads * kEach);
    std::string all;
    for (int k = 0; k < kThreads * kEach; ++k) all += "Login=alice:Password=s3cret\n";
    EXPECT_EQ(received(), all);
}

TEST_F(LoginValidatorTest, WhatWasCheckedIsWhatRuns) {
    // The helper is opened and checked; then another program, installed just as well, takes its
    // place. The file that was checked is the one that starts.
    const int fd = openTrustedHelper(helper_.string());
    ASSERT_GE(fd, 0);
    const std::filesystem::path impostor = root_ / "dwix" / "bin" / "impostor";
    std::filesystem::copy_file("/usr/bin/true", impostor);
    ASSERT_EQ(chmod(impostor.c_str(), 04755), 0);
    std::filesystem::rename(impostor, helper_);
    script("say:ready|read|say:user verification:successful");
    testing::internal::CaptureStdout();
    const bool valid = validateLoginWith(fd, helper_.string(), "alice", 5, "s3cret", 6, LoginTimes());
    testing::internal::GetCapturedStdout();
    close(fd);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(started());
    EXPECT_EQ(received(), "Login=alice:Password=s3cret\n");
}

TEST_F(LoginValidatorTest, TextThatIsNotUtf8IsNeverSent) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a lone high surrogate", "a\xED\xA0\x80"},
        {"a lone low surrogate", "\xED\xB0\x80z"},
        {"NUL written in two bytes", "a\xC0\x80"},
        {"a continuation byte alone", "a\x80"},
        {"a sequence cut short", "a\xE2\x82"},
        {"a five-byte sequence", "\xF8\x88\x80\x80\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        EXPECT_FALSE(check(c.text, "s3cret")) << c.what << " in the name";
        EXPECT_FALSE(check("alice", c.text)) << c.what << " in the password";
    }
    // U+1D11E, four bytes of UTF-8, is sent as it is.
    EXPECT_FALSE(started());
    EXPECT_TRUE(check("alice", "p\xF0\x9D\x84\x9E"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(received(), "Login=alice:Password=p\xF0\x9D\x84\x9E\n");
}

}  // namespace
