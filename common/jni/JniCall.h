// The calling pattern of a bridge that pins Java arrays for one computation.
//
// A bridge checks its Java arguments before it pins anything (a null or short array is the
// caller's programming error and becomes a Java exception, with no routine called and nothing
// written), pins its arrays in a fixed order, calls one routine and releases every array with
// copy-back in the order of pinning (so when the caller hands one array in two places, the
// last release wins), storing each one-element int output just before its array's release.
// The int outputs are stored only by the explicit release() after the routine ran: when a pin
// fails (or anything else ends the call early) the destructor releases the arrays without
// storing them, so the caller's error code is not made to claim a computation that never
// happened. Each library keeps its own way of reporting failures around this core.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

#include "Views.h"

namespace jnib {

class Call {
public:
    explicit Call(JNIEnv* env) : env_(env) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() { unpin(false); }

    // Argument checks; after the first violation the rest are skipped and ok() is false. A null
    // throws NullPointerException, a short array IllegalArgumentException, naming the parameter.
    void need(jobject o, const char* name);
    void need(jarray a, const char* name, long long minLength);

    bool ok() const { return ok_; }

    // Pinning. A failed pin leaves its exception pending, ok() false and an empty view.
    views::Vec<double> doubles(jdoubleArray a);
    views::Vec<int> ints(jintArray a);
    // Pins a one-element int[] output whose element 0 receives *source just before release.
    void intOut(jintArray a, const int* source);
    // A string's text as standard UTF-8 (javaUtf8: a character beyond U+FFFF is its four-byte
    // sequence, U+0000 a zero byte inside the text), held until the call ends. A failure leaves
    // its exception pending, ok() false and an empty text.
    std::string_view chars(jstring s);

    // After the routine has run: releases every pinned array with mode 0, in pinning order,
    // storing each int output just before its array's release. Idempotent.
    void release() { unpin(true); }

protected:
    JNIEnv* env() const { return env_; }

private:
    struct Pin {
        jarray array;
        void* elems;
        bool isDouble;
        const int* source;
    };
    static constexpr int kMaxPins = 16;
    static constexpr int kMaxStrings = 5;

    void* pin(jarray a, bool isDouble, const int* source, jsize& length);
    void unpin(bool storeOutputs);

    JNIEnv* env_;
    bool ok_ = true;
    Pin pins_[kMaxPins];
    int count_ = 0;
    std::string strings_[kMaxStrings];
    int nstrings_ = 0;
};

// Count a routine will touch: negative counts touch nothing.
inline long long count(jint n) { return n > 0 ? n : 0; }

}  // namespace jnib
