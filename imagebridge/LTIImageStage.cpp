// Bridge of class com.mrsid.LTIImageStage: a scene of an open image at a magnification, read
// into three new byte arrays of the result object (one per band; zeros for bands the image
// does not have), with the scene buffer's geometry beside them.
//
// The request's width and height size the arrays, so they are checked before anything is
// allocated: finite, not negative, and width x height at most the length of a Java array. A
// request that fails the check, or an unknown handle, gets -1 and nothing is written. The Java
// arrays come next, before any native memory: the JVM refuses what it cannot hold at once, with
// an OutOfMemoryError, and its arrays come zeroed. Only the part of the scene on the image is
// then decoded, into native memory of that part's size (which the kit bounds), and copied into
// the arrays. A scene the kit cannot read (a bad position or magnification, a scene off the
// image, a part on it beyond the kit's bound, a decoding failure) still hands back zero-filled
// arrays and the buffer's fields, as a caller that does not look at the result expects, and
// returns -1.
#include <cmath>
#include <cstdlib>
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
    void operator()(unsigned char* p) const { std::free(p); }
};

// The three band arrays of a scene, deleted as local references when the call ends.
struct BandArrays {
    JNIEnv* env;
    jbyteArray arrays[3] = {};
    ~BandArrays() {
        for (jbyteArray a : arrays)
            if (a != nullptr) env->DeleteLocalRef(a);
    }
};

// Copies the window's pixels of one band (window.rows x window.cols bytes, row by row) into a
// Java array of the whole scene, `cols` pixels a row.
void copyWindow(JNIEnv* env, jbyteArray array, const unsigned char* band, const imagekit::SceneWindow& window,
                unsigned cols) {
    const auto* bytes = reinterpret_cast<const jbyte*>(band);
    const jsize top = static_cast<jsize>(window.rowOffset) * static_cast<jsize>(cols);
    if (window.cols == cols) {
        env->SetByteArrayRegion(array, top, static_cast<jsize>(window.rows * window.cols), bytes);
        return;
    }
    for (unsigned row = 0; row < window.rows; ++row)
        env->SetByteArrayRegion(array, top + static_cast<jsize>(row * cols + window.colOffset),
                                static_cast<jsize>(window.cols), bytes + static_cast<std::size_t>(row) * window.cols);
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
        const auto cols = static_cast<unsigned>(width), rows = static_cast<unsigned>(height);
        const auto pixels = static_cast<jsize>(static_cast<std::size_t>(cols) * rows);

        BandArrays arrays{env};
        if (result != nullptr) {
            for (jbyteArray& a : arrays.arrays) {
                a = env->NewByteArray(pixels);
                if (a == nullptr) return -1;  // OutOfMemoryError pending
            }
        }

        // The part of the scene on the image, decoded into memory of its size, the image's bands
        // (at most three) one after the other.
        const imagekit::LTIScene scene(x, y, width, height, magnification);
        const imagekit::LTIPixel& pixel = reader->getPixelProps();
        imagekit::SceneWindow window;
        imagekit::Status status = reader->getSceneWindow(scene, window);
        std::unique_ptr<unsigned char, FreeBlock> block;
        unsigned char* planes[3] = {};
        const std::size_t n = static_cast<std::size_t>(window.cols) * window.rows;
        if (status == imagekit::statusSuccess) {
            block.reset(static_cast<unsigned char*>(std::malloc(pixel.getNumBands() * n)));
            if (block == nullptr) {
                status = imagekit::statusTooLarge;
                window = imagekit::SceneWindow{};
            }
            for (unsigned k = 0; block != nullptr && k < pixel.getNumBands(); ++k) planes[k] = block.get() + k * n;
        }
        void* bands[3] = {planes[0], planes[1], planes[2]};
        imagekit::LTISceneBuffer buffer(pixel, cols, rows, window, bands);
        if (status == imagekit::statusSuccess) status = reader->read(scene, buffer);

        if (result != nullptr) {
            if (status == imagekit::statusSuccess)
                for (unsigned k = 0; k < pixel.getNumBands(); ++k)
                    copyWindow(env, arrays.arrays[k], planes[k], window, cols);
            const char* names[3] = {"band1", "band2", "band3"};
            for (int k = 0; k < 3; ++k) orthoview::setJByteArray(env, result, names[k], &arrays.arrays[k]);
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
