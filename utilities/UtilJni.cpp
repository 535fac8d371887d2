#include "UtilJni.h"

#include <cstdio>

namespace xolutil {

bool missing(const void* arg, const char* message) {
    if (arg != nullptr) return false;
    std::printf("%s", message);
    return true;
}

jfieldID holderField(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message) {
    jclass cls = env->GetObjectClass(holder);
    jfieldID id = cls != nullptr ? env->GetFieldID(cls, name, sig) : nullptr;
    if (id == nullptr) std::printf("%s", message);
    if (cls != nullptr) env->DeleteLocalRef(cls);
    return id;
}

jmethodID holderMethod(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message) {
    jclass cls = env->GetObjectClass(holder);
    jmethodID id = cls != nullptr ? env->GetMethodID(cls, name, sig) : nullptr;
    if (id == nullptr) std::printf("%s", message);
    if (cls != nullptr) env->DeleteLocalRef(cls);
    return id;
}

bool setIntContainers(JNIEnv* env, const jobject* holders, const jint* values, int n) {
    jfieldID ids[4] = {};
    for (int i = 0; i < n && i < 4; ++i) {
        jclass cls = env->GetObjectClass(holders[i]);
        if (cls == nullptr) {
            std::printf("(jni) Failed to get class for intContainer\n");
            return false;
        }
        ids[i] = env->GetFieldID(cls, "value", "I");
        env->DeleteLocalRef(cls);
        if (ids[i] == nullptr) {
            std::printf("(jni)Failed to find field ID for 'value' for intContainer\n");
            return false;
        }
    }
    for (int i = 0; i < n && i < 4; ++i) env->SetIntField(holders[i], ids[i], values[i]);
    return true;
}

}  // namespace xolutil
