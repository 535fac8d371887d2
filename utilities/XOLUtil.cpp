// Window hooks of class xol.util.XOLUtil, and the library's version banner. This platform has no
// native window handle to hand out and nothing to do for the window requests.
#include "XOLUtil.h"

#include <cstdio>

#include "xol_util_XOLUtil.h"

namespace xol {

namespace {

// "@(#)" marks the banner for what(1)-style tools; the build date and time are the compiler's.
constexpr char _Version[] = "@(#)xolUtil Version: 1.03.00 XOL Compiled: " __DATE__ " at " __TIME__;

}  // namespace

void printVersion() {
    std::printf("%s\n", _Version);
}

}  // namespace xol

extern "C" {

JNIEXPORT jint JNICALL Java_xol_util_XOLUtil_getHwnd(JNIEnv*, jclass, jobject) {
    return -1;
}

JNIEXPORT void JNICALL Java_xol_util_XOLUtil_setWindowAlwaysOnTop(JNIEnv*, jclass, jobject, jboolean) {}

JNIEXPORT void JNICALL Java_xol_util_XOLUtil_setWindowMinimized(JNIEnv*, jclass, jobject) {}

JNIEXPORT void JNICALL Java_xol_util_XOLUtil_setWindowMaximized(JNIEnv*, jclass, jobject) {}

}  // extern "C"
