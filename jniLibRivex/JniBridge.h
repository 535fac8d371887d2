// The calling pattern shared by every bridge of the hydrology library.
//
// A bridge checks its Java arguments before it pins anything (a null or short array is the
// caller's programming error and becomes a Java exception, with no routine called and nothing
// written), pins its arrays in a fixed order, calls one routine, releases every array with
// copy-back in the order of pinning (so when the caller hands one array in two places, the
// last release wins), storing each one-element int output just before its array's release,
// and finally appends a non-empty message to the caller's StringBuffer. The int outputs are
// stored only by the explicit release() after the routine ran: when a pin fails (or anything
// else ends the call early) the destructor releases the arrays without storing them, so the
// caller's error code is not made to claim a computation that never happened.
#pragma once

#include <jni.h>

#include "JniSupport.h"

#include <cstring>
#include <string_view>

#include "Views.h"

namespace jnib {

// The routine's message buffer: 199 blanks and a terminating zero byte.
struct MessageBuffer {
    static constexpr int kLength = 199;
    char buf[kLength + 1];
    MessageBuffer() {
        std::memset(buf, ' ', kLength);
        buf[kLength] = '\0';
    }
    views::Text text() { return views::Text(buf, kLength); }
};

class Call {
public:
    explicit Call(JNIEnv* env) : env_(env) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() { unpin(false); }

    // Argument checks; after the first violation the rest are skipped and ok() is false.
    void need(jobject o, const char* name);
    void need(jarray a, const char* name, long long minLength);

    bool ok() const { return ok_; }

    // Pinning. A failed pin leaves its exception pending, ok() false and an empty view.
    views::Vec<double> doubles(jdoubleArray a);
    views::Vec<int> ints(jintArray a);
    // Pins a one-element int[] output whose element 0 receives *source just before release.
    void intOut(jintArray a, const int* source);
    // A string's modified UTF-8 bytes and their count, held until release (strings are released
    // before the arrays, in the order they were taken). A failure leaves its exception pending,
    // ok() false and an empty text.
    std::string_view chars(jstring s);

    // After the routine has run: releases every string, then every pinned array with mode 0, in
    // pinning order, storing each int output just before its array's release. Idempotent.
    void release() { unpin(true); }

    // Appends the trimmed message to the StringBuffer when the code is not 0.
    void appendMessage(jobject sb, int errorcode, const MessageBuffer& msg);
    // Appends text (trimmed of trailing blanks) whatever any code says.
    void appendText(jobject sb, const char* text, int length);

private:
    struct Pin {
        jarray array;
        void* elems;
        bool isDouble;
        const int* source;
    };
    static constexpr int kMaxPins = 16;
    struct Chars {
        jstring string;
        const char* bytes;
    };
    static constexpr int kMaxStrings = 5;  // the transform's five shape codes

    void* pin(jarray a, bool isDouble, const int* source, jsize& length);
    void unpin(bool storeOutputs);

    JNIEnv* env_;
    bool ok_ = true;
    Pin pins_[kMaxPins];
    int count_ = 0;
    Chars strings_[kMaxStrings];
    int nstrings_ = 0;
};

// Count a routine will touch: negative counts touch nothing.
inline long long count(jint n) { return n > 0 ? n : 0; }

}  // namespace jnib
