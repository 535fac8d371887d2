// One-based array and text views shared by the computation routines.
//
// The hydrologic methods are written with 1-based indices (flows at times 1..n, table rows
// 1..m); these views keep that indexing so a formula reads as the method states it, while
// the storage stays an ordinary caller-owned C array. A view never owns or allocates.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace views {

// A text without its trailing blanks: how a blank-padded field or message is read.
constexpr std::string_view trimright(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Vector of n elements, a(i) is element i for 1 <= i <= n.
template <class T>
struct Vec {
    T* p = nullptr;
    int n = 0;

    constexpr Vec() = default;
    constexpr Vec(T* data, int count) : p(data), n(count) {}
    // A writable view also serves where a routine only reads.
    template <class U>
        requires std::is_same_v<const U, T> && (!std::is_same_v<U, T>)
    constexpr Vec(Vec<U> v) : p(v.p), n(v.n) {}

    T& operator()(int i) const {
        assert(i >= 1 && i <= n);
        return p[i - 1];
    }
    int size() const { return n; }
    T* data() const { return p; }
};

// Column-major table of rows x cols, t(i, j) is row i of column j, first index fastest.
template <class T>
struct Mat {
    T* p = nullptr;
    int rows = 0;
    int cols = 0;

    constexpr Mat() = default;
    constexpr Mat(T* data, int r, int c) : p(data), rows(r), cols(c) {}

    T& operator()(int i, int j) const {
        assert(i >= 1 && i <= rows && j >= 1 && j <= cols);
        return p[static_cast<std::ptrdiff_t>(j - 1) * rows + (i - 1)];
    }
    // Column j as a vector of the rows.
    Vec<T> col(int j) const {
        assert(j >= 1 && j <= cols);
        return Vec<T>(p + static_cast<std::ptrdiff_t>(j - 1) * rows, rows);
    }
};

// Fixed-length, blank-padded text: len characters, no terminator. t(i) is character i.
struct Text {
    char* p = nullptr;
    int len = 0;

    constexpr Text() = default;
    constexpr Text(char* data, int length) : p(data), len(length) {}

    char& operator()(int i) const {
        assert(i >= 1 && i <= len);
        return p[i - 1];
    }

    // Position of the last non-blank character, 0 when all blank.
    int trimmed() const {
        return static_cast<int>(trimright(std::string_view(p, static_cast<std::size_t>(len))).size());
    }

    // Assign a text: copy what fits, blank-fill the rest.
    void assign(const char* s, int slen) const {
        int m = slen < len ? slen : len;
        if (m > 0) std::memmove(p, s, static_cast<std::size_t>(m));
        if (len > m) std::memset(p + m, ' ', static_cast<std::size_t>(len - m));
    }
    void assign(const char* s) const { assign(s, static_cast<int>(std::strlen(s))); }
    void blank() const {
        if (len > 0) std::memset(p, ' ', static_cast<std::size_t>(len));
    }
};

}  // namespace views
