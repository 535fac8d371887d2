/*
 * Carries native failures and message bytes over to Java. The exception in flight is sorted by
 * type and passed to throwNew, which leaves an exception that is already pending in place, so the
 * first failure is the one Java sees.
 */
#include "JniSupport.h"

#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace jnib {

void throwNew(JNIEnv* env, const char* cls, const char* msg) {
    if (env->ExceptionCheck()) return;
    jclass c = env->FindClass(cls);
    // When the class is not found, FindClass has left its own exception pending, and that one
    // stands.
    if (c != nullptr) env->ThrowNew(c, msg);
}

void rethrowAsJava(JNIEnv* env) noexcept {
    try {
        // The bare throw needs an exception in flight, so this may be called only from within a
        // catch handler; elsewhere it would terminate the process.
        throw;
    } catch (const std::bad_alloc&) {
        throwNew(env, "java/lang/OutOfMemoryError", "native computation could not allocate memory");
    } catch (const std::exception& e) {
        throwNew(env, "java/lang/RuntimeException", e.what());
    } catch (...) {
        throwNew(env, "java/lang/RuntimeException", "native computation failed");
    }
}

jstring newJavaString(JNIEnv* env, const char* s, int n) {
    bool ascii = true;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // A zero byte also takes the slower path, because NewStringUTF would end the string there.
        if (c == 0 || c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        char small[256];
        std::vector<char> big;
        char* z = small;
        if (n + 1 > static_cast<int>(sizeof small)) {
            big.resize(static_cast<std::size_t>(n) + 1);
            z = big.data();
        }
        std::memcpy(z, s, static_cast<std::size_t>(n));
        // The input carries a length and need not be terminated, but NewStringUTF requires a
        // terminator.
        z[n] = '\0';
        return env->NewStringUTF(z);
    }
    std::vector<jchar> chars(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) chars[static_cast<std::size_t>(i)] = static_cast<unsigned char>(s[i]);
    return env->NewString(chars.data(), n);
}

}  // namespace jnib
