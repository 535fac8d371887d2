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

// Zeroes the bytes of the three bands that the read did not write: all of them after a failure;
// else the bands the image does not have and, in the others, what lies around the window.
void zeroUnwritten(unsigned char* const bands[3], const imagekit::LTISceneBuffer& buffer, bool read) {
    const std::size_t cols = buffer.getTotalNumCols(), rows = buffer.getTotalNumRows();
    const std::size_t top = buffer.getWindowRowOffset(), left = buffer.getWindowColOffset();
    const std::size_t bottom = top + buffer.getWindowNumRows(), right = left + buffer.getWindowNumCols();
    for (unsigned k = 0; k < 3; ++k) {
        unsigned char* band = bands[k];
        if (!read || k >= buffer.getNumBands() || bottom == top || right == left) {
            std::memset(band, 0, cols * rows);
            continue;
        }
        std::memset(band, 0, top * cols);
        for (std::size_t row = top; row < bottom; ++row) {
            std::memset(band + row * cols, 0, left);
            std::memset(band + row * cols + right, 0, cols - right);
        }
        std::memset(band + bottom * cols, 0, (rows - bottom) * cols);
    }
}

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

        // One block for the three bands. The kit writes the image's bands (at most three) within
        // the buffer's window; the rest, and all of it after a failed read, which may have written
        // part of the scene, is handed back as zeros.
        const auto cols = static_cast<unsigned>(width), rows = static_cast<unsigned>(height);
        const std::size_t n = static_cast<std::size_t>(cols) * rows;
        const std::unique_ptr<void, FreeBlock> block(std::malloc(3 * n + 1));
        if (block == nullptr) return -1;
        auto* bytes = static_cast<unsigned char*>(block.get());
        unsigned char* const planes[3] = {bytes, bytes + n, bytes + 2 * n};
        void* bands[3] = {planes[0], planes[1], planes[2]};
        imagekit::LTISceneBuffer buffer(reader->getPixelProps(), cols, rows, bands);

        const imagekit::Status status = reader->read(scene, buffer);
        zeroUnwritten(planes, buffer, status == imagekit::statusSuccess);

        if (result != nullptr) {
            const jsize p = static_cast<jsize>(buffer.getTotalNumPixels());
            const char* names[3] = {"band1", "band2", "band3"};
            jbyteArray arrays[3] = {};
            for (int k = 0; k < 3; ++k) {
                arrays[k] = env->NewByteArray(p);
                if (arrays[k] == nullptr) return -1;  // OutOfMemoryError pending
                env->SetByteArrayRegion(arrays[k], 0, p, reinterpret_cast<const jbyte*>(planes[k]));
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
