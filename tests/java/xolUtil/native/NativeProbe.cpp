// Test-only natives for the utility library's suites: what Java cannot do itself to its own
// process (environment, file modes and owners, standard output at the descriptor, signal handlers).
#include <jni.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A Java string's UTF-8 for the length of one call (test paths and names are ASCII).
class Utf {
public:
    Utf(JNIEnv* env, jstring s) : env_(env), s_(s), p_(s ? env->GetStringUTFChars(s, nullptr) : nullptr) {}
    ~Utf() {
        if (p_ != nullptr) env_->ReleaseStringUTFChars(s_, p_);
    }
    Utf(const Utf&) = delete;
    Utf& operator=(const Utf&) = delete;
    const char* get() const { return p_; }

private:
    JNIEnv* env_;
    jstring s_;
    const char* p_;
};

void say(const char* text) {
    if (write(STDOUT_FILENO, text, std::strlen(text)) < 0) {
    }
}

void plainHandler(int sig) {
    say(sig == SIGBUS ? "earlier handler: SIGBUS\n" : "earlier handler: another signal\n");
}

void infoHandler(int sig, siginfo_t* info, void* context) {
    const bool passed = info != nullptr && info->si_signo == sig && context != nullptr;
    say(passed ? "earlier handler: SIGBUS with its information\n" : "earlier handler: information lost\n");
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_xol_util_NativeProbe_setenv(JNIEnv* env, jclass, jstring name, jstring value) {
    Utf n(env, name);
    Utf v(env, value);
    if (n.get() == nullptr) return;
    if (v.get() == nullptr)
        unsetenv(n.get());
    else
        setenv(n.get(), v.get(), 1);
}

JNIEXPORT jint JNICALL Java_xol_util_NativeProbe_chmod(JNIEnv* env, jclass, jstring path, jint mode) {
    Utf p(env, path);
    return chmod(p.get(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

JNIEXPORT jint JNICALL Java_xol_util_NativeProbe_chown(JNIEnv* env, jclass, jstring path, jint uid, jint gid) {
    Utf p(env, path);
    return lchown(p.get(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0 ? 0 : errno;
}

JNIEXPORT jint JNICALL Java_xol_util_NativeProbe_geteuid(JNIEnv*, jclass) {
    return static_cast<jint>(geteuid());
}

// Sends standard output (the descriptor, which the library's printf and Java's System.out share)
// to `file`; returns the saved descriptor for restoreStdout, or -1.
JNIEXPORT jint JNICALL Java_xol_util_NativeProbe_captureStdout(JNIEnv* env, jclass, jstring file) {
    Utf f(env, file);
    std::fflush(stdout);
    const int fd = open(f.get(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved >= 0) dup2(fd, STDOUT_FILENO);
    close(fd);
    return saved;
}

JNIEXPORT void JNICALL Java_xol_util_NativeProbe_restoreStdout(JNIEnv*, jclass, jint saved) {
    std::fflush(stdout);
    if (saved < 0) return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

// A descriptor of `path` that a started program would inherit unless it is closed for it; -1 on
// failure.
JNIEXPORT jint JNICALL Java_xol_util_NativeProbe_openInheritable(JNIEnv* env, jclass, jstring path) {
    Utf p(env, path);
    return open(p.get(), O_RDONLY);
}

JNIEXPORT void JNICALL Java_xol_util_NativeProbe_closeFd(JNIEnv*, jclass, jint fd) {
    close(fd);
}

// Sets the process-wide disposition of `sig` to ignore, or back to the default action.
JNIEXPORT void JNICALL Java_xol_util_NativeProbe_ignoreSignal(JNIEnv*, jclass, jint sig, jboolean ignore) {
    signal(sig, ignore ? SIG_IGN : SIG_DFL);
}

// Installs a SIGBUS handler of the test's own: 0 the default action, 1 a plain handler, 2 one
// that takes the signal's information, 3 ignore.
JNIEXPORT void JNICALL Java_xol_util_NativeProbe_installBusHandler(JNIEnv*, jclass, jint kind) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (kind == 1) {
        sa.sa_handler = plainHandler;
    } else if (kind == 2) {
        sa.sa_sigaction = infoHandler;
        sa.sa_flags = SA_SIGINFO;
    } else {
        sa.sa_handler = kind == 3 ? SIG_IGN : SIG_DFL;
    }
    sigaction(SIGBUS, &sa, nullptr);
}

JNIEXPORT void JNICALL Java_xol_util_NativeProbe_raiseBus(JNIEnv*, jclass) {
    std::fflush(stdout);
    raise(SIGBUS);
}

}  // extern "C"
