/*
 * Helpers the bridges use to check their arguments and to reach fields and methods of Java holder
 * objects. Failures come back as false or null, mostly after a printed message, and the caller
 * must then stop, since a Java exception may be pending. Field and method lookups run through one
 * template, and setIntContainers builds on the field lookup.
 */
#include "UtilJni.h"

#include <cstdio>
#include <cstring>

#include "JniSupport.h"

namespace xolutil {

// True means the argument is null, so callers can chain the checks with || and stop at the first
// one missing.
bool missing(const void* arg, const char* message) {
    if (arg != nullptr) return false;
    std::printf("%s", message);
    return true;
}

bool fileNameOf(JNIEnv* env, jstring s, std::string& name, const char* nulMessage) {
    if (!jnib::fileSystemName(env, s, name)) return false;
    // A C file call would stop at the NUL: "a", NUL, "b" would open "a".
    if (std::memchr(name.data(), '\0', name.size()) == nullptr) return true;
    std::printf("%s", nulMessage);
    return false;
}

namespace {

template <class Id>
Id lookup(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message,
          const char* classMessage, Id (jnib::ObjectClass::*find)(const char*, const char*) const) {
    const jnib::ObjectClass cls(env, holder);
    if (!cls) {
        std::printf("%s", classMessage != nullptr ? classMessage : message);
        return nullptr;
    }
    // The member pointer selects the field or the method lookup.
    Id id = (cls.*find)(name, sig);
    if (id == nullptr) std::printf("%s", message);
    return id;
}

}  // namespace

jfieldID holderField(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message,
                     const char* classMessage) {
    return lookup(env, holder, name, sig, message, classMessage, &jnib::ObjectClass::field);
}

jmethodID holderMethod(JNIEnv* env, jobject holder, const char* name, const char* sig, const char* message,
                       const char* classMessage) {
    return lookup(env, holder, name, sig, message, classMessage, &jnib::ObjectClass::method);
}

bool setIntContainers(JNIEnv* env, const jobject* holders, const jint* values, int n) {
    // All IDs are found before the first write, so a failed lookup changes no holder. At most four
    // holders are handled.
    jfieldID ids[4] = {};
    for (int i = 0; i < n && i < 4; ++i) {
        ids[i] = holderField(env, holders[i], "value", "I",
                             "(jni)Failed to find field ID for 'value' for intContainer\n",
                             "(jni) Failed to get class for intContainer\n");
        if (ids[i] == nullptr) return false;
    }
    for (int i = 0; i < n && i < 4; ++i) env->SetIntField(holders[i], ids[i], values[i]);
    return true;
}

}  // namespace xolutil
