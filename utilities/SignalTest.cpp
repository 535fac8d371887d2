// Bus-error hook of class xol.util.SignalTest: on SIGBUS, run the handler that was installed
// before ours (the virtual machine's, or the application's), then end the process with 999.
//
// Everything the handler does is async-signal-safe: write(2) for the two lines, the earlier
// handler called as it was installed (with the signal's information when it asked for it),
// and _exit.
#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "xol_util_SignalTest.h"

namespace {

// The action that was installed for SIGBUS before ours; written before ours is installed, so the
// handler never sees it half set. Empty (the default action) until setupSignal runs.
struct sigaction oldSig {};

void writeOut(const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(STDOUT_FILENO, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

template <std::size_t N>
void writeOut(const char (&text)[N]) {
    writeOut(text, N - 1);
}

void mySignalHandler(int sig, siginfo_t* info, void* context) {
    writeOut("in mySignalHandler: calling thier signal handler\n");
    if (oldSig.sa_flags & SA_SIGINFO) {
        if (oldSig.sa_sigaction != nullptr && oldSig.sa_sigaction != mySignalHandler)
            oldSig.sa_sigaction(sig, info, context);
    } else if (oldSig.sa_handler != SIG_DFL && oldSig.sa_handler != SIG_IGN && oldSig.sa_handler != nullptr) {
        oldSig.sa_handler(sig);
    }
    writeOut("in mySignalHandler: calling exit\n");
    _exit(999);
}

bool isOurs(const struct sigaction& sa) {
    return (sa.sa_flags & SA_SIGINFO) && sa.sa_sigaction == mySignalHandler;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_xol_util_SignalTest_setupSignal(JNIEnv*, jclass) {
    struct sigaction previous {};
    if (sigaction(SIGBUS, nullptr, &previous) != 0) return;
    // A repeated call keeps the handler that was there before the first one.
    if (!isOurs(previous)) oldSig = previous;
    struct sigaction ours {};
    ours.sa_sigaction = mySignalHandler;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(SIGBUS, &ours, nullptr);
}
