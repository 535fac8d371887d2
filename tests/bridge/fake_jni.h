// A stand-in JNI environment for driving bridges without a JVM: arrays handed out as copies (as
// HotSpot does), a pin that can be made to fail as an out-of-memory pin does, pending exceptions,
// object arrays and array regions, and a StringBuffer that records what is appended to it. Only
// the functions the bridges use are filled in; any other one is a null pointer and ends the test
// at once.
#pragma once

#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fakejni {

// A Java array of doubles, ints or objects; the bridge sees it through jdoubleArray / jintArray
// / jobjectArray.
struct Array {
    std::vector<jdouble> d;
    std::vector<jint> i;
    std::vector<jobject> o;
    bool isDouble = true;
    bool isObject = false;

    static Array doubles(std::vector<jdouble> v) {
        Array a;
        a.d = std::move(v);
        return a;
    }
    static Array ints(std::vector<jint> v) {
        Array a;
        a.i = std::move(v);
        a.isDouble = false;
        return a;
    }
    static Array objects(std::vector<jobject> v) {
        Array a;
        a.o = std::move(v);
        a.isDouble = false;
        a.isObject = true;
        return a;
    }
    jdoubleArray jd() { return reinterpret_cast<jdoubleArray>(this); }
    jintArray ji() { return reinterpret_cast<jintArray>(this); }
    jobjectArray jo() { return reinterpret_cast<jobjectArray>(this); }
    jobject obj() { return reinterpret_cast<jobject>(this); }
};

// A Java string; the bridge sees it through jstring and reads its modified UTF-8 bytes.
struct String {
    std::string utf;
    jstring j() { return reinterpret_cast<jstring>(this); }
};

// A StringBuffer: collects the strings appended to it.
struct Buffer {
    std::string text;
    jobject j() { return reinterpret_cast<jobject>(this); }
};

class Jvm {
public:
    Jvm() {
        fns_.GetArrayLength = [](JNIEnv* e, jarray a) -> jsize {
            const Array& x = *reinterpret_cast<Array*>(a);
            (void)e;
            return static_cast<jsize>(x.isObject ? x.o.size() : x.isDouble ? x.d.size() : x.i.size());
        };
        fns_.GetObjectArrayElement = [](JNIEnv*, jobjectArray a, jsize index) -> jobject {
            return reinterpret_cast<Array*>(a)->o.at(static_cast<std::size_t>(index));
        };
        fns_.DeleteLocalRef = [](JNIEnv*, jobject) {};
        fns_.GetIntArrayRegion = [](JNIEnv* e, jintArray a, jsize start, jsize len, jint* buf) {
            const Array& x = *reinterpret_cast<Array*>(a);
            std::copy(x.i.begin() + start, x.i.begin() + start + len, buf);
            if (of(e).afterIntRegion) of(e).afterIntRegion();
        };
        fns_.GetDoubleArrayRegion = [](JNIEnv*, jdoubleArray a, jsize start, jsize len, jdouble* buf) {
            const Array& x = *reinterpret_cast<Array*>(a);
            std::copy(x.d.begin() + start, x.d.begin() + start + len, buf);
        };
        fns_.SetDoubleArrayRegion = [](JNIEnv*, jdoubleArray a, jsize start, jsize len, const jdouble* buf) {
            Array& x = *reinterpret_cast<Array*>(a);
            std::copy(buf, buf + len, x.d.begin() + start);
        };
        fns_.GetDoubleArrayElements = [](JNIEnv* e, jdoubleArray a, jboolean* isCopy) -> jdouble* {
            return static_cast<jdouble*>(of(e).pin(reinterpret_cast<Array*>(a), true, isCopy));
        };
        fns_.GetIntArrayElements = [](JNIEnv* e, jintArray a, jboolean* isCopy) -> jint* {
            return static_cast<jint*>(of(e).pin(reinterpret_cast<Array*>(a), false, isCopy));
        };
        fns_.ReleaseDoubleArrayElements = [](JNIEnv* e, jdoubleArray a, jdouble* p, jint mode) {
            of(e).unpin(reinterpret_cast<Array*>(a), p, mode);
        };
        fns_.ReleaseIntArrayElements = [](JNIEnv* e, jintArray a, jint* p, jint mode) {
            of(e).unpin(reinterpret_cast<Array*>(a), p, mode);
        };
        fns_.GetStringUTFChars = [](JNIEnv* e, jstring s, jboolean* isCopy) -> const char* {
            ++of(e).stringsHeld;
            if (isCopy != nullptr) *isCopy = JNI_TRUE;
            return reinterpret_cast<String*>(s)->utf.c_str();
        };
        fns_.ReleaseStringUTFChars = [](JNIEnv* e, jstring, const char*) { --of(e).stringsHeld; };
        fns_.GetStringUTFLength = [](JNIEnv* e, jstring s) -> jsize {
            (void)e;
            return static_cast<jsize>(reinterpret_cast<String*>(s)->utf.size());
        };
        fns_.ExceptionCheck = [](JNIEnv* e) -> jboolean { return of(e).pending.empty() ? JNI_FALSE : JNI_TRUE; };
        fns_.FindClass = [](JNIEnv* e, const char* name) -> jclass {
            Jvm& j = of(e);
            j.names_.emplace_back(name);
            return reinterpret_cast<jclass>(&j.names_.back());
        };
        fns_.ThrowNew = [](JNIEnv* e, jclass c, const char* msg) -> jint {
            Jvm& j = of(e);
            j.pending = *reinterpret_cast<std::string*>(c);
            j.pendingMessage = msg;
            return 0;
        };
        fns_.GetObjectClass = [](JNIEnv* e, jobject) -> jclass {
            return reinterpret_cast<jclass>(&of(e).bufferClass_);
        };
        fns_.GetMethodID = [](JNIEnv* e, jclass, const char* name, const char* sig) -> jmethodID {
            Jvm& j = of(e);
            j.methods_.emplace_back(std::string(name) + sig);
            return reinterpret_cast<jmethodID>(&j.methods_.back());
        };
        fns_.NewStringUTF = [](JNIEnv* e, const char* utf) -> jstring {
            Jvm& j = of(e);
            j.strings_.emplace_back(utf);
            return reinterpret_cast<jstring>(&j.strings_.back());
        };
        fns_.CallObjectMethodV = [](JNIEnv* e, jobject obj, jmethodID m, va_list args) -> jobject {
            Jvm& j = of(e);
            j.calls.push_back(*reinterpret_cast<std::string*>(m));
            jstring s = va_arg(args, jstring);
            reinterpret_cast<Buffer*>(obj)->text += *reinterpret_cast<std::string*>(s);
            return obj;
        };
        env_.functions = &fns_;
        env_.jvm = this;
    }
    Jvm(const Jvm&) = delete;
    Jvm& operator=(const Jvm&) = delete;

    JNIEnv* env() { return &env_; }

    // The n-th pin of a call (1-based) fails as a pin without memory does; 0: none fails.
    int failPin = 0;
    int pins = 0;
    int outstanding = 0;
    int stringsHeld = 0;  // strings whose bytes were taken and not yet released
    // Runs after every read of an int array region, as another Java thread writing the array
    // between the bridge's reads would.
    std::function<void()> afterIntRegion;
    // Every release: the array and its mode, in order.
    std::vector<std::pair<const Array*, jint>> releases;
    std::string pending;  // class of the pending exception, empty when none
    std::string pendingMessage;
    std::vector<std::string> calls;  // "name(signature)" of each method called

private:
    struct Env : JNIEnv_ {
        Jvm* jvm = nullptr;
    };
    static Jvm& of(JNIEnv* e) { return *static_cast<Env*>(e)->jvm; }

    void* pin(Array* a, bool isDouble, jboolean* isCopy) {
        ++pins;
        if (pins == failPin) {
            pending = "java/lang/OutOfMemoryError";
            return nullptr;
        }
        if (isCopy != nullptr) *isCopy = JNI_TRUE;
        ++outstanding;
        if (isDouble) {
            auto* p = new jdouble[a->d.size() + 1];
            std::copy(a->d.begin(), a->d.end(), p);
            return p;
        }
        auto* p = new jint[a->i.size() + 1];
        std::copy(a->i.begin(), a->i.end(), p);
        return p;
    }
    template <class T>
    void unpin(Array* a, T* p, jint mode) {
        --outstanding;
        releases.emplace_back(a, mode);
        if (mode != JNI_ABORT) {
            if constexpr (std::is_same_v<T, jdouble>) {
                std::copy(p, p + a->d.size(), a->d.begin());
            } else {
                std::copy(p, p + a->i.size(), a->i.begin());
            }
        }
        if (mode != JNI_COMMIT) delete[] p;
    }

    JNINativeInterface_ fns_{};
    Env env_;
    std::string bufferClass_ = "java/lang/StringBuffer";
    std::deque<std::string> names_, methods_, strings_;
};

}  // namespace fakejni
