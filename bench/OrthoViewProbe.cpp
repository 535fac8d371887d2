// GDAL's own reads of a scene's window, beside which the image bridge is timed: the dataset stays
// open between reads (opened with the thread count asked for, as the kit opens GeoTIFFs), and each
// read fills a band-sequential buffer of its own with one GDALDatasetRasterIO of the first three
// bands, GDAL choosing the overview for the buffer's size. The floor read adds what the bridge's
// copy design costs beyond GDAL: three new Java byte arrays of the scene's size, each filled by
// SetByteArrayRegion.
#include <gdal.h>
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ImageKit.h"

namespace {

GDALDatasetH dataset(jlong ds) { return reinterpret_cast<GDALDatasetH>(static_cast<std::intptr_t>(ds)); }

// Reads the window (x, y, w, h) of the full image into bufW x bufH pixels of three bands at buf.
bool readWindow(jlong ds, jint x, jint y, jint w, jint h, jint bufW, jint bufH, unsigned char* buf) {
    int bands[3] = {1, 2, 3};
    return GDALDatasetRasterIO(dataset(ds), GF_Read, x, y, w, h, buf, bufW, bufH, GDT_Byte, 3, bands, 1, bufW,
                               static_cast<GSpacing>(bufW) * bufH) == CE_None;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_OrthoViewTiming_gdalOpen(JNIEnv* env, jclass, jstring path, jint threads) {
    const char* p = env->GetStringUTFChars(path, nullptr);
    if (p == nullptr) return 0;
    GDALAllRegister();
    const std::string option = "NUM_THREADS=" + std::to_string(threads);
    const char* options[] = {option.c_str(), nullptr};
    GDALDatasetH ds = GDALOpenEx(p, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr);
    env->ReleaseStringUTFChars(path, p);
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(ds));
}

JNIEXPORT void JNICALL Java_OrthoViewTiming_gdalClose(JNIEnv*, jclass, jlong ds) { GDALClose(dataset(ds)); }

// The decoding threads of the image kit.
JNIEXPORT jint JNICALL Java_OrthoViewTiming_kitThreads(JNIEnv*, jclass) { return imagekit::decodeThreads(); }

// Empties GDAL's block cache of every dataset, the bridge's included, so that the next read
// decodes all its blocks.
JNIEXPORT void JNICALL Java_OrthoViewTiming_flushBlockCache(JNIEnv*, jclass) {
    while (GDALFlushCacheBlock()) {
    }
}

// GDAL's read alone; returns a sum of samples (so that no read goes unused), -1 on failure.
JNIEXPORT jlong JNICALL Java_OrthoViewTiming_gdalRead(JNIEnv*, jclass, jlong ds, jint x, jint y, jint w, jint h,
                                                      jint bufW, jint bufH) {
    const std::size_t n = static_cast<std::size_t>(bufW) * static_cast<std::size_t>(bufH);
    auto* buf = static_cast<unsigned char*>(std::malloc(3 * n));
    if (buf == nullptr) return -1;
    const bool ok = readWindow(ds, x, y, w, h, bufW, bufH, buf);
    jlong sum = 0;
    for (std::size_t i = 0; i < 3 * n; i += 4093) sum += buf[i];
    std::free(buf);
    return ok ? sum : -1;
}

// GDAL's read and its three bands in three new Java arrays, each filled by one SetByteArrayRegion;
// the arrays made before the read, as the bridge makes them, or after it. Null on failure.
JNIEXPORT jobjectArray JNICALL Java_OrthoViewTiming_floorRead(JNIEnv* env, jclass, jlong ds, jint x, jint y, jint w,
                                                              jint h, jint bufW, jint bufH, jboolean arraysFirst) {
    const auto n = static_cast<jsize>(bufW * bufH);
    jclass byteArray = env->FindClass("[B");
    jobjectArray out = byteArray == nullptr ? nullptr : env->NewObjectArray(3, byteArray, nullptr);
    if (out == nullptr) return nullptr;
    auto arrays = [&] {
        for (int k = 0; k < 3; ++k) {
            jbyteArray a = env->NewByteArray(n);
            if (a == nullptr) return false;
            env->SetObjectArrayElement(out, k, a);
            env->DeleteLocalRef(a);
        }
        return true;
    };
    if (arraysFirst && !arrays()) return nullptr;
    auto* buf = static_cast<unsigned char*>(std::malloc(3 * static_cast<std::size_t>(n)));
    bool ok = buf != nullptr && readWindow(ds, x, y, w, h, bufW, bufH, buf) && (arraysFirst || arrays());
    for (int k = 0; ok && k < 3; ++k) {
        auto a = static_cast<jbyteArray>(env->GetObjectArrayElement(out, k));
        env->SetByteArrayRegion(a, 0, n, reinterpret_cast<const jbyte*>(buf) + static_cast<std::size_t>(k) * n);
        env->DeleteLocalRef(a);
    }
    std::free(buf);
    return ok ? out : nullptr;
}

}  // extern "C"
