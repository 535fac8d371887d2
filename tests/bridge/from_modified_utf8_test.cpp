// File names from Java: the VM's modified UTF-8 back to the UTF-8 the file system spells.
#include <gtest/gtest.h>

#include <string>

#include "JniSupport.h"

namespace {

std::string fromjava(const std::string& bytes) {
    std::string out(bytes.size() + 1, '#');
    const int n = jnib::fromModifiedUtf8(bytes.data(), static_cast<int>(bytes.size()), out.data());
    EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TEST(FromModifiedUtf8, Conversions) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ascii", "/data/basin.dat", "/data/basin.dat"},
        {"two- and three-byte characters", "Ch\xC3\xA2teau-\xE2\x82\xAC", "Ch\xC3\xA2teau-\xE2\x82\xAC"},
        // U+1D11E is the UTF-16 pair D834 DD1E; U+10FFFF the pair DBFF DFFF.
        {"supplementary character", "a\xED\xA0\xB4\xED\xB4\x9E" "b", "a\xF0\x9D\x84\x9E" "b"},
        {"largest code point", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"encoded U+0000", std::string("a\xC0\x80" "b"), std::string("a\0b", 3)},
        // A half without its partner is left as it came (no file name can hold it).
        {"lone high surrogate", "\xED\xA0\xB4x", "\xED\xA0\xB4x"},
        {"pair cut short", "\xED\xA0\xB4\xED\xB4", "\xED\xA0\xB4\xED\xB4"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fromjava(c.in), c.out) << c.what;
}

TEST(FromModifiedUtf8, UndoesTheConversionToJava) {
    const std::string texts[] = {"/tmp/r\xC3\xA9sultat-\xF0\x9F\x8C\x8A.out", "\xE6\xB2\xB3/\xF4\x8F\xBF\xBF",
                                 "plain.txt"};
    for (const std::string& t : texts) {
        std::string java(3 * t.size() + 1, '#');
        java.resize(static_cast<std::size_t>(jnib::toModifiedUtf8(t.data(), static_cast<int>(t.size()), java.data())));
        EXPECT_EQ(fromjava(java), t);
    }
}

}  // namespace
