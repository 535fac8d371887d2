// Test-only native of the shared test classes: the C library's decimal point in this process.
#include <jni.h>

#include <clocale>

extern "C" JNIEXPORT jstring JNICALL Java_hydtest_LocaleProbe_decimalPoint(JNIEnv* env, jclass) {
    return env->NewStringUTF(std::localeconv()->decimal_point);
}
