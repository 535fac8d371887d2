// Test-only natives over the shared bridge helper: messages of any length and byte content.
#include <jni.h>

#include <cstring>

#include "JniBridge.h"

// Both natives fill a message buffer, one with a repeated byte and the other from a Java byte
// array, then pass it with the code to the bridge's appendMessage for the given object. Each stops
// before making the buffer if the call is not ok after its need checks.
extern "C" JNIEXPORT void JNICALL Java_libRivex_BridgeProbe_appendMessage(JNIEnv* env, jclass, jint code,
                                                                          jint length, jbyte fill, jobject sb) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        call.need(sb, "jErrorMessage");
        if (!call.ok()) return;
        jnib::MessageBuffer msg;
        // A negative length becomes 0 and one above kLength is cut to it, so -5 fills nothing.
        const int n = length < 0 ? 0 : (length > jnib::MessageBuffer::kLength ? jnib::MessageBuffer::kLength : length);
        std::memset(msg.buf, static_cast<unsigned char>(fill), static_cast<std::size_t>(n));
        call.appendMessage(sb, code, msg);
    });
}

extern "C" JNIEXPORT void JNICALL Java_libRivex_BridgeProbe_appendBytes(JNIEnv* env, jclass, jint code,
                                                                        jbyteArray bytes, jobject sb) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        call.need(bytes, "bytes", 0);
        call.need(sb, "jErrorMessage");
        if (!call.ok()) return;
        jnib::MessageBuffer msg;
        const jsize len = env->GetArrayLength(bytes);
        const int n = len > jnib::MessageBuffer::kLength ? jnib::MessageBuffer::kLength : static_cast<int>(len);
        env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(msg.buf));
        // A pending Java exception must end the native before it makes further JNI calls.
        if (env->ExceptionCheck()) return;
        call.appendMessage(sb, code, msg);
    });
}
