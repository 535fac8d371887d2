// Helpers of the utility library's suites: a scratch folder for fixture files, writing bytes and
// big-endian words, and running the outside tools (ncgen, cs2cs) the fixtures and references
// come from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ScratchFolder.h"

namespace xolutiltest {

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class ScratchDir : public hydtest::ScratchFolder {
public:
    ScratchDir() : ScratchFolder("xolutil") {
        if (!ok()) ADD_FAILURE() << "cannot make a scratch folder";
    }
};

// Appends a 32-bit or 16-bit big-endian integer.
inline void put32(std::string& s, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    s += static_cast<char>(u >> 24);
    s += static_cast<char>(u >> 16);
    s += static_cast<char>(u >> 8);
    s += static_cast<char>(u);
}
inline void put16(std::string& s, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    s += static_cast<char>(u >> 8);
    s += static_cast<char>(u);
}

// True when `text` holds `part`; the failure shows both.
inline testing::AssertionResult Contains(const std::string& text, std::string_view part) {
    if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << part << "\" not in:\n" << text;
}

// Standard output of a shell command; a failed start or a nonzero exit fails the test.
inline std::string run(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << "command failed: " << command;
    return out;
}

}  // namespace xolutiltest
