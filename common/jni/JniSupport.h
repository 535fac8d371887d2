// JNI support shared by the bridges of every library: Java exceptions from native failures,
// Java strings from message bytes, and the guard that keeps C++ exceptions inside an export.
#pragma once

#include <jni.h>

#include <string>

namespace jnib {

// Throws a Java exception of the named class unless one is pending already.
void throwNew(JNIEnv* env, const char* cls, const char* msg);

// A Java string of the n UTF-8 bytes at s (a message, which may echo a file or shape name),
// made by NewStringUTF from their modified UTF-8 form (toModifiedUtf8). NULL on failure
// (exception pending).
jstring newJavaString(JNIEnv* env, const char* s, int n);

// Writes the n bytes at s as modified UTF-8 into out, which has room for 3 * n + 1 bytes, and
// returns the count written before the terminating zero byte. Valid UTF-8 is kept as it is,
// a character beyond U+FFFF becomes its surrogate pair of three bytes each, and each ill-formed
// part becomes U+FFFD. A zero byte ends the text, and a character cut off by the end of the n
// bytes is left out, so a message cut at its buffer's length ends on a character boundary.
int toModifiedUtf8(const char* s, int n, char* out);

// The reverse, for text from Java that names a file: writes the n modified UTF-8 bytes at m as
// UTF-8 into out, which has room for n + 1 bytes, and returns the count written before the
// terminating zero byte. A surrogate pair (two three-byte halves) becomes the character's
// four-byte sequence, and C0 80 (U+0000) a zero byte, which the count includes; all other
// bytes are kept as they are.
int fromModifiedUtf8(const char* m, int n, char* out);

// A Java string as standard UTF-8, from the VM's modified UTF-8 (fromModifiedUtf8), in which a
// character beyond U+FFFF is two three-byte halves: what every bridge hands a routine or the
// system. U+0000 becomes a zero byte inside the text. False, with the VM's exception pending,
// when the bytes cannot be had.
bool javaUtf8(JNIEnv* env, jstring s, std::string& text);

// A file name as the file system spells it: the string's UTF-8. A name holding U+0000 (a NUL
// byte) names no file, and the callers refuse it.
inline bool fileSystemName(JNIEnv* env, jstring s, std::string& name) { return javaUtf8(env, s, name); }

// The class of an application object, held for one call's member lookups. The application's
// holder and record classes are matched by their members' names and types, not by class, so
// every lookup goes to the object's own class. A lookup that fails gives null with the VM's
// NoSuchFieldError or NoSuchMethodError pending; each library reports that in its own way.
class ObjectClass {
public:
    ObjectClass(JNIEnv* env, jobject obj) : env_(env), cls_(obj != nullptr ? env->GetObjectClass(obj) : nullptr) {}
    ~ObjectClass() {
        if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
    }
    ObjectClass(const ObjectClass&) = delete;
    ObjectClass& operator=(const ObjectClass&) = delete;

    explicit operator bool() const { return cls_ != nullptr; }
    jfieldID field(const char* name, const char* sig) const {
        return cls_ != nullptr ? env_->GetFieldID(cls_, name, sig) : nullptr;
    }
    jmethodID method(const char* name, const char* sig) const {
        return cls_ != nullptr ? env_->GetMethodID(cls_, name, sig) : nullptr;
    }

private:
    JNIEnv* env_;
    jclass cls_;
};

// Turns the C++ exception in flight into a pending Java exception: an allocation failure becomes
// OutOfMemoryError, anything else a RuntimeException.
void rethrowAsJava(JNIEnv* env) noexcept;

// Runs a bridge body so that no C++ exception leaves the export; a body that threw yields
// `fallback` with the Java exception pending.
template <class F>
void guard(JNIEnv* env, F&& body) noexcept {
    try {
        body();
    } catch (...) {
        rethrowAsJava(env);
    }
}
template <class R, class F>
R guard(JNIEnv* env, R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        rethrowAsJava(env);
    }
    return fallback;
}

}  // namespace jnib
