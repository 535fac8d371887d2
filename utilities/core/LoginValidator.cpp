// The login validator: the helper's installation, its start from the file that was checked, the
// line protocol under one deadline, the helper's end, and the debug log.
#include "LoginValidator.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

extern char** environ;

namespace xolutil {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDebugMarker = "/tmp/dwixAuth.debug";
constexpr const char* kDebugLog = "/tmp/dwixAuthLS.log";
constexpr const char* kHelperName = "dwixAuth";
constexpr int kLineSize = 100;  // a line keeps at most 99 bytes
constexpr int kReadyReads = 4;
constexpr int kExecFailedStatus = 127;
constexpr int kHelperInstallStatus = 99;  // the helper's word for "I am not installed right"

// Process-wide state of the validator; `validator` lets one validation, preparation or close
// run at a time.
std::mutex validator;
pid_t _pid = -1;                         // the running helper; -1 when there is none
int _logfd = -1;                         // the debug log; -1 while logging is off
int _dbg = 0;                            // debug on (1) or off (0)
volatile sig_atomic_t _childExited = 0;  // a SIGCHLD was noted since the helper was last reaped

// ---------------------------------------------------------------------------------------------
// Debug marker and log
// ---------------------------------------------------------------------------------------------

// Anyone can plant a file in /tmp: the marker counts only as a regular file of the user's own
// (or root's), never through a symbolic link.
bool debugMarker() {
    struct stat st {};
    return lstat(kDebugMarker, &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0);
}

// Opens the log for appending only as a regular file of the user's own with a single link: never
// through a symbolic link, never a device, pipe or file someone else planted.
void openLog() {
    if (_logfd >= 0) return;
    const int fd = open(kDebugLog, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
        close(fd);
        return;
    }
    _logfd = fd;
}

void closeLog() {
    if (_logfd >= 0) close(_logfd);
    _logfd = -1;
}

void writeFully(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// One log line, in one write to the file opened for appending, so it is on disk at once.
// Callers never pass a password or a line that could hold one.
[[gnu::format(printf, 1, 2)]] void logLine(const char* format, ...) {
    if (_logfd < 0) return;
    char small[512];
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n >= 0) {
        std::size_t size = static_cast<std::size_t>(n);
        const char* text = small;
        char* big = nullptr;
        if (size >= sizeof small) {
            big = new (std::nothrow) char[size + 1];
            if (big != nullptr) {
                std::vsnprintf(big, size + 1, format, again);
                text = big;
            } else {
                size = sizeof small - 1;
            }
        }
        writeFully(_logfd, text, size);
        delete[] big;
    }
    va_end(again);
}

// Debug follows the marker at every validation.
void switchDebug() {
    if (debugMarker()) {
        if (_dbg == 0) std::printf("authorization debug is on\n");
        _dbg = 1;
        std::fflush(stdout);
        openLog();
    } else {
        closeLog();
        _dbg = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The protocol line
// ---------------------------------------------------------------------------------------------

// True when the n bytes are well-formed UTF-8: the helper is sent nothing else (a surrogate
// left unpaired by the conversion from Java is not).
bool wellFormedUtf8(const char* text, std::size_t n) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < n;) {
        const unsigned c = b[i];
        std::size_t len = 1;
        unsigned lo = 0x80, hi = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (n - i < len || b[i + 1] < lo || b[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if ((b[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// True when the text may stand in its field: well-formed UTF-8 with none of the `refused`
// bytes (NUL always among them).
bool fieldText(const char* text, std::size_t n, const char* refused) {
    if (std::memchr(text, '\0', n) != nullptr) return false;
    for (const char* r = refused; *r != '\0'; ++r)
        if (std::memchr(text, *r, n) != nullptr) return false;
    return wellFormedUtf8(text, n);
}

constexpr char kLoginField[] = "Login=";
constexpr char kPasswordField[] = ":Password=";
constexpr std::size_t kLoginFieldSize = sizeof kLoginField - 1;
constexpr std::size_t kPasswordFieldSize = sizeof kPasswordField - 1;

// "Login=<name>:Password=<password>\n". A line feed or NUL in either text, or a ':' or carriage
// return in the name, would add a field or a line to the protocol and is refused; a ':' in the
// password stays (it is the last field).
class ProtocolLine {
public:
    ProtocolLine(const char* login, std::size_t loginSize, const char* password, std::size_t passwordSize)
        : bytes_(kLoginFieldSize + loginSize + kPasswordFieldSize + passwordSize + 1),
          loginSize_(loginSize),
          passwordSize_(passwordSize) {
        refused_ = !fieldText(login, loginSize, "\n\r:") || !fieldText(password, passwordSize, "\n");
        if (refused_ || !bytes_.ok()) return;
        char* p = bytes_.get();
        std::memcpy(p, kLoginField, kLoginFieldSize);
        std::memcpy(p += kLoginFieldSize, login, loginSize);
        std::memcpy(p += loginSize, kPasswordField, kPasswordFieldSize);
        std::memcpy(p += kPasswordFieldSize, password, passwordSize);
        p[passwordSize] = '\n';
    }

    bool refused() const { return refused_; }
    bool ok() const { return !refused_ && bytes_.ok(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return bytes_.size(); }
    const char* login() const { return bytes_.get() + kLoginFieldSize; }
    int loginSize() const { return loginSize_ > INT_MAX ? INT_MAX : static_cast<int>(loginSize_); }

    // True when a line from the helper repeats the password, or a password field: it must not be
    // logged.
    bool heldIn(const char* line, std::size_t n) const {
        if (memmem(line, n, "Password=", 9) != nullptr) return true;
        const char* password = login() + loginSize_ + kPasswordFieldSize;
        return passwordSize_ > 0 && memmem(line, n, password, passwordSize_) != nullptr;
    }

private:
    WipedBytes bytes_;
    std::size_t loginSize_;
    std::size_t passwordSize_;
    bool refused_ = false;
};

// ---------------------------------------------------------------------------------------------
// The helper's installation
// ---------------------------------------------------------------------------------------------

void printStatFailure(const std::string& path, int error) {
    std::printf("Failed to stat %s Error %s(%d)\n", path.c_str(), std::strerror(error), error);
}

// The helper said it is not installed right (exit status 99): tell what is wrong.
void checkDwixAuthPermissions() {
    const char* dwixExe = std::getenv("DWIX_EXE");
    if (dwixExe == nullptr) {
        std::printf("failed to find DWIX_EXE in environment\n");
        std::fflush(stdout);
        return;
    }
    const std::string path = helperPath(dwixExe);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        printStatFailure(path, errno);
    else if (st.st_uid != 0)
        std::printf("ERROR: %s isn't owned by root\n", path.c_str());
    else if ((st.st_mode & S_ISUID) == 0)
        std::printf("ERROR: %s doesn't have the SUID bit set\n", path.c_str());
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// The helper process
// ---------------------------------------------------------------------------------------------

// Only notes the event: reaping and the installation check run on the caller's thread.
void sig_chld(int) {
    _childExited = 1;
}

// What a child that could not become the helper reports through its report pipe.
struct ChildReport {
    int stage;
    int error;
};
constexpr int kStageDupOut = 1;
constexpr int kStageDupIn = 2;
constexpr int kStageExec = 3;

[[noreturn]] void failInChild(int report, int stage) {
    const ChildReport r{stage, errno};
    if (write(report, &r, sizeof r) < 0) {
        // Nothing left to tell it to; the exit status says it.
    }
    _exit(kExecFailedStatus);
}

// The child between fork and exec: async-signal-safe calls only (no allocation, no stdio, no
// logging); everything it needs was prepared before the fork.
[[noreturn]] void runHelper(int toHelper, int fromHelper, int report, int helper, char* const argv[], long maxFd) {
    // Lift the descriptors above standard error first, so that moving the pipe ends onto 0 and 1
    // cannot overwrite one another.
    const int r = fcntl(report, F_DUPFD_CLOEXEC, 3);
    if (r < 0) _exit(kExecFailedStatus);
    const int in = fcntl(toHelper, F_DUPFD_CLOEXEC, 3);
    const int out = fcntl(fromHelper, F_DUPFD_CLOEXEC, 3);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) failInChild(r, kStageDupOut);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) failInChild(r, kStageDupIn);
    // Every other descriptor of the virtual machine closes at exec, the report pipe and the
    // helper's own with them; standard error stays.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (long fd = 3; fd < maxFd; ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The file that was checked, whatever its path names by now.
    fexecve(helper, argv, environ);
    failInChild(r, kStageExec);
}

// 1 when the helper was reaped (its status in `status`), 0 when it is still running after
// `patience`, -1 when there is no such child.
int waitHelper(pid_t pid, int& status, Clock::duration patience) {
    const Clock::time_point until = Clock::now() + patience;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return 1;
        if (r < 0 && errno != EINTR) return -1;
        if (r == 0) {
            if (Clock::now() >= until) return 0;
            const struct timespec pause {0, 5'000'000};
            nanosleep(&pause, nullptr);
        }
    }
}

// Collects the helper, which was asked to end: SIGKILL when it is still there after the grace
// time, never a zombie left behind. Only the helper's own pid is waited for; other children of
// the application are left to their owners. A helper that will not go even then stays in `_pid`
// and is collected by the next call.
void reapHelper(std::chrono::milliseconds grace) {
    const pid_t pid = _pid;
    if (pid <= 0) return;
    int status = 0;
    int r = waitHelper(pid, status, grace);
    if (r == 0) {
        kill(pid, SIGKILL);
        r = waitHelper(pid, status, grace);
    }
    if (r == 0) {
        logLine("helper pid %d did not end\n", static_cast<int>(pid));
        return;
    }
    _pid = -1;
    if (r < 0) {
        logLine("failed to find dead of child\n");
        return;
    }
    if (_childExited) logLine("death of child\n");
    _childExited = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kHelperInstallStatus) checkDwixAuthPermissions();
}

// Ends a helper still running (asking first) and collects it.
void endHelper(std::chrono::milliseconds grace) {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        reapHelper(grace);
    }
}

// One exchange with a running helper: our ends of its pipes, its deadline and the bytes read
// ahead of a line end.
struct Exchange {
    int in = -1;   // reads the helper's standard output
    int out = -1;  // writes the helper's standard input
    Clock::time_point deadline;
    bool timedOut = false;
    bool ended = false;  // the helper's output is at its end
    char ahead[256];
    std::size_t have = 0;
};

// Waits until `fd` is ready for `events` (or hung up); false with `timedOut` set when the
// exchange's deadline passes first.
bool awaitHelper(Exchange& ex, int fd, short events) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(ex.deadline - Clock::now()).count();
        if (left <= 0) {
            ex.timedOut = true;
            return false;
        }
        struct pollfd p {fd, events, 0};
        const int r = poll(&p, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
        if (r > 0 || (r < 0 && errno != EINTR)) return true;
    }
}

// Writes all `n` bytes to the helper: in one write unless its pipe is full. False when the
// helper is gone or the deadline passed. A helper that closed its end gives EPIPE here, never
// SIGPIPE in the virtual machine: the signal is held back on this thread and taken off again.
bool writeHelper(Exchange& ex, const char* data, std::size_t n) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    bool broken = false;
    while (n > 0) {
        const ssize_t w = write(ex.out, data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            if (!awaitHelper(ex, ex.out, POLLOUT)) break;
        } else {
            broken = w < 0 && errno == EPIPE;
            break;
        }
    }
    if (broken && !alreadyPending) {
        const struct timespec now {};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return n == 0;
}

// Reads one line from the helper into `buffer` (of `size` bytes, at least 1): everything up to
// the line feed, however the bytes arrive, of which the first size - 1 are kept; the line feed is
// dropped and the text ends with a zero. Returns the number of bytes kept, 0 for none (an empty
// line, the end of the helper's output, a read error or the deadline, which sets `timedOut`).
// Lines are logged only while they cannot hold the password (`mayLog`).
int readLine(char* buffer, int size, Exchange& ex, bool mayLog) {
    if (buffer == nullptr || size <= 0) return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    // A terminal (never the helper's pipe) is read without echo or signal characters.
    struct termios saved {};
    const bool terminal = isatty(ex.in) == 1;
    if (terminal) {
        if (tcgetattr(ex.in, &saved) != 0) return 0;
        struct termios quiet = saved;
        quiet.c_lflag &= ICANON;
        tcsetattr(ex.in, TCSAFLUSH, &quiet);
    }
    int kept = 0;
    bool lineEnd = false;
    while (!lineEnd) {
        std::size_t used = 0;
        while (used < ex.have && !lineEnd) {
            const char c = ex.ahead[used++];
            if (c == '\n')
                lineEnd = true;
            else if (kept < size - 1)
                buffer[kept++] = c;
        }
        ex.have -= used;
        std::memmove(ex.ahead, ex.ahead + used, ex.have);
        if (lineEnd || ex.ended) break;
        if (!awaitHelper(ex, ex.in, POLLIN)) break;
        const ssize_t r = read(ex.in, ex.ahead, sizeof ex.ahead);
        if (r > 0)
            ex.have = static_cast<std::size_t>(r);
        else if (r == 0 || (errno != EINTR && errno != EAGAIN))
            ex.ended = true;
    }
    if (terminal) tcsetattr(ex.in, TCSANOW, &saved);
    if (ex.timedOut) kept = 0;
    buffer[kept] = '\0';
    if (mayLog) logLine("read '%s'\n", buffer);
    return kept;
}

// Starts the helper opened as `helper` (named `path` in the log) on two fresh pipes, its
// exchange due within `time`. False (and nothing left running) when the start failed.
bool startProc(Exchange& ex, int helper, const std::string& path, std::chrono::milliseconds time,
               std::chrono::milliseconds grace) {
    int toHelper[2] = {-1, -1};
    int fromHelper[2] = {-1, -1};
    int report[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int* p : {toHelper, fromHelper, report})
            for (int k = 0; k < 2; ++k)
                if (p[k] >= 0) close(p[k]);
    };
    if (pipe2(toHelper, O_CLOEXEC) != 0 || pipe2(fromHelper, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        const int e = errno;
        logLine("Error in pipe %s(%d)\n", std::strerror(e), e);
        closeAll();
        return false;
    }
    char name[] = "dwixAuth";
    char* argv[] = {name, nullptr};
    const long openMax = sysconf(_SC_OPEN_MAX);
    const long maxFd = openMax > 0 ? openMax : 1024;
    logLine("launching [%s]\n", path.c_str());

    // No signal handler of the virtual machine may run in the child before it has reset them.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t pid = fork();
    if (pid == 0) runHelper(toHelper[0], fromHelper[1], report[1], helper, argv, maxFd);
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) {
        logLine("Error in fork  %s(%d)\n", std::strerror(forkError), forkError);
        closeAll();
        return false;
    }
    _pid = pid;
    close(toHelper[0]);
    close(fromHelper[1]);
    close(report[1]);
    toHelper[0] = fromHelper[1] = report[1] = -1;

    // The report pipe closes at exec: its end without a word means the helper runs.
    ChildReport failure{};
    std::size_t got = 0;
    while (got < sizeof failure) {
        const ssize_t r = read(report[0], reinterpret_cast<char*>(&failure) + got, sizeof failure - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (got == sizeof failure) {
        const char* text = std::strerror(failure.error);
        if (failure.stage == kStageDupOut)
            logLine("Error in dup2(c2p) %s(%d)\n", text, failure.error);
        else if (failure.stage == kStageDupIn)
            logLine("Error in dup2(p2c) %s(%d)\n", text, failure.error);
        else
            logLine("failed to exec [%s] %s(%d)", path.c_str(), text, failure.error);
        closeAll();
        reapHelper(grace);
        return false;
    }
    close(report[0]);
    fcntl(fromHelper[0], F_SETFL, fcntl(fromHelper[0], F_GETFL) | O_NONBLOCK);
    fcntl(toHelper[1], F_SETFL, fcntl(toHelper[1], F_GETFL) | O_NONBLOCK);
    ex.in = fromHelper[0];
    ex.out = toHelper[1];
    ex.deadline = Clock::now() + time;
    return true;
}

bool lineIs(const char* line, int n, const char* text) {
    const std::size_t size = static_cast<std::size_t>(n);
    return size == std::strlen(text) && std::memcmp(line, text, size) == 0;
}

void logResponse(const char* response, int n, const ProtocolLine& line) {
    if (line.heldIn(response, static_cast<std::size_t>(n)))
        logLine("got response (%d bytes, not logged: it repeats the password)\n", n);
    else
        logLine("got response '%s'\n", response);
}

// The protocol from "ready" to the response; true when the helper confirmed the login.
bool exchange(Exchange& ex, const ProtocolLine& line) {
    char buffer[kLineSize];
    for (int i = 1; i <= kReadyReads; ++i) {
        logLine("looking for ready prompt\n");
        if (i > 1) writeHelper(ex, "\n", 1);
        const int n = readLine(buffer, sizeof buffer, ex, true);
        if (ex.timedOut) return false;
        logLine("found prompt '%s'\n", buffer);
        if (lineIs(buffer, n, "ready")) break;
    }
    logLine("got ready prompt sending login/password\n");
    writeHelper(ex, line.data(), line.size());
    if (ex.timedOut) return false;
    logLine("looking for response\n");
    int n = readLine(buffer, sizeof buffer, ex, false);
    if (ex.timedOut) return false;
    logResponse(buffer, n, line);
    if (n >= 5 && std::memcmp(buffer, "ready", 5) == 0) {
        n = readLine(buffer, sizeof buffer, ex, false);
        if (ex.timedOut) return false;
        logResponse(buffer, n, line);
    }
    const std::size_t size = static_cast<std::size_t>(n);
    if (memmem(buffer, size, "user verification:", 18) != nullptr && !line.heldIn(buffer, size))
        logLine("result: %s\n", buffer);
    return lineIs(buffer, n, "user verification:successful");
}


// How long the deadline was, for the messages: whole seconds as seconds.
std::string duration(std::chrono::milliseconds t) {
    const long long ms = t.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// One exchange with the helper opened as `helper`, a line already built; the lock is held.
bool validateWithHelper(int helper, const std::string& path, const ProtocolLine& line, const LoginTimes& times) {
    // A helper left from an earlier call that would not end.
    endHelper(times.grace);

    Exchange ex;
    if (!startProc(ex, helper, path, times.exchange, times.grace)) return false;
    logLine("Validating user %.*s\n", line.loginSize(), line.login());
    const bool valid = exchange(ex, line);
    if (ex.timedOut) {
        const std::string t = duration(times.exchange);
        std::printf("login helper gave no answer within %s\n", t.c_str());
        logLine("no answer within %s\n", t.c_str());
    }

    std::printf("killing child pid %d\n", static_cast<int>(_pid));
    if (_pid > 0) {
        const int r = kill(_pid, SIGTERM);
        std::printf("killing pid %d returned %d\n", static_cast<int>(_pid), r);
    }
    std::fflush(stdout);
    logLine("closing streams\n");
    close(ex.in);
    close(ex.out);
    reapHelper(times.grace);
    return valid;
}

// One validation under the lock: the debug switch, the line, the helper that `openHelper`
// gives (its path, and whether it is ours to close), the exchange.
template <class OpenHelper>
bool validateOnce(const char* login, std::size_t loginSize, const char* password, std::size_t passwordSize,
                  const LoginTimes& times, OpenHelper openHelper) {
    const std::lock_guard<std::mutex> lock(validator);
    switchDebug();
    if (login == nullptr || password == nullptr) return false;
    const ProtocolLine line(login, loginSize, password, passwordSize);
    if (line.refused()) logLine("login name or password refused: it would break the protocol line\n");
    if (!line.ok()) return false;
    std::string path;
    bool owned = false;
    const int helper = openHelper(path, owned);
    if (helper < 0) return false;
    const bool valid = validateWithHelper(helper, path, line, times);
    if (owned) close(helper);
    return valid;
}

}  // namespace

WipedBytes::WipedBytes(std::size_t n) : n_(n), p_(new (std::nothrow) char[n == 0 ? 1 : n]) {}

WipedBytes::~WipedBytes() {
    if (p_ == nullptr) return;
    explicit_bzero(p_, n_ == 0 ? 1 : n_);
    delete[] p_;
}

std::string helperPath(const char* dwixExe) {
    std::string path(dwixExe);
    path += "/bin/";
    path += kHelperName;
    return path;
}

int openTrustedHelper(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        std::printf("ERROR: %s isn't an absolute path\n", path.c_str());
        return -1;
    }
    // The directory is checked where it really is (symbolic links above the helper resolved).
    const std::string bin = path.substr(0, path.rfind('/'));
    char* real = realpath(bin.c_str(), nullptr);
    if (real == nullptr) {
        printStatFailure(path, errno);
        return -1;
    }
    std::string dir(real);
    std::free(real);
    const std::string exec = (dir == "/" ? std::string() : dir) + "/" + kHelperName;

    // The helper itself is opened once, a final symbolic link not followed: its checks are made
    // on the open file, and that file is what starts.
    const int fd = open(exec.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        printStatFailure(path, errno);
        if (fd >= 0) close(fd);
        return -1;
    }
    const char* fault = nullptr;
    if (S_ISLNK(st.st_mode))
        fault = "ERROR: %s is a symbolic link\n";
    else if (!S_ISREG(st.st_mode))
        fault = "ERROR: %s isn't a regular file\n";
    else if (st.st_uid != 0)
        fault = "ERROR: %s isn't owned by root\n";
    else if ((st.st_mode & S_ISUID) == 0)
        fault = "ERROR: %s doesn't have the SUID bit set\n";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        fault = "ERROR: %s is writable by group or others\n";
    if (fault != nullptr) {
        std::printf(fault, path.c_str());
        close(fd);
        return -1;
    }

    // Every directory up to the root: root's or the user's, and writable by group or others only
    // when it is root's with the sticky bit (as /tmp is).
    const uid_t me = geteuid();
    for (;;) {
        if (lstat(dir.c_str(), &st) != 0) {
            printStatFailure(dir, errno);
            close(fd);
            return -1;
        }
        if (!S_ISDIR(st.st_mode))
            fault = "ERROR: %s isn't a directory\n";
        else if (st.st_uid != 0 && st.st_uid != me)
            fault = "ERROR: directory %s isn't owned by root or by the user\n";
        else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0))
            fault = "ERROR: directory %s is writable by group or others\n";
        if (fault != nullptr) {
            std::printf(fault, dir.c_str());
            close(fd);
            return -1;
        }
        if (dir == "/") return fd;
        const std::size_t slash = dir.rfind('/');
        dir.resize(slash == 0 ? 1 : slash);
    }
}

bool validateLogin(const char* login, std::size_t loginSize, const char* password, std::size_t passwordSize,
                   const LoginTimes& times) {
    return validateOnce(login, loginSize, password, passwordSize, times, [](std::string& path, bool& owned) {
        owned = true;
        const char* dwixExe = std::getenv("DWIX_EXE");
        if (dwixExe == nullptr) {
            std::printf("failed to find DWIX_EXE in environment\n");
            std::printf("Can't validate user\n");
            std::fflush(stdout);
            return -1;
        }
        path = helperPath(dwixExe);
        const int helper = openTrustedHelper(path);
        if (helper < 0) {
            std::printf("Can't validate user\n");
            std::fflush(stdout);
        }
        return helper;
    });
}

bool validateLoginWith(int helperFd, const std::string& path, const char* login, std::size_t loginSize,
                       const char* password, std::size_t passwordSize, const LoginTimes& times) {
    return validateOnce(login, loginSize, password, passwordSize, times, [&](std::string& named, bool& owned) {
        owned = false;
        named = path;
        return helperFd;
    });
}

void initValidator(void (*banner)()) {
    const std::lock_guard<std::mutex> lock(validator);
    if (debugMarker()) {
        _dbg = 1;
        std::printf("authorization debug is on\n");
    }
    if (banner != nullptr) banner();
    std::fflush(stdout);
    if (_dbg && _logfd < 0) openLog();
    if (_pid != -1) endHelper(LoginTimes().grace);
    struct sigaction sa {};
    sa.sa_handler = sig_chld;
    sigemptyset(&sa.sa_mask);
    // Restarted calls: other threads of the virtual machine need not expect EINTR from us.
    sa.sa_flags = SA_NOCLDSTOP | SA_RESTART;
    if (sigaction(SIGCHLD, &sa, nullptr) != 0 && _dbg) {
        std::printf("sigaction failed %d\n", errno);
        std::fflush(stdout);
    }
}

void closeValidator() {
    const std::lock_guard<std::mutex> lock(validator);
    endHelper(LoginTimes().grace);
}

}  // namespace xolutil
