// Bridge of class com.mrsid.LTIImageStage: a scene of an open image at a magnification, read
// into three new byte arrays of the result object (one per band; zeros for bands the image
// does not have), with the scene buffer's geometry beside them.
//
// The request's width and height size the decode buffer, so they are checked before anything
// is allocated: finite, not negative, and width x height at most the length of a Java array.
// A request that fails the check, or an unknown handle, gets -1 and nothing is written. A
// scene the kit cannot read (a bad position or magnification, a scene off the image, a
// decoding failure) still hands back zero-filled arrays and the buffer's fields, as a caller
// that does not look at the result expects, and returns -1.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "JniSupport.h"
#include "JniUtils.h"
#include "OrthoView.h"
#include "com_mrsid_LTIImageStage.h"

namespace {

// The longest Java array a scene band may need: the JVMs keep a few elements of Integer.MAX_VALUE
// for the array header.
constexpr double maxScenePixels = 2147483647.0 - 8.0;

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_mrsid_LTIImageStage_readJ(JNIEnv* env, jobject, jlong handle, jobject request,
                                                          jobject result) {
    return jnib::guard(env, jint{-1}, [&]() -> jint {
        const orthoview::Reader reader = orthoview::findReader(handle);
        if (reader == nullptr) return -1;

        const double x = orthoview::getJdouble(env, request, "mUpperLeftX");
        const double y = orthoview::getJdouble(env, request, "mUpperLeftY");
        const double width = orthoview::getJdouble(env, request, "mWidth");
        const double height = orthoview::getJdouble(env, request, "mHeight");
        const double magnification = orthoview::getJdouble(env, request, "mMagnification");
        if (!(width >= 0.0 && width <= maxScenePixels) || !(height >= 0.0 && height <= maxScenePixels) ||
            !(std::trunc(width) * std::trunc(height) <= maxScenePixels))
            return -1;
        const imagekit::LTIScene scene(x, y, width, height, magnification);

        // One zero-filled block for the three bands: the kit writes the image's bands (at most
        // three) and leaves the rest, and whatever it does not reach, at zero.
        const auto cols = static_cast<unsigned>(width), rows = static_cast<unsigned>(height);
        const std::size_t n = static_cast<std::size_t>(cols) * rows;
        const std::unique_ptr<void, FreeBlock> block(std::calloc(3 * n + 1, 1));
        if (block == nullptr) return -1;
        auto* bytes = static_cast<unsigned char*>(block.get());
        void* bands[3] = {bytes, bytes + n, bytes + 2 * n};
        imagekit::LTISceneBuffer buffer(reader->getPixelProps(), cols, rows, bands);

        const imagekit::Status status = reader->read(scene, buffer);
        // A failed read may have written part of the scene: hand back none of it.
        if (status != imagekit::statusSuccess) std::memset(bytes, 0, 3 * n);

        if (result != nullptr) {
            const jsize p = static_cast<jsize>(buffer.getTotalNumPixels());
            const char* names[3] = {"band1", "band2", "band3"};
            jbyteArray arrays[3] = {};
            for (int k = 0; k < 3; ++k) {
                arrays[k] = env->NewByteArray(p);
                if (arrays[k] == nullptr) return -1;  // OutOfMemoryError pending
                env->SetByteArrayRegion(arrays[k], 0, p, static_cast<const jbyte*>(bands[k]));
            }
            for (int k = 0; k < 3; ++k) {
                orthoview::setJByteArray(env, result, names[k], &arrays[k]);
                env->DeleteLocalRef(arrays[k]);
            }
            orthoview::setJint(env, result, "mTotalNumColumns", static_cast<int>(buffer.getTotalNumCols()));
            orthoview::setJint(env, result, "mTotalNumRows", static_cast<int>(buffer.getTotalNumRows()));
            orthoview::setJint(env, result, "mWindowRowOffset", static_cast<int>(buffer.getWindowRowOffset()));
            orthoview::setJint(env, result, "mWindowColumnOffset", static_cast<int>(buffer.getWindowColOffset()));
            orthoview::setJint(env, result, "mWindowNumRows", static_cast<int>(buffer.getWindowNumRows()));
            orthoview::setJint(env, result, "mWindowNumColumns", static_cast<int>(buffer.getWindowNumCols()));
            orthoview::setJint(env, result, "mTotalNumPixels", static_cast<int>(buffer.getTotalNumPixels()));
            orthoview::setJint(env, result, "mNumBands", static_cast<int>(buffer.getNumBands()));
        }
        return status == imagekit::statusSuccess ? 0 : -1;
    });
}

}  // extern "C"
