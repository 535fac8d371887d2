/*
 * Checks the arguments of one bridge call, gives native code access to its arrays and strings, and
 * releases the arrays at the end. The flag ok_ links the steps: after a failure, later checks and
 * pins do nothing, so the first Java exception survives. Arrays obtained are recorded in pins_
 * until unpin hands them back.
 */
#include "JniCall.h"

#include <cstdio>

#include "JniSupport.h"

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
    // The null check comes first because GetArrayLength must not be given a null array.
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
    // The table is checked before the elements are fetched, so none are obtained without a slot
    // from which unpin can release them.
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
    // After a failure the result is a null pointer with length 0, so callers must check the call's
    // state before using the view.
    auto* p = static_cast<double*>(pin(a, true, nullptr, len));
    return views::Vec<double>(p, static_cast<int>(len));
}

views::Vec<int> Call::ints(jintArray a) {
    jsize len = 0;
    auto* p = static_cast<int*>(pin(a, false, nullptr, len));
    return views::Vec<int>(p, static_cast<int>(len));
}

// Only the address is kept here. The value is read in unpin, so source must stay alive until then,
// and the array needs at least one element.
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
    // The returned view refers to this slot, so it must not outlive the Call.
    std::string& text = strings_[nstrings_++];
    if (!javaUtf8(env_, s, text)) {
        ok_ = false;  // the VM's OutOfMemoryError is pending
        return {};
    }
    return text;
}

// Mode 0 copies the elements back and frees them. That happens even when storeOutputs is false,
// which holds back only the integers registered through intOut.
void Call::unpin(bool storeOutputs) {
    for (int i = 0; i < count_; ++i) {
        Pin& p = pins_[i];
        if (p.isDouble) {
            env_->ReleaseDoubleArrayElements(static_cast<jdoubleArray>(p.array), static_cast<jdouble*>(p.elems), 0);
        } else {
            // The store must precede the release, which copies the elements to Java.
            if (storeOutputs && p.source != nullptr) static_cast<jint*>(p.elems)[0] = *p.source;
            env_->ReleaseIntArrayElements(static_cast<jintArray>(p.array), static_cast<jint*>(p.elems), 0);
        }
    }
    // With the count at zero, a second call releases nothing twice.
    count_ = 0;
}

}  // namespace jnib
