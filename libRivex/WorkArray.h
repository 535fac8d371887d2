// Work arrays of one routine call: allocated without throwing, freed when the owner leaves scope.
#pragma once

#include <memory>
#include <new>

#include "Views.h"

namespace rivex {

// n values owned for one call. allocate() reports a failed allocation as false (the routine
// turns it into its allocation error); the contents start value-initialised (zeros).
template <class T>
class WorkArray {
public:
    WorkArray() = default;
    explicit WorkArray(int n) { allocate(n); }

    bool allocate(int n) {
        p_.reset();
        n_ = 0;
        if (n < 0) return false;
        p_.reset(new (std::nothrow) T[static_cast<std::size_t>(n > 0 ? n : 1)]());
        if (!p_) return false;
        n_ = n;
        return true;
    }
    void release() {
        p_.reset();
        n_ = 0;
    }
    bool ok() const { return p_ != nullptr; }
    int size() const { return n_; }

    views::Vec<T> vec() const { return views::Vec<T>(p_.get(), n_); }
    T& operator()(int i) const { return vec()(i); }

private:
    std::unique_ptr<T[]> p_;
    int n_ = 0;
};

}  // namespace rivex
