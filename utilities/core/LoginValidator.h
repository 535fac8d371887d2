// Operating-system login validation through the login helper bin/dwixAuth under the directory
// named by DWIX_EXE, a set-uid program started anew for every check and spoken to over two pipes:
//   helper: "ready"                         validator: "Login=<name>:Password=<password>"
//   helper: "user verification:successful"  (anything else: not verified)
//
// The helper runs with root's rights and is handed the password, so it is started only from an
// installation nobody else can have changed: an absolute path to a regular root-owned set-uid
// file that group and others cannot write, in directories only root or the user can change. The
// file is opened once; its checks are made on the open file and exactly that file is started.
//
// The validator's state (the helper's pid, the debug log) is process-wide: one validation runs at
// a time, the others wait for it. The password lives only in buffers that are wiped before they
// are freed, goes to the helper in one write, and reaches neither standard output nor the log.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace xolutil {

// A buffer that is wiped before it is freed; it may hold a password. Not allocated (ok() false)
// when memory is short.
class WipedBytes {
public:
    explicit WipedBytes(std::size_t n);
    ~WipedBytes();
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    bool ok() const { return p_ != nullptr; }
    char* get() const { return p_; }
    std::size_t size() const { return n_; }

private:
    std::size_t n_;
    char* p_;
};

// How long the helper may take: to answer the whole exchange, and to go once it was told to
// (after SIGTERM, and again after SIGKILL).
struct LoginTimes {
    std::chrono::milliseconds exchange{20000};
    std::chrono::milliseconds grace{2000};
};

// Validates one login, the texts in UTF-8 (a null text gives false). The debug log follows the
// marker file first. A text that would break the protocol line is refused (false, nothing sent):
// a name holding ':', a carriage return, a line feed or NUL, a password holding a line feed or
// NUL, or text that is not well-formed UTF-8. True when the helper confirmed the login.
bool validateLogin(const char* login, std::size_t loginSize, const char* password, std::size_t passwordSize,
                   const LoginTimes& times = LoginTimes());

// What initJNI prepares: debug from the marker, the banner (printed by `banner`), the log, a
// helper still running ended, the child-exit handler installed.
void initValidator(void (*banner)());

// Ends a helper still running.
void closeValidator();

// --- the steps, for the tests ------------------------------------------------------------------

// The helper's installation checked (messages printed as the validator prints them) and the
// helper opened, without following a final symbolic link: the descriptor of what was checked,
// which is what starts; -1 when it is not to be trusted.
int openTrustedHelper(const std::string& path);

// The helper's path as DWIX_EXE names it.
std::string helperPath(const char* dwixExe);

// validateLogin with the helper already opened by openTrustedHelper (`path` names it in the
// messages); the descriptor stays open.
bool validateLoginWith(int helperFd, const std::string& path, const char* login, std::size_t loginSize,
                       const char* password, std::size_t passwordSize, const LoginTimes& times);

}  // namespace xolutil
