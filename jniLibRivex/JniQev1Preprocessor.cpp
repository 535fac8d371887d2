// Bridge of class libRivex.Qev1Preprocessor: conversion of a legacy input deck.
#include <string>

#include "CopyIn.h"
#include "JniBridge.h"
#include "libRivex_Qev1Preprocessor.h"

namespace {

// A file name as the file system spells it (UTF-8) from the VM's modified UTF-8, in which a
// character beyond U+FFFF is two three-byte halves. U+0000 becomes a NUL byte, which copyin
// refuses, as no file name holds one. False, with the VM's exception pending, when the bytes
// cannot be had.
bool filesystemname(JNIEnv* env, jstring s, std::string& name) {
    const jsize n = env->GetStringUTFLength(s);
    name.assign(static_cast<std::size_t>(n) + 1, '\0');  // nothing below allocates while the bytes are held
    const char* m = env->GetStringUTFChars(s, nullptr);
    if (m == nullptr) return false;
    name.resize(static_cast<std::size_t>(jnib::fromModifiedUtf8(m, n, name.data())));
    env->ReleaseStringUTFChars(s, m);
    return true;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_libRivex_Qev1Preprocessor_jniCopyin(JNIEnv* env, jclass, jstring jInputFileName,
                                                                jstring jOutputFileName) {
    return jnib::guard(env, jint{0}, [&]() -> jint {
        jnib::Call call(env);
        call.need(jInputFileName, "jInputFileName");
        call.need(jOutputFileName, "jOutputFileName");
        if (!call.ok()) return 0;
        std::string input, output;
        if (!filesystemname(env, jInputFileName, input) || !filesystemname(env, jOutputFileName, output)) return 0;
        int istatus = 0;
        rivex::copyin(input, output, istatus);
        return istatus;
    });
}

}  // extern "C"
