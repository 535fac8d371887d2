// Bridge of class libRivex.Qev1Preprocessor: conversion of a legacy input deck.
#include <string>

#include "CopyIn.h"
#include "JniBridge.h"
#include "libRivex_Qev1Preprocessor.h"

namespace {

// A file name as the file system spells it. The VM hands out modified UTF-8, in which a
// character beyond U+FFFF is two three-byte halves and U+0000 is C0 80; here the halves are
// joined into the four-byte UTF-8 sequence and C0 80 becomes a NUL byte (which copyin refuses,
// as no file name holds one). False, with the VM's exception pending, when the bytes cannot be had.
bool filesystemname(JNIEnv* env, jstring s, std::string& name) {
    const jsize n = env->GetStringUTFLength(s);
    name.clear();
    name.reserve(static_cast<std::size_t>(n));  // nothing below allocates while the bytes are held
    const char* m = env->GetStringUTFChars(s, nullptr);
    if (m == nullptr) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(m);
    for (jsize i = 0; i < n;) {
        if (i + 5 < n && b[i] == 0xED && (b[i + 1] & 0xF0) == 0xA0 && (b[i + 3] == 0xED) &&
            (b[i + 4] & 0xF0) == 0xB0) {
            const unsigned hi = ((b[i + 1] & 0x0Fu) << 6) | (b[i + 2] & 0x3Fu);
            const unsigned lo = ((b[i + 4] & 0x0Fu) << 6) | (b[i + 5] & 0x3Fu);
            const unsigned cp = 0x10000u + (hi << 10) + lo;
            name.push_back(static_cast<char>(0xF0u | (cp >> 18)));
            name.push_back(static_cast<char>(0x80u | ((cp >> 12) & 0x3Fu)));
            name.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
            name.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
            i += 6;
        } else if (i + 1 < n && b[i] == 0xC0 && b[i + 1] == 0x80) {
            name.push_back('\0');
            i += 2;
        } else {
            name.push_back(static_cast<char>(b[i]));
            ++i;
        }
    }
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
