// Locale-free number text of the culvert messages.
#include "CulvertText.h"

#include <charconv>
#include <cmath>

namespace sluice {

namespace {

template <class T>
std::string shortest(T v) {
    // Caught before to_chars, which would spell these "nan" and "inf"; a NaN's sign is dropped.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Kept as float: 0.1f gives "0.1", whereas widened to double it would give "0.10000000149011612".
std::string c_number_text(float v) { return shortest(v); }

std::string c_number_text(double v) { return shortest(v); }

std::string c_fixed_text(float v, int decimals, int width) {
    std::string text;
    if (!std::isfinite(v)) {
        text = shortest(v);
    } else {
        char buf[128];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        // to_chars reports text too long for buf here, and it becomes asterisks too.
        if (r.ec != std::errc()) return std::string(static_cast<std::size_t>(width), '*');
        text.assign(buf, r.ptr);
    }
    if (text.size() > static_cast<std::size_t>(width))
        return std::string(static_cast<std::size_t>(width), '*');
    // The check above keeps this unsigned subtraction from wrapping; 2.5 with 2 decimals in width
    // 6 gets two leading spaces.
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

}  // namespace sluice
