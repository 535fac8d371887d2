/*
 * Carries text and failures across the JNI boundary. Text bound for Java is repaired and
 * re-encoded as modified UTF-8 before the VM reads it, and text from Java is turned back into
 * standard UTF-8 in the caller's string. The two converters work on plain bytes without a JNIEnv;
 * the functions around them size the buffers and release the VM's bytes. A C++ exception in flight
 * or a failed buffer allocation ends as a pending Java exception, raised through one helper.
 */
#include "JniSupport.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <string>

namespace jnib {

void throwNew(JNIEnv* env, const char* cls, const char* msg) {
    // FindClass and ThrowNew may not be called with an exception pending, and keeping the earlier
    // one lets Java see the first failure.
    if (env->ExceptionCheck()) return;
    jclass c = env->FindClass(cls);
    // When the class is not found, FindClass has left its own error pending, so Java still sees a
    // failure.
    if (c != nullptr) env->ThrowNew(c, msg);
}

void rethrowAsJava(JNIEnv* env) noexcept {
    try {
        // Rethrowing needs an exception in flight: called outside a catch handler, this would end
        // the process.
        throw;
    } catch (const std::bad_alloc&) {
        throwNew(env, "java/lang/OutOfMemoryError", "native computation could not allocate memory");
    } catch (const std::exception& e) {
        throwNew(env, "java/lang/RuntimeException", e.what());
    } catch (...) {
        throwNew(env, "java/lang/RuntimeException", "native computation failed");
    }
}

namespace {

void put3(char*& o, unsigned u) {
    *o++ = static_cast<char>(0xE0 | (u >> 12));
    *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int toModifiedUtf8(const char* s, int n, char* out) {
    const auto* b = reinterpret_cast<const unsigned char*>(s);
    char* o = out;
    int i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c == 0) break;
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        // Length of the sequence led by c, and the range its second byte must lie in (which
        // excludes overlong forms, surrogates and code points beyond U+10FFFF).
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        // A stray continuation byte, C0, C1 or F5 to FF leads no sequence. One byte becoming three
        // is the largest growth, hence the 3 * n in the buffer size.
        if (len == 0) {
            put3(o, 0xFFFD);
            ++i;
            continue;
        }
        // The longest well-formed start of the sequence; an ill-formed one is replaced whole
        // by one U+FFFD and the next character starts at the offending byte.
        int k = 1;
        while (k < len && i + k < n) {
            const unsigned char t = b[i + k];
            if (k == 1 ? (t < lo || t > hi) : !continuation(t)) break;
            ++k;
        }
        // For E2 82 41, k stops at 2: one U+FFFD is written, i moves by 2, and 41 is read next as
        // the letter A.
        if (k < len) {
            if (i + k >= n) break;  // the text ends inside the character: cut before it
            put3(o, 0xFFFD);
            i += k;
            continue;
        }
        if (len < 4) {
            for (int j = 0; j < len; ++j) *o++ = static_cast<char>(b[i + j]);
        } else {
            const unsigned cp = ((c & 0x07u) << 18) | ((b[i + 1] & 0x3Fu) << 12) | ((b[i + 2] & 0x3Fu) << 6) |
                                (b[i + 3] & 0x3Fu);
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits 0x3D give D83D and its lower ten
            // 0x200 give DE00.
            put3(o, 0xD800 + ((cp - 0x10000) >> 10));
            put3(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        i += len;
    }
    *o = '\0';
    return static_cast<int>(o - out);
}

int fromModifiedUtf8(const char* m, int n, char* out) {
    const auto* b = reinterpret_cast<const unsigned char*>(m);
    char* o = out;
    int i = 0;
    while (i < n) {
        if (i + 5 < n && b[i] == 0xED && (b[i + 1] & 0xF0) == 0xA0 && continuation(b[i + 2]) && b[i + 3] == 0xED &&
            (b[i + 4] & 0xF0) == 0xB0 && continuation(b[i + 5])) {
            const unsigned hi = ((b[i + 1] & 0x0Fu) << 6) | (b[i + 2] & 0x3Fu);
            const unsigned lo = ((b[i + 4] & 0x0Fu) << 6) | (b[i + 5] & 0x3Fu);
            // ED A0 BD ED B8 80 gives hi 0x3D and lo 0x200, so cp is 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. An unpaired half never gets here and is copied byte by byte.
            const unsigned cp = 0x10000u + (hi << 10) + lo;
            *o++ = static_cast<char>(0xF0u | (cp >> 18));
            *o++ = static_cast<char>(0x80u | ((cp >> 12) & 0x3Fu));
            *o++ = static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu));
            *o++ = static_cast<char>(0x80u | (cp & 0x3Fu));
            i += 6;
        } else if (i + 1 < n && b[i] == 0xC0 && b[i + 1] == 0x80) {
            *o++ = '\0';
            i += 2;
        } else {
            *o++ = static_cast<char>(b[i]);
            ++i;
        }
    }
    *o = '\0';
    return static_cast<int>(o - out);
}

bool javaUtf8(JNIEnv* env, jstring s, std::string& text) {
    const jsize n = env->GetStringUTFLength(s);
    // The extra byte takes the converter's terminator. An allocation that threw after
    // GetStringUTFChars would skip the release; the later resize only shrinks, as the output is
    // never longer than the input.
    text.assign(static_cast<std::size_t>(n) + 1, '\0');  // nothing below allocates while the bytes are held
    const char* m = env->GetStringUTFChars(s, nullptr);
    if (m == nullptr) return false;
    text.resize(static_cast<std::size_t>(fromModifiedUtf8(m, n, text.data())));
    env->ReleaseStringUTFChars(s, m);
    return true;
}

jstring newJavaString(JNIEnv* env, const char* s, int n) {
    if (n < 0) n = 0;
    // Messages fit the stack buffer; a longer text gets a buffer of its own for this call.
    char small[1024];
    char* z = small;
    std::unique_ptr<char[]> big;
    // Up to n = 341 the worst case is 1024 bytes and fits the stack buffer; n = 342 needs 1027 and
    // goes to the heap.
    const std::size_t need = 3 * static_cast<std::size_t>(n) + 1;
    if (need > sizeof small) {
        big.reset(new (std::nothrow) char[need]);
        if (!big) {
            throwNew(env, "java/lang/OutOfMemoryError", "native computation could not allocate memory");
            return nullptr;
        }
        z = big.get();
    }
    toModifiedUtf8(s, n, z);
    return env->NewStringUTF(z);
}

}  // namespace jnib
