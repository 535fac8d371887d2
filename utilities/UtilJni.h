// JNI helpers of the utility bridges: file names from Java strings, and the application's holder
// objects, each looked up on its own class (the holders a call receives need not share one).
//
// A failed lookup prints the bridge's message and leaves the virtual machine's exception
// pending; the caller then returns its failure result at once.
#pragma once

#include <jni.h>

#include <string>

namespace xolutil {

// The file a Java string names, spelt as the file system spells it (UTF-8, through the shared
// conversion). False when the characters cannot be had (the exception pending) or the name holds
// U+0000, which no file name can (`nulMessage` printed): cut there, it would name another file.
bool fileNameOf(JNIEnv* env, jstring s, std::string& name, const char* nulMessage);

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
