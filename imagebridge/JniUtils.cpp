#include "JniUtils.h"

#include "JniSupport.h"

namespace orthoview {

namespace {

// The instance field `name` of signature `sig` on the object's class, or null (with the
// lookup's NoSuchFieldError cleared) when there is none or nothing may be looked up.
jfieldID field(JNIEnv* env, jobject obj, const char* name, const char* sig) {
    if (env == nullptr || obj == nullptr || name == nullptr || env->ExceptionCheck()) return nullptr;
    const jnib::ObjectClass cls(env, obj);
    jfieldID id = cls.field(name, sig);
    // Nothing was pending before the lookup, so what is pending now is its own failure.
    if (id == nullptr) env->ExceptionClear();
    return id;
}

}  // namespace

void setJint(JNIEnv* env, jobject obj, const char* name, int value) {
    if (jfieldID id = field(env, obj, name, "I")) env->SetIntField(obj, id, value);
}

double getJdouble(JNIEnv* env, jobject obj, const char* name) {
    if (jfieldID id = field(env, obj, name, "D")) return env->GetDoubleField(obj, id);
    return 0.0;
}

void setJdouble(JNIEnv* env, jobject obj, const char* name, double value) {
    if (jfieldID id = field(env, obj, name, "D")) env->SetDoubleField(obj, id, value);
}

void setJByteArray(JNIEnv* env, jobject obj, const char* name, jbyteArray* value) {
    if (value == nullptr) return;
    if (jfieldID id = field(env, obj, name, "[B")) env->SetObjectField(obj, id, *value);
}

}  // namespace orthoview
