// Logins of class qev.security.PasswordFile: the exports, and the Java strings made the UTF-8
// texts the login validator (core/LoginValidator) sends to the login helper.
//
// A string is read as the virtual machine's modified UTF-8 straight into a buffer of ours, so
// that no copy of a password stays behind in the virtual machine's memory, converted by the
// shared conversion, and wiped with every buffer that held it.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "JniSupport.h"
#include "LoginValidator.h"
#include "XOLUtil.h"
#include "qev_security_PasswordFile.h"

namespace {

constexpr uid_t kMinListedUid = 10;  // ids up to this one belong to the system

// Writes the standard UTF-8 of `s`, whose modified UTF-8 takes `bytes` bytes, into `text` (room
// for bytes + 1) and returns its length; -1 with the virtual machine's exception pending.
long utf8Of(JNIEnv* env, jstring s, jsize bytes, xolutil::WipedBytes& text) {
    xolutil::WipedBytes modified(static_cast<std::size_t>(bytes) + 1);
    if (!modified.ok()) throw std::bad_alloc();
    env->GetStringUTFRegion(s, 0, env->GetStringLength(s), modified.get());
    if (env->ExceptionCheck()) return -1;
    return jnib::fromModifiedUtf8(modified.get(), bytes, text.get());
}

bool validate(JNIEnv* env, jstring jLogin, jstring jPassword) {
    if (jLogin == nullptr || jPassword == nullptr)
        return xolutil::validateLogin(nullptr, 0, nullptr, 0);
    const jsize loginBytes = env->GetStringUTFLength(jLogin);
    const jsize passwordBytes = env->GetStringUTFLength(jPassword);
    xolutil::WipedBytes login(static_cast<std::size_t>(loginBytes) + 1);
    xolutil::WipedBytes password(static_cast<std::size_t>(passwordBytes) + 1);
    if (!login.ok() || !password.ok()) throw std::bad_alloc();
    const long l = utf8Of(env, jLogin, loginBytes, login);
    if (l < 0) return false;
    const long p = utf8Of(env, jPassword, passwordBytes, password);
    if (p < 0) return false;
    return xolutil::validateLogin(login.get(), static_cast<std::size_t>(l), password.get(),
                                  static_cast<std::size_t>(p));
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_qev_security_PasswordFile_initJNI(JNIEnv* env, jobject, jobject) {
    return jnib::guard(env, static_cast<jboolean>(JNI_TRUE), [&] {
        xolutil::initValidator(xol::printVersion);
        return static_cast<jboolean>(JNI_TRUE);
    });
}

JNIEXPORT void JNICALL Java_qev_security_PasswordFile_closeJNI(JNIEnv* env, jobject) {
    jnib::guard(env, [&] { xolutil::closeValidator(); });
}

JNIEXPORT jboolean JNICALL Java_qev_security_PasswordFile_osValidateUser(JNIEnv* env, jobject, jstring jLogin,
                                                                         jstring jPassword) {
    return jnib::guard(env, static_cast<jboolean>(JNI_FALSE), [&] {
        return validate(env, jLogin, jPassword) ? static_cast<jboolean>(JNI_TRUE) : static_cast<jboolean>(JNI_FALSE);
    });
}

JNIEXPORT void JNICALL Java_qev_security_PasswordFile_getAvailOSLogins(JNIEnv* env, jobject, jobject jLogins) {
    jnib::guard(env, [&] {
        if (jLogins == nullptr) return;
        jmethodID addElement = jnib::ObjectClass(env, jLogins).method("addElement", "(Ljava/lang/Object;)V");
        if (addElement == nullptr) return;
        // The walk is closed whatever ends it: a failed string, an exception from the vector.
        struct Walk {
            Walk() { setpwent(); }
            ~Walk() { endpwent(); }
        } walk;
        while (const struct passwd* pw = getpwent()) {
            if (pw->pw_uid <= kMinListedUid) continue;
            std::printf("login = %s\n", pw->pw_name);
            // Valid modified UTF-8 whatever bytes the database holds.
            jstring name = jnib::newJavaString(env, pw->pw_name, static_cast<int>(std::strlen(pw->pw_name)));
            if (name == nullptr) break;
            env->CallVoidMethod(jLogins, addElement, name);
            env->DeleteLocalRef(name);
            if (env->ExceptionCheck()) break;
        }
        std::fflush(stdout);
    });
}

JNIEXPORT jboolean JNICALL Java_qev_security_PasswordFile_haveOsUser(JNIEnv* env, jobject, jstring jLogin) {
    return jnib::guard(env, static_cast<jboolean>(JNI_FALSE), [&] {
        if (jLogin == nullptr) return static_cast<jboolean>(JNI_FALSE);
        const jsize bytes = env->GetStringUTFLength(jLogin);
        xolutil::WipedBytes name(static_cast<std::size_t>(bytes) + 1);
        if (!name.ok()) throw std::bad_alloc();
        const long n = utf8Of(env, jLogin, bytes, name);
        // No login name holds NUL: cut there, it would name another.
        if (n < 0 || std::memchr(name.get(), '\0', static_cast<std::size_t>(n)) != nullptr)
            return static_cast<jboolean>(JNI_FALSE);
        const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        while (getpwnam_r(name.get(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
               buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        return found != nullptr ? static_cast<jboolean>(JNI_TRUE) : static_cast<jboolean>(JNI_FALSE);
    });
}

}  // extern "C"
