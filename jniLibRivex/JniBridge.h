// The calling pattern shared by every bridge of the hydrology library: the shared pins and checks
// (JniCall.h), and the hand-back of the routine's message, which is appended to the caller's
// StringBuffer, trimmed of trailing blanks, when the error code is not 0.
#pragma once

#include <jni.h>

#include <cstring>

#include "JniCall.h"
#include "JniSupport.h"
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

class RivexCall : public Call {
public:
    using Call::Call;

    // Appends the trimmed message to the StringBuffer when the code is not 0.
    void appendMessage(jobject sb, int errorcode, const MessageBuffer& msg);
    // Appends text (trimmed of trailing blanks) whatever any code says.
    void appendText(jobject sb, const char* text, int length);
};

}  // namespace jnib
