// JNI helpers of the utility bridges: file names as C text, and the application's holder
// objects, each looked up on its own class (the holders a call receives need not share one).
//
// A failed lookup prints the bridge's message and leaves the virtual machine's exception
// pending; the caller then returns its failure result at once.
#pragma once

#include <jni.h>

namespace xolutil {

// The modified UTF-8 characters of a Java string, released when the object goes.
class UtfChars {
public:
    UtfChars(JNIEnv* env, jstring s) : env_(env), s_(s), chars_(s != nullptr ? env->GetStringUTFChars(s, nullptr) : nullptr) {}
    ~UtfChars() {
        if (chars_ != nullptr) env_->ReleaseStringUTFChars(s_, chars_);
    }
    UtfChars(const UtfChars&) = delete;
    UtfChars& operator=(const UtfChars&) = delete;

    explicit operator bool() const { return chars_ != nullptr; }
    const char* c_str() const { return chars_; }
    // Gives the characters back early.
    void release() {
        if (chars_ != nullptr) env_->ReleaseStringUTFChars(s_, chars_);
        chars_ = nullptr;
    }

private:
    JNIEnv* env_;
    jstring s_;
    const char* chars_;
};

// Prints `message` when `arg` is null: the bridges' guard for an argument the call reads.
bool missing(const void* arg, const char* message);

// The field or method of `holder`'s own class; null when missing, with `message` printed and the
// exception pending (`classMessage`, when given, is printed should the class itself be missing).
jfieldID holderField(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message,
                     const char* classMessage = nullptr);
jmethodID holderMethod(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message,
                       const char* classMessage = nullptr);

// Sets the int field "value" of each of n intContainer holders, each looked up on its own class
// before any is set. False (message printed, exception pending) when one lacks it.
bool setIntContainers(JNIEnv* env, const jobject* holders, const jint* values, int n);

}  // namespace xolutil
