// Decoding in the image-kit layer: damaged files fail, GDAL's messages reach standard output
// however many there are, and blocks decoded on several threads are the bytes of one.
#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ImageKit.h"
#include "image_kit_test_support.h"

namespace {

using namespace imagekit;
using namespace imagekittest;

// A file cut to `keep` of its bytes, beside it under a new name.
std::string truncated(const std::string& path, const std::string& name, double keep) {
    const std::string cut = (folder() / name).string();
    std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, static_cast<std::uintmax_t>(keep * static_cast<double>(std::filesystem::file_size(path))));
    return cut;
}

const std::string& plainJpeg() {
    static const std::string path = copyTo(memImage(300, 200, 3), "JPEG", "plain.jpg");
    return path;
}

TEST(ImageKitDecode, CutFilesFailToReadWhereGdalWouldInventThePixels) {
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"plain JPEG", truncated(plainJpeg(), "cut.jpg", 0.5)},
        {"PNG", truncated(copyTo(memImage(300, 200, 3), "PNG", "whole.png"), "cut.png", 0.5)},
        {"GeoTIFF", truncated(makeImage("whole.tif", 300, 200, 3, {}), "cut.tif", 0.5)},
    };
    for (const Case& c : cases) {
        Opened img(c.path);
        ASSERT_EQ(img.status, statusSuccess) << c.what << ": the header is whole";
        Scene s(img.reader.getPixelProps(), 300, 200);
        // Again and again: a decoder that reports the damage once does not make the next read good.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(img.reader.read(LTIScene(0, 0, 300, 200, 1.0), *s.buffer), statusDecodeFailed) << c.what << i;
            EXPECT_EQ(s.buffer->getWindowNumRows(), 0u) << c.what;
        }
        // The part before the cut is whole.
        Scene top(img.reader.getPixelProps(), 300, 20);
        EXPECT_EQ(img.reader.read(LTIScene(0, 0, 300, 20, 1.0), *top.buffer), statusSuccess) << c.what;
    }
    // GDAL's own read of the cut JPEG succeeds, with libjpeg's grey past the cut.
    GDALDatasetH ds = GDALOpen(cases[0].path.c_str(), GA_ReadOnly);
    std::vector<unsigned char> grey(300 * 200 * 3);
    EXPECT_EQ(GDALDatasetRasterIO(ds, GF_Read, 0, 0, 300, 200, grey.data(), 300, 200, GDT_Byte, 3, nullptr, 0, 0, 0),
              CE_None);
    GDALClose(ds);
    // The whole JPEG reads.
    Opened whole(plainJpeg());
    Scene s(whole.reader.getPixelProps(), 300, 200);
    EXPECT_EQ(whole.reader.read(LTIScene(0, 0, 300, 200, 1.0), *s.buffer), statusSuccess);
}

TEST(ImageKitDecode, GdalsMessagesGoToStandardOutputWithoutALimit) {
    // GDAL's own handler writes to the error stream and falls silent after 1,000 messages. Those
    // of GDAL's decoding threads too: a cut GeoTIFF, its tiles read on several threads.
    const std::string tiff = truncated(makeImage("messages.tif", 300, 200, 3, {}), "messages-cut.tif", 0.5);
    Opened cutTiff(tiff);
    ASSERT_EQ(cutTiff.status, statusSuccess);
    Scene all(cutTiff.reader.getPixelProps(), 300, 200);
    const Output tiles = captureOutput([&] { cutTiff.reader.read(LTIScene(0, 0, 300, 200, 1.0), *all.buffer); });
    EXPECT_EQ(tiles.err, "");
    EXPECT_NE(tiles.out.find("GDAL error 1: "), std::string::npos);

    const std::string cut = truncated(plainJpeg(), "messages.jpg", 0.5);
    Opened img(cut);
    ASSERT_EQ(img.status, statusSuccess);
    Scene s(img.reader.getPixelProps(), 300, 200);
    constexpr int reads = 1100;
    const Output o = captureOutput([&] {
        for (int i = 0; i < reads; ++i) img.reader.read(LTIScene(0, 0, 300, 200, 1.0), *s.buffer);
    });
    EXPECT_EQ(o.err, "");
    std::istringstream lines(o.out);
    int premature = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("GDAL error 1: ", 0), 0u) << line;
        if (line == "GDAL error 1: libjpeg: Premature end of JPEG file") ++premature;
    }
    EXPECT_EQ(premature, reads);
}

// The number of threads of the process.
int threadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// ... when the test program started, before any kit call.
const int initialThreads = threadCount();

TEST(ImageKitDecode, BlocksDecodedOnSeveralThreadsAreTheBytesOfOne) {
    // A JPEG-compressed GeoTIFF of 64 tiles, with its half-resolution overview, and a JPEG 2000
    // file of 12 tiles (whose resolution levels are its overviews).
    const std::string tiff = copyTo(memImage(1024, 768, 3), "GTiff", "jpeg-tiles.tif",
                                    {"COMPRESS=JPEG", "TILED=YES", "BLOCKXSIZE=128", "BLOCKYSIZE=96"});
    {
        GDALDatasetH ds = GDALOpen(tiff.c_str(), GA_Update);
        int two = 2;
        ASSERT_EQ(GDALBuildOverviews(ds, "AVERAGE", 1, &two, 0, nullptr, nullptr, nullptr), CE_None);
        GDALClose(ds);
    }
    const std::string jp2 =
        copyTo(memImage(1024, 768, 3), "JP2OpenJPEG", "tiles.jp2", {"BLOCKXSIZE=256", "BLOCKYSIZE=256", "QUALITY=50"});
    struct Case {
        const std::string& path;
        double mag;
        int overview;  // GDAL's read of the level: -1 the full resolution
        unsigned cols, rows;
    };
    const Case cases[] = {{tiff, 1.0, -1, 1024, 768}, {tiff, 0.5, 0, 512, 384}, {jp2, 1.0, -1, 1024, 768},
                          {jp2, 0.5, 0, 512, 384}};
    for (const Case& c : cases) {
        Opened img(c.path);
        ASSERT_EQ(img.status, statusSuccess) << c.path;
        Scene s(img.reader.getPixelProps(), c.cols, c.rows);
        ASSERT_EQ(img.reader.read(LTIScene(0, 0, c.cols, c.rows, c.mag), *s.buffer), statusSuccess) << c.path;
        // GDAL's read on one thread.
        CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", "1");
        for (int b = 1; b <= 3; ++b)
            EXPECT_EQ(s.planes[static_cast<std::size_t>(b - 1)],
                      gdalWindow(c.path, b, c.overview, 0, 0, static_cast<int>(c.cols), static_cast<int>(c.rows)))
                << c.path << " at " << c.mag << ", band " << b;
        CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", nullptr);
    }
    EXPECT_GE(decodeThreads(), 1);
    EXPECT_LE(decodeThreads(), 4);
    if (decodeThreads() > 1) {
        EXPECT_GT(threadCount(), initialThreads) << "GDAL's decoding threads";
    }
}

}  // namespace
