// Bridge of class com.mrsid.MrSidImageReader: opening and closing images, their size on standard
// output and their number of resolution levels; and the registry of open images that every
// export of the image library looks its handle up in.
#include "OrthoView.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "JniSupport.h"
#include "com_mrsid_MrSidImageReader.h"

namespace orthoview {

namespace {

// The lock guards both the map and the counter. Handles count up from 1 and are not reused, so a
// stale handle finds nothing rather than another image, and 0 and -1 stay free to mean no image.
struct Registry {
    std::mutex lock;
    std::unordered_map<jlong, Reader> readers;
    jlong next = 1;
};

// Built on first use, which C++ makes safe when several threads arrive together.
Registry& registry() {
    static Registry r;
    return r;
}

std::atomic<jlong> mReader{0};

}  // namespace

jlong addReader(Reader reader) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.lock);
    const jlong handle = r.next;
    r.readers.emplace(handle, std::move(reader));
    // The counter moves only after the insertion: if emplace throws, no handle has been used up.
    ++r.next;
    return handle;
}

// The shared pointer is copied under the lock, so the caller's reader outlives both the lock and a
// later removal from the map.
Reader findReader(jlong handle) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.lock);
    const auto it = r.readers.find(handle);
    return it == r.readers.end() ? nullptr : it->second;
}

Reader removeReader(jlong handle) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.lock);
    const auto it = r.readers.find(handle);
    if (it == r.readers.end()) return nullptr;
    // Moving the reader out lets its destruction happen in the caller, after the lock is released,
    // so closing an image does not hold up other lookups. A second removal of the same handle gets
    // null.
    Reader reader = std::move(it->second);
    r.readers.erase(it);
    return reader;
}

void noteReader(jlong handle) { mReader.store(handle, std::memory_order_relaxed); }

}  // namespace orthoview

extern "C" {

JNIEXPORT jlong JNICALL Java_com_mrsid_MrSidImageReader_openFileJ(JNIEnv* env, jobject, jstring path) {
    return jnib::guard(env, jlong{0}, [&]() -> jlong {
        if (path == nullptr) return 0;
        std::string name;
        // On failure the VM's exception is already pending, so the 0 returned here comes with it.
        if (!jnib::fileSystemName(env, path, name)) return 0;
        // A name cut at an embedded NUL would open another file.
        if (std::strlen(name.c_str()) != name.size()) return 0;
        const imagekit::LTFileSpec fileSpec(name.c_str(), nullptr, nullptr);
        auto reader = std::make_shared<imagekit::MrSIDImageReader>(
            fileSpec, false, imagekit::MrSIDMemoryUsage{1}, imagekit::MrSIDStreamUsage{3});
        // A reader is registered only once it has initialized; one that failed is freed on return
        // and never gets a handle.
        if (reader->initialize() != imagekit::statusSuccess) {
            orthoview::noteReader(0);
            return 0;
        }
        const jlong handle = orthoview::addReader(std::move(reader));
        orthoview::noteReader(handle);
        return handle;
    });
}

JNIEXPORT jint JNICALL Java_com_mrsid_MrSidImageReader_closeFileJ(JNIEnv* env, jobject, jlong handle) {
    return jnib::guard(env, jint{0}, [&]() -> jint {
        // Both -1 and 0 name no image, but -1 leaves the noted handle alone while 0 clears it.
        if (handle == -1) return 0;
        if (handle == 0) {
            orthoview::noteReader(0);
            return 0;
        }
        // The reader is destroyed here, or by the last call still using it.
        if (orthoview::removeReader(handle) != nullptr) orthoview::noteReader(0);
        return 0;
    });
}

JNIEXPORT void JNICALL Java_com_mrsid_MrSidImageReader_displayBoundingBox(JNIEnv* env, jobject, jlong handle) {
    jnib::guard(env, [&] {
        const orthoview::Reader reader = orthoview::findReader(handle);
        if (reader == nullptr) return;
        orthoview::noteReader(handle);
        std::printf("Image height=%d width=%d\n\n", static_cast<int>(reader->getHeight()),
                    static_cast<int>(reader->getWidth()));
        // C's stdout has a buffer of its own, apart from Java's System.out; without the flush the
        // line could appear much later than the call.
        std::fflush(stdout);
    });
}

// Returns 0 for an unknown handle, and also when the reader throws, then with a Java exception
// pending.
JNIEXPORT jint JNICALL Java_com_mrsid_MrSidImageReader_getNumLevelsJ(JNIEnv* env, jobject, jlong handle) {
    return jnib::guard(env, jint{0}, [&]() -> jint {
        const orthoview::Reader reader = orthoview::findReader(handle);
        return reader == nullptr ? 0 : static_cast<jint>(reader->getNumLevels());
    });
}

}  // extern "C"
