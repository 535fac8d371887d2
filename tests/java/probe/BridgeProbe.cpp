// Test-only natives over the shared bridge helper: messages of any length and byte content.
#include <jni.h>

#include <cstring>

#include "JniBridge.h"

extern "C" JNIEXPORT void JNICALL Java_libRivex_BridgeProbe_appendMessage(JNIEnv* env, jclass, jint code,
                                                                          jint length, jbyte fill, jobject sb) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(sb, "jErrorMessage");
        if (!call.ok()) return;
        jnib::MessageBuffer msg;
        const int n = length < 0 ? 0 : (length > jnib::MessageBuffer::kLength ? jnib::MessageBuffer::kLength : length);
        std::memset(msg.buf, static_cast<unsigned char>(fill), static_cast<std::size_t>(n));
        call.appendMessage(sb, code, msg);
    });
}
