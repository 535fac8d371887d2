// JNI support shared by the bridges of every library: Java exceptions from native failures,
// Java strings from message bytes, and the guard that keeps C++ exceptions inside an export.
#pragma once

#include <jni.h>

namespace jnib {

// Throws a Java exception of the named class unless one is pending already.
void throwNew(JNIEnv* env, const char* cls, const char* msg);

// A Java string of the given bytes. Pure ASCII goes through NewStringUTF; any other byte is
// taken as Latin-1, so no byte sequence can form invalid modified UTF-8. NULL on failure
// (exception pending).
jstring newJavaString(JNIEnv* env, const char* s, int n);

// Turns the C++ exception in flight into a pending Java exception: an allocation failure becomes
// OutOfMemoryError, anything else a RuntimeException.
void rethrowAsJava(JNIEnv* env) noexcept;

// Runs a bridge body so that no C++ exception leaves the export; a body that threw yields
// `fallback` with the Java exception pending.
template <class F>
void guard(JNIEnv* env, F&& body) noexcept {
    try {
        body();
    } catch (...) {
        rethrowAsJava(env);
    }
}
template <class R, class F>
R guard(JNIEnv* env, R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        rethrowAsJava(env);
    }
    return fallback;
}

}  // namespace jnib
