// The hydrology bridges as the JVM reaches them: each export looked up in their library.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace fakejni {

// The export `name` of the bridges' library as a function of type F; null, with a test failure
// recorded, when the library or the export cannot be found.
template <class F>
F* bridge(const char* name) {
    static void* lib = dlopen(HYD_RIVEX_BRIDGES, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        ADD_FAILURE() << "cannot load " << HYD_RIVEX_BRIDGES << ": " << dlerror();
        return nullptr;
    }
    auto* f = reinterpret_cast<F*>(dlsym(lib, name));
    if (f == nullptr) ADD_FAILURE() << "no export " << name;
    return f;
}

}  // namespace fakejni
