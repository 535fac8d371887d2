/*
 * Hands a routine's blank-padded message to the caller's StringBuffer: appendMessage filters on
 * the error code, then appendText trims the text and calls the Java append method.
 */
#include "JniBridge.h"

#include <string_view>

namespace jnib {

void RivexCall::appendText(jobject sb, const char* text, int length) {
    JNIEnv* e = env();
    // JNI forbids method lookups and string creation while an exception is pending.
    if (e->ExceptionCheck()) return;
    jclass cls = e->GetObjectClass(sb);
    jmethodID append = e->GetMethodID(cls, "append", "(Ljava/lang/String;)Ljava/lang/StringBuffer;");
    if (append == nullptr) return;  // NoSuchMethodError stays pending for the caller
    const std::string_view trimmed = views::trimright(std::string_view(text, length > 0 ? length : 0));
    jstring s = newJavaString(e, trimmed.data(), static_cast<int>(trimmed.size()));
    if (s == nullptr) return;
    e->CallObjectMethod(sb, append, s);
}

void RivexCall::appendMessage(jobject sb, int errorcode, const MessageBuffer& msg) {
    if (errorcode == 0) return;
    appendText(sb, msg.buf, MessageBuffer::kLength);
}

}  // namespace jnib
