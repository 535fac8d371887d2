#include "JniBridge.h"

#include <cstdio>
#include <cstring>

namespace jnib {

void Call::need(jobject o, const char* name) {
    if (!ok_) return;
    if (o == nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "%s is null", name);
        throwNew(env_, "java/lang/NullPointerException", text);
        ok_ = false;
    }
}

void Call::need(jarray a, const char* name, long long minLength) {
    if (!ok_) return;
    need(static_cast<jobject>(a), name);
    if (!ok_) return;
    const jsize len = env_->GetArrayLength(a);
    if (len < minLength) {
        char text[200];
        std::snprintf(text, sizeof text, "%s has length %d, needs at least %lld", name, static_cast<int>(len),
                      minLength);
        throwNew(env_, "java/lang/IllegalArgumentException", text);
        ok_ = false;
    }
}

void* Call::pin(jarray a, bool isDouble, const int* source, jsize& length) {
    length = 0;
    if (!ok_) return nullptr;
    if (count_ == kMaxPins) {
        throwNew(env_, "java/lang/IllegalStateException", "too many arrays pinned by one bridge call");
        ok_ = false;
        return nullptr;
    }
    length = env_->GetArrayLength(a);
    void* e = isDouble ? static_cast<void*>(env_->GetDoubleArrayElements(static_cast<jdoubleArray>(a), nullptr))
                       : static_cast<void*>(env_->GetIntArrayElements(static_cast<jintArray>(a), nullptr));
    if (e == nullptr) {
        ok_ = false;  // the VM's OutOfMemoryError is pending
        length = 0;
        return nullptr;
    }
    pins_[count_++] = Pin{a, e, isDouble, source};
    return e;
}

views::Vec<double> Call::doubles(jdoubleArray a) {
    jsize len = 0;
    auto* p = static_cast<double*>(pin(a, true, nullptr, len));
    return views::Vec<double>(p, static_cast<int>(len));
}

views::Vec<int> Call::ints(jintArray a) {
    jsize len = 0;
    auto* p = static_cast<int*>(pin(a, false, nullptr, len));
    return views::Vec<int>(p, static_cast<int>(len));
}

void Call::intOut(jintArray a, const int* source) {
    jsize len = 0;
    pin(a, false, source, len);
}

std::string_view Call::chars(jstring s) {
    if (!ok_) return {};
    if (nstrings_ == kMaxStrings) {
        throwNew(env_, "java/lang/IllegalStateException", "too many strings held by one bridge call");
        ok_ = false;
        return {};
    }
    const char* bytes = env_->GetStringUTFChars(s, nullptr);
    if (bytes == nullptr) {
        ok_ = false;  // the VM's OutOfMemoryError is pending
        return {};
    }
    Chars& held = strings_[nstrings_++];
    held.string = s;
    held.bytes = bytes;
    held.converted.clear();
    const int n = static_cast<int>(std::strlen(bytes));
    // Only a surrogate half (lead byte ED) or the two-byte U+0000 (C0 80) spell a character
    // differently in modified UTF-8; most texts are handed on as the VM gave them.
    if (std::memchr(bytes, '\xED', static_cast<std::size_t>(n)) == nullptr &&
        std::memchr(bytes, '\xC0', static_cast<std::size_t>(n)) == nullptr)
        return std::string_view(bytes, static_cast<std::size_t>(n));
    held.converted.resize(static_cast<std::size_t>(n) + 1);
    held.converted.resize(static_cast<std::size_t>(fromModifiedUtf8(bytes, n, held.converted.data())));
    return held.converted;
}

void Call::unpin(bool storeOutputs) {
    for (int i = 0; i < nstrings_; ++i) env_->ReleaseStringUTFChars(strings_[i].string, strings_[i].bytes);
    nstrings_ = 0;
    for (int i = 0; i < count_; ++i) {
        Pin& p = pins_[i];
        if (p.isDouble) {
            env_->ReleaseDoubleArrayElements(static_cast<jdoubleArray>(p.array), static_cast<jdouble*>(p.elems), 0);
        } else {
            if (storeOutputs && p.source != nullptr) static_cast<jint*>(p.elems)[0] = *p.source;
            env_->ReleaseIntArrayElements(static_cast<jintArray>(p.array), static_cast<jint*>(p.elems), 0);
        }
    }
    count_ = 0;
}

void Call::appendText(jobject sb, const char* text, int length) {
    if (env_->ExceptionCheck()) return;
    jclass cls = env_->GetObjectClass(sb);
    jmethodID append = env_->GetMethodID(cls, "append", "(Ljava/lang/String;)Ljava/lang/StringBuffer;");
    if (append == nullptr) return;  // NoSuchMethodError stays pending for the caller
    int n = length;
    while (n > 0 && text[n - 1] == ' ') --n;
    jstring s = newJavaString(env_, text, n);
    if (s == nullptr) return;
    env_->CallObjectMethod(sb, append, s);
}

void Call::appendMessage(jobject sb, int errorcode, const MessageBuffer& msg) {
    if (errorcode == 0) return;
    appendText(sb, msg.buf, MessageBuffer::kLength);
}

}  // namespace jnib
