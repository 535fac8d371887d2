// Bridge of class libRivex.Qev1Preprocessor: conversion of a legacy input deck.
#include <string>

#include "CopyIn.h"
#include "JniBridge.h"
#include "libRivex_Qev1Preprocessor.h"

extern "C" {

JNIEXPORT jint JNICALL Java_libRivex_Qev1Preprocessor_jniCopyin(JNIEnv* env, jclass, jstring jInputFileName,
                                                                jstring jOutputFileName) {
    // The lambda names its return type because the literal 0 and istatus are plain int, while jint
    // is a different type on some platforms.
    return jnib::guard(env, jint{0}, [&]() -> jint {
        jnib::RivexCall call(env);
        call.need(jInputFileName, "jInputFileName");
        call.need(jOutputFileName, "jOutputFileName");
        if (!call.ok()) return 0;
        std::string input, output;
        // The test stops at the first name that cannot be converted, so copyin runs only when both
        // names are ready.
        if (!jnib::fileSystemName(env, jInputFileName, input) ||
            !jnib::fileSystemName(env, jOutputFileName, output))
            return 0;
        int istatus = 0;
        rivex::copyin(input, output, istatus);
        return istatus;
    });
}

}  // extern "C"
