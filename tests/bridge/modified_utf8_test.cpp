// Messages handed to Java: UTF-8 text (a file or shape name echoed in a message) arrives as the
// same characters, ill-formed bytes as U+FFFD, and a message cut at its buffer's length is cut
// on a character boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "JniBridge.h"
#include "JniSupport.h"
#include "fake_jni.h"

namespace {

std::string converted(const std::string& bytes) {
    std::string out(3 * bytes.size() + 1, '#');
    const int n = jnib::toModifiedUtf8(bytes.data(), static_cast<int>(bytes.size()), out.data());
    EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
    out.resize(static_cast<std::size_t>(n));
    return out;
}

#define FFFD "\xEF\xBF\xBD"

TEST(ModifiedUtf8, Conversions) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ascii", "Flow 2.5 m3/s", "Flow 2.5 m3/s"},
        {"two-byte character", "Ch\xC3\xA2teau", "Ch\xC3\xA2teau"},
        {"three-byte character", "\xE2\x82\xAC 12", "\xE2\x82\xAC 12"},
        {"last characters of the plane", "\xEF\xBF\xBD\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBF"},
        // U+1D11E is the UTF-16 pair D834 DD1E; each surrogate takes three bytes.
        {"supplementary character", "a\xF0\x9D\x84\x9E" "b", "a\xED\xA0\xB4\xED\xB4\x9E" "b"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
        // The Unicode Standard's example of replacing maximal subparts (chapter 3, U+FFFD
        // substitution): 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64.
        {"maximal subparts", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" FFFD FFFD FFFD "b" FFFD "c" FFFD FFFD "d"},
        {"Latin-1 byte", "caf\xE9 au lait", "caf" FFFD " au lait"},
        {"overlong two bytes", "\xC0\xAF", FFFD FFFD},
        {"overlong three bytes", "\xE0\x80\xAF", FFFD FFFD FFFD},
        {"encoded surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        {"never a lead byte", "\xF5\xFF x", FFFD FFFD " x"},
        {"lead byte before ascii", "\xC3" "A", FFFD "A"},
        {"zero byte ends the text", std::string("ab\0cd", 5), "ab"},
        {"zero byte inside a character", std::string("a\xC3\0b", 4), "a" FFFD},
        {"cut after a two-byte lead", "ab\xC3", "ab"},
        {"cut inside three bytes", "ab\xE2\x82", "ab"},
        {"cut inside four bytes", "ab\xF0\x9D\x84", "ab"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(converted(c.in), c.out);
    }
}

TEST(ModifiedUtf8, MessageCutAtTheBufferEndInsideACharacter) {
    // A message filling the 199 characters whose last character starts at position 198 and
    // needs three bytes: the hand-back ends before it.
    fakejni::Jvm jvm;
    fakejni::Buffer sb{">"};
    jnib::MessageBuffer msg;
    const std::string head(197, 'a');
    std::memcpy(msg.buf, head.data(), head.size());
    std::memcpy(msg.buf + 197, "\xE2\x82\xAC", 2);  // the first two bytes of the euro sign
    {
        jnib::RivexCall call(jvm.env());
        call.appendMessage(sb.j(), 1, msg);
    }
    EXPECT_EQ(sb.text, ">" + head);

    // Trailing blanks go before the conversion; characters before them are kept.
    fakejni::Buffer named;
    jnib::MessageBuffer m2;
    const std::string named_text = "Shape \xC3\x9C" "berlauf   x";
    std::memcpy(m2.buf, named_text.data(), named_text.size());
    {
        jnib::RivexCall call(jvm.env());
        call.appendMessage(named.j(), 1, m2);
    }
    EXPECT_EQ(named.text, named_text);
}

TEST(ModifiedUtf8, LongTextTakesItsOwnBuffer) {
    // Beyond the stack buffer of the hand-back: every character still arrives.
    fakejni::Jvm jvm;
    fakejni::Buffer sb;
    std::string text;
    for (int i = 0; i < 600; ++i) text += "\xC3\xA9";
    {
        jnib::RivexCall call(jvm.env());
        call.appendText(sb.j(), text.data(), static_cast<int>(text.size()));
    }
    EXPECT_EQ(sb.text, text);
    EXPECT_TRUE(jvm.pending.empty());
}

}  // namespace
