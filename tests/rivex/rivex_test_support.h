// Small helpers shared by the suites of the hydrology routines.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Views.h"

namespace rivextest {

// The undefined value, written out here rather than taken from the code under test.
inline constexpr double U = -1.0E38;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bridges hand every routine a message of 199 characters.
inline constexpr int kBridgeMessageLength = 199;

// A caller-owned message buffer, pre-filled with a marker so that a routine that leaves part
// of it unassigned shows up in the whole-buffer checks.
struct MessageBuffer {
    explicit MessageBuffer(int length = kBridgeMessageLength, char fill = '#')
        : chars(static_cast<std::size_t>(length), fill) {}

    views::Text text() { return views::Text(chars.data(), static_cast<int>(chars.size())); }
    std::string_view all() const { return {chars.data(), chars.size()}; }

    // The message as the bridge hands it on: trailing blanks removed.
    std::string trimmed() const { return std::string(views::trimright(all())); }

    // True when the buffer holds exactly `message` followed by blanks to its end.
    bool holds(std::string_view message) const {
        if (message.size() > chars.size()) return false;
        if (all().substr(0, message.size()) != message) return false;
        for (std::size_t i = message.size(); i < chars.size(); ++i)
            if (chars[i] != ' ') return false;
        return true;
    }

    std::vector<char> chars;
};

inline views::Vec<const double> in(const std::vector<double>& v) {
    return views::Vec<const double>(v.data(), static_cast<int>(v.size()));
}
inline views::Vec<double> out(std::vector<double>& v) {
    return views::Vec<double>(v.data(), static_cast<int>(v.size()));
}

// Packed code computed the long way, as routine x 512 + error x 8 + severity.
constexpr int packed(int routine, int error, int severity) { return routine * 512 + error * 8 + severity; }

}  // namespace rivextest
