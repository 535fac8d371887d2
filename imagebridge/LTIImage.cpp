// Bridge of class com.mrsid.LTIImage: size, magnification range and georeference of an open
// image. A handle that names no open image gets each call's failure result: 0 (0.0) from the
// size and magnification queries, -1 from the sizes at a magnification and the georeference.
#include <climits>

#include "JniSupport.h"
#include "JniUtils.h"
#include "OrthoView.h"
#include "com_mrsid_LTIImage.h"

namespace {

// Width (or height) of the image at a magnification; -1 when the kit rejects the magnification.
jint dimsAtMag(JNIEnv* env, jlong handle, double magnification, bool wantWidth) {
    return jnib::guard(env, jint{-1}, [&]() -> jint {
        // This shared pointer keeps the reader alive until the call ends, even if another thread
        // closes the handle meanwhile.
        const orthoview::Reader reader = orthoview::findReader(handle);
        if (reader == nullptr) return -1;
        unsigned width = 0, height = 0;
        if (reader->getDimsAtMag(magnification, width, height) != imagekit::statusSuccess) return -1;
        const unsigned d = wantWidth ? width : height;
        // A size above INT_MAX has no jint value: 3000000000 would reach Java as -1294967296, so
        // it is reported as -1 instead.
        return d <= INT_MAX ? static_cast<jint>(d) : -1;
    });
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_mrsid_LTIImage_getWidthJ(JNIEnv* env, jobject, jlong handle) {
    // The 0 given to guard is also the result when the body throws; only then is a Java exception
    // pending, which tells it from an unknown handle.
    return jnib::guard(env, jint{0}, [&]() -> jint {
        const orthoview::Reader reader = orthoview::findReader(handle);
        return reader == nullptr ? 0 : static_cast<jint>(reader->getWidth());
    });
}

JNIEXPORT jint JNICALL Java_com_mrsid_LTIImage_getHeightJ(JNIEnv* env, jobject, jlong handle) {
    return jnib::guard(env, jint{0}, [&]() -> jint {
        const orthoview::Reader reader = orthoview::findReader(handle);
        return reader == nullptr ? 0 : static_cast<jint>(reader->getHeight());
    });
}

// Copies the reader's georeference into the double fields of geo. The setters skip a null object
// or a missing field silently, so 0 means that the handle was found, not that every field was
// stored.
JNIEXPORT jint JNICALL Java_com_mrsid_LTIImage_getGeoCoordJ(JNIEnv* env, jobject, jlong handle, jobject geo) {
    return jnib::guard(env, jint{-1}, [&]() -> jint {
        const orthoview::Reader reader = orthoview::findReader(handle);
        if (reader == nullptr) return -1;
        imagekit::LTIGeoCoord geoCoord;
        geoCoord = reader->getGeoCoord();
        // These names must match the Java class's fields: a renamed field would simply keep its
        // old value, with no error.
        orthoview::setJdouble(env, geo, "xUL", geoCoord.getX());
        orthoview::setJdouble(env, geo, "yUL", geoCoord.getY());
        orthoview::setJdouble(env, geo, "xRot", geoCoord.getXRot());
        orthoview::setJdouble(env, geo, "yRot", geoCoord.getYRot());
        orthoview::setJdouble(env, geo, "xRes", geoCoord.getXRes());
        orthoview::setJdouble(env, geo, "yRes", geoCoord.getYRes());
        return 0;
    });
}

JNIEXPORT jint JNICALL Java_com_mrsid_LTIImage_getDimsAtMagWidth(JNIEnv* env, jobject, jlong handle,
                                                                jdouble magnification) {
    return dimsAtMag(env, handle, magnification, true);
}

// Width and height are separate calls, each with its own handle lookup, so a close between them
// can give a valid width and a height of -1.
JNIEXPORT jint JNICALL Java_com_mrsid_LTIImage_getDimsAtMagHeight(JNIEnv* env, jobject, jlong handle,
                                                                 jdouble magnification) {
    return dimsAtMag(env, handle, magnification, false);
}

JNIEXPORT jdouble JNICALL Java_com_mrsid_LTIImage_getMinMagnificationJ(JNIEnv* env, jobject, jlong handle) {
    // The type of the fallback sets guard's return type: with a plain int 0 here, a magnification
    // of 0.5 would be cut to 0.
    return jnib::guard(env, jdouble{0.0}, [&]() -> jdouble {
        const orthoview::Reader reader = orthoview::findReader(handle);
        return reader == nullptr ? 0.0 : reader->getMinMagnification();
    });
}

JNIEXPORT jdouble JNICALL Java_com_mrsid_LTIImage_getMaxMagnificationJ(JNIEnv* env, jobject, jlong handle) {
    // As for the minimum, 0.0 stands for an unknown handle, so callers should test for it before
    // using the two as a range.
    return jnib::guard(env, jdouble{0.0}, [&]() -> jdouble {
        const orthoview::Reader reader = orthoview::findReader(handle);
        return reader == nullptr ? 0.0 : reader->getMaxMagnification();
    });
}

}  // extern "C"
