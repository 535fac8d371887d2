// GDAL's own read of a scene's window, beside which the image bridge is timed: the dataset stays
// open between reads, and each read fills a band-sequential buffer of its own with one
// GDALDatasetRasterIO of the first three bands, GDAL choosing the overview for the buffer's size.
#include <gdal.h>
#include <jni.h>

#include <cstdint>
#include <cstdlib>

extern "C" {

JNIEXPORT jlong JNICALL Java_OrthoViewTiming_gdalOpen(JNIEnv* env, jclass, jstring path) {
    const char* p = env->GetStringUTFChars(path, nullptr);
    if (p == nullptr) return 0;
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(p, GA_ReadOnly);
    env->ReleaseStringUTFChars(path, p);
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(ds));
}

JNIEXPORT void JNICALL Java_OrthoViewTiming_gdalClose(JNIEnv*, jclass, jlong ds) {
    GDALClose(reinterpret_cast<GDALDatasetH>(static_cast<std::intptr_t>(ds)));
}

// Reads the window (x, y, w, h) of the full image into bufW x bufH pixels of three bands; returns
// a sum of samples (so that no read goes unused), -1 on failure.
JNIEXPORT jlong JNICALL Java_OrthoViewTiming_gdalRead(JNIEnv*, jclass, jlong ds, jint x, jint y, jint w, jint h,
                                                      jint bufW, jint bufH) {
    const std::size_t n = static_cast<std::size_t>(bufW) * static_cast<std::size_t>(bufH);
    auto* buf = static_cast<unsigned char*>(std::malloc(3 * n));
    if (buf == nullptr) return -1;
    int bands[3] = {1, 2, 3};
    const CPLErr err = GDALDatasetRasterIO(reinterpret_cast<GDALDatasetH>(static_cast<std::intptr_t>(ds)), GF_Read, x,
                                           y, w, h, buf, bufW, bufH, GDT_Byte, 3, bands, 1, bufW,
                                           static_cast<GSpacing>(n));
    jlong sum = 0;
    for (std::size_t i = 0; i < 3 * n; i += 4093) sum += buf[i];
    std::free(buf);
    return err == CE_None ? sum : -1;
}

}  // extern "C"
