// The image-kit layer against GDAL's own reads of the same files, which the tests write with
// GDAL's API in a temporary folder.
#include <gdal.h>
#include <gdal_utils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ImageKit.h"
#include "image_kit_test_support.h"

namespace {

using namespace imagekit;
using namespace imagekittest;

// Each test writes a small image with GDAL, opens it through the kit and compares sizes,
// georeference, status codes or pixels with what GDAL reports for the same file or with values
// worked out by hand. Opened carries the reader and the status of its opening; Scene carries a
// buffer and the band planes behind it, which a read fills and gdalWindow's bytes are checked
// against. The status is asserted before a good image is used, and a dataset that was changed is
// closed before the kit opens the file.
TEST(ImageKit, GeometryLevelsAndGeoreferenceAreGdals) {
    // Overviews by 2 and 4 beside the full image make three levels, hence the smallest
    // magnification of 0.25. The odd sizes make rounding visible: 101 x 75 becomes 51 x 38 at one
    // half and 26 x 19 at one quarter.
    const std::string path = makeImage("geometry.tif", 101, 75, 3, {2, 4});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    EXPECT_EQ(img.reader.getWidth(), 101u);
    EXPECT_EQ(img.reader.getHeight(), 75u);
    EXPECT_EQ(img.reader.getNumLevels(), 3);
    EXPECT_EQ(img.reader.getMinMagnification(), 0.25);
    EXPECT_EQ(img.reader.getMaxMagnification(), 1.0);
    EXPECT_EQ(img.reader.getPixelProps().getNumBands(), 3u);
    const LTIGeoCoord& g = img.reader.getGeoCoord();
    EXPECT_EQ(g.getX(), 300000.0);
    EXPECT_EQ(g.getY(), 4500000.0);
    EXPECT_EQ(g.getXRes(), 0.5);
    EXPECT_EQ(g.getYRes(), -0.5);
    EXPECT_EQ(g.getXRot(), 0.0);
    EXPECT_EQ(g.getYRot(), 0.0);

    // Each level's size is that of GDAL's overview.
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    // The kit's level k has magnification 2 to the power -k, while GDAL numbers overviews from 0
    // without the full resolution, so level 1 is overview 0.
    for (int k = 1; k <= 2; ++k) {
        GDALRasterBandH ov = GDALGetOverview(GDALGetRasterBand(ds, 1), k - 1);
        unsigned w = 0, h = 0;
        ASSERT_EQ(img.reader.getDimsAtMag(std::ldexp(1.0, -k), w, h), statusSuccess);
        EXPECT_EQ(static_cast<int>(w), GDALGetRasterBandXSize(ov));
        EXPECT_EQ(static_cast<int>(h), GDALGetRasterBandYSize(ov));
    }
    GDALClose(ds);
}

TEST(ImageKit, SizesAtAMagnificationRoundUpAndIgnoreDecimalNoise) {
    // The short side of 7 shows the rounding: at 0.3 it is 2.1 and becomes 3, at 0.5 it is 3.5 and
    // becomes 4. The long side shows the noise: the binary 0.1 times 1000 lies a hair above 100,
    // and a strict round-up of it would give 101. However small the magnification, a side keeps at
    // least one pixel, as 1e-12 shows.
    const std::string path = makeImage("sizes.tif", 1000, 7, 1, {});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    struct Case {
        double mag;
        unsigned w, h;
    };
    // 0.1 and 0.3 are a little above and below their decimal values in binary.
    for (const Case& c : {Case{1.0, 1000, 7}, Case{0.1, 100, 1}, Case{0.3, 300, 3}, Case{0.5, 500, 4},
                          Case{0.0015, 2, 1}, Case{2.0, 2000, 14}, Case{1e-12, 1, 1}}) {
        unsigned w = 0, h = 0;
        ASSERT_EQ(img.reader.getDimsAtMag(c.mag, w, h), statusSuccess) << c.mag;
        EXPECT_EQ(w, c.w) << c.mag;
        EXPECT_EQ(h, c.h) << c.mag;
    }
    // 3e6 is refused for its size, as 1000 columns would become 3e9, more than an int holds. The
    // others are zero, negative or not finite.
    for (double mag : {0.0, -1.0, kNaN, kInf, -kInf, 3e6}) {
        // Marker values that no result would give by chance: a refused magnification must leave
        // both outputs as they were.
        unsigned w = 11, h = 12;
        EXPECT_EQ(img.reader.getDimsAtMag(mag, w, h), statusBadMagnification) << mag;
        EXPECT_EQ(w, 11u);
        EXPECT_EQ(h, 12u);
    }
}

TEST(ImageKit, AReadAtAnOverviewsMagnificationDecodesThatOverview) {
    // The overviews are built, then the full resolution is overwritten with 255: a read at 1/2
    // or 1/4 that went through the full image would see 255.
    const std::string path = makeImage("stale.tif", 64, 48, 1, {2, 4});
    {
        GDALDatasetH ds = GDALOpen(path.c_str(), GA_Update);
        std::vector<unsigned char> white(64 * 48, 255);
        // Writing pixels to the band does not rebuild its overviews, so they keep the old picture
        // and differ from the full resolution from here on.
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 64, 48, white.data(), 64, 48, GDT_Byte, 0, 0),
                  CE_None);
        // Closing flushes the white pixels to the file; the kit's reader opens it afresh below and
        // must find them there.
        GDALClose(ds);
    }
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    for (int k : {1, 2}) {
        // Both sides divide by 4 without remainder, so the shift gives the exact level sizes: 32 x
        // 24 and 16 x 12.
        const unsigned w = 64u >> k, h = 48u >> k;
        Scene s(img.reader.getPixelProps(), w, h);
        ASSERT_EQ(img.reader.read(LTIScene(0, 0, w, h, std::ldexp(1.0, -k)), *s.buffer), statusSuccess);
        EXPECT_EQ(s.planes[0], gdalWindow(path, 1, k - 1, 0, 0, static_cast<int>(w), static_cast<int>(h)));
    }
    // The counterpart at full resolution: it must see 255, which proves that the overwriting took
    // effect and that the overview comparisons above mean something.
    Scene full(img.reader.getPixelProps(), 8, 8);
    ASSERT_EQ(img.reader.read(LTIScene(3, 3, 8, 8, 1.0), *full.buffer), statusSuccess);
    EXPECT_EQ(full.planes[0], std::vector<unsigned char>(64, 255));
}

TEST(ImageKit, BandsMayLieAnywhereAndTheWindowSaysWhatWasFilled) {
    const std::string path = makeImage("window.tif", 40, 30, 3, {2});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    // Three separate band allocations, preset to 0xAB: what the scene does not reach keeps it.
    Scene s(img.reader.getPixelProps(), 20, 10, 0xAB);
    // Before any read the window is the whole buffer.
    EXPECT_EQ(s.buffer->getWindowNumCols(), 20u);
    EXPECT_EQ(s.buffer->getWindowNumRows(), 10u);
    EXPECT_EQ(s.buffer->getTotalBSQData()[2], s.planes[2].data());
    // The scene starts at column 28 and row -4 of a 40 x 30 image. Columns 28 to 39 exist, so 12
    // of the 20 are filled from the left edge; rows -4 to -1 do not, so filling starts at buffer
    // row 4 and covers image rows 0 to 5.
    ASSERT_EQ(img.reader.read(LTIScene(28, -4, 20, 10, 1.0), *s.buffer), statusSuccess);
    EXPECT_EQ(s.buffer->getWindowRowOffset(), 4u);
    EXPECT_EQ(s.buffer->getWindowColOffset(), 0u);
    EXPECT_EQ(s.buffer->getWindowNumRows(), 6u);
    EXPECT_EQ(s.buffer->getWindowNumCols(), 12u);
    for (int b = 1; b <= 3; ++b) {
        // GDAL is asked just for the part on the image, 12 x 6 pixels from column 28 and row 0, so
        // its rows are 12 long while the plane's are 20.
        const std::vector<unsigned char> gdal = gdalWindow(path, b, -1, 28, 0, 12, 6);
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 20; ++col) {
                const bool inside = row >= 4 && col < 12;
                // Buffer row 4 is GDAL's row 0. At row 5, column 3 the expected byte is GDAL's
                // number 1 * 12 + 3 = 15.
                const unsigned char expect = inside ? gdal[static_cast<std::size_t>((row - 4) * 12 + col)] : 0xAB;
                EXPECT_EQ(s.planes[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(row * 20 + col)], expect)
                    << "band " << b << " at " << col << "," << row;
            }
    }
    // A failed read fills no window.
    EXPECT_EQ(img.reader.read(LTIScene(100, 0, 20, 10, 1.0), *s.buffer), statusBadScene);
    // The earlier successful read left a 12 x 6 window, so zeros here show that a failure resets
    // it and stale pixels cannot pass for new ones.
    EXPECT_EQ(s.buffer->getWindowNumRows(), 0u);
    EXPECT_EQ(s.buffer->getWindowNumCols(), 0u);
}

TEST(ImageKit, ScenesThatDoNotFitTheBufferOrTheImageAreRefused) {
    const std::string path = makeImage("refuse.tif", 40, 30, 3, {});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    // Every scene below is measured against this 10 x 10 buffer. A scene must have its exact size,
    // so one column fewer is refused just as one more is.
    Scene s(img.reader.getPixelProps(), 10, 10);
    struct Case {
        const char* what;
        LTIScene scene;
        Status status;
    };
    // The two scenes off the image touch its edge without overlapping it: row 30 is the first one
    // past the last row, and columns -10 to -1 end just before column 0. A bad magnification has a
    // status of its own, apart from that of a bad position or size.
    const Case cases[] = {
        {"wider than the buffer", LTIScene(0, 0, 11, 10, 1.0), statusBadScene},
        {"narrower than the buffer", LTIScene(0, 0, 9, 10, 1.0), statusBadScene},
        {"below the image", LTIScene(0, 30, 10, 10, 1.0), statusBadScene},
        {"left of the image", LTIScene(-10, 0, 10, 10, 1.0), statusBadScene},
        {"x NaN", LTIScene(kNaN, 0, 10, 10, 1.0), statusBadScene},
        {"y beyond an int", LTIScene(0, 3e9, 10, 10, 1.0), statusBadScene},
        {"width NaN", LTIScene(0, 0, kNaN, 10, 1.0), statusBadScene},
        {"negative height", LTIScene(0, 0, 10, -10, 1.0), statusBadScene},
        {"magnification 0", LTIScene(0, 0, 10, 10, 0.0), statusBadMagnification},
        {"magnification NaN", LTIScene(0, 0, 10, 10, kNaN), statusBadMagnification},
    };
    for (const Case& c : cases) EXPECT_EQ(img.reader.read(c.scene, *s.buffer), c.status) << c.what;
    // A buffer of another pixel than the image's.
    Scene one(LTIPixel(1), 10, 10);
    // The size fits and only the band count differs, one against the image's three.
    EXPECT_EQ(img.reader.read(LTIScene(0, 0, 10, 10, 1.0), *one.buffer), statusBadScene);
    // After all the refusals the first plane still holds its initial zeros, so no refused read
    // wrote to it.
    EXPECT_EQ(s.planes[0], std::vector<unsigned char>(100, 0));
}

TEST(ImageKit, InitializeRefusesWhatItCannotReadAsEightBitBands) {
    const std::string text = (folder() / "notes.txt").string();
    std::FILE* f = std::fopen(text.c_str(), "w");
    // Writing through a null stream would crash the whole test program, so the test ends here if
    // the file cannot be made.
    ASSERT_NE(f, nullptr);
    std::fputs("not an image\n", f);
    std::fclose(f);
    EXPECT_EQ(Opened(text).status, statusCannotOpen);
    EXPECT_EQ(Opened((folder() / "missing.tif").string()).status, statusCannotOpen);
    // GDAL reads these two files well, but their samples are wider than eight bits; hence a status
    // other than that of a file that cannot be opened.
    EXPECT_EQ(Opened(makeImage("sixteen.tif", 8, 8, 1, {}, GDT_UInt16)).status, statusUnsupportedPixel);
    EXPECT_EQ(Opened(makeImage("float.tif", 8, 8, 3, {}, GDT_Float32)).status, statusUnsupportedPixel);

    // A reader that failed, or was never initialised, has no image to measure or read.
    Opened failed(text);
    unsigned w = 5, h = 5;
    EXPECT_EQ(failed.reader.getDimsAtMag(1.0, w, h), statusNotInitialized);
    EXPECT_EQ(failed.reader.getWidth(), 0u);
    EXPECT_EQ(failed.reader.getNumLevels(), 0);
    // The buffer is valid in itself, with its pixel given outright as one band, so the missing
    // image is the only ground for refusing the read.
    Scene s(LTIPixel(1), 2, 2);
    EXPECT_EQ(failed.reader.read(LTIScene(0, 0, 2, 2, 1.0), *s.buffer), statusNotInitialized);
}

TEST(ImageKit, FilePathsGivenInPartsAreJoinedBySlashes) {
    makeImage("parts.tif", 9, 6, 3, {});
    // The folder and the name go in as separate parts; the width of 9 shows that they led to the
    // file written above.
    Opened img(folder().string(), "parts.tif");
    ASSERT_EQ(img.status, statusSuccess);
    EXPECT_EQ(img.reader.getWidth(), 9u);
}

TEST(ImageKit, ABufferOverTheScenesWindowOnTheImageHoldsThePixelsOfAWholeBuffer) {
    const std::string path = makeImage("memory.tif", 40, 30, 3, {2});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    for (const double mag : {1.0, 0.5, 0.3}) {
        // Six columns lie left of the image, which leaves 18, and the rows start at 2. The levels
        // are 40 x 30, 20 x 15 and 12 x 9, so the window is 18 x 28, 18 x 13 and 12 x 7: the small
        // level cuts the columns too.
        const LTIScene scene(-6, 2, 24, 30, mag);
        SceneWindow w;
        ASSERT_EQ(img.reader.getSceneWindow(scene, w), statusSuccess) << mag;
        unsigned levelCols = 0, levelRows = 0;
        ASSERT_EQ(img.reader.getDimsAtMag(mag, levelCols, levelRows), statusSuccess);
        EXPECT_EQ(w.colOffset, 6u);
        EXPECT_EQ(w.rowOffset, 0u);
        EXPECT_EQ(w.cols, std::min(18u, levelCols));
        EXPECT_EQ(w.rows, std::min(30u, levelRows - 2));

        Scene whole(img.reader.getPixelProps(), 24, 30);
        // This buffer still stands for 24 x 30 pixels, but its planes hold only the window w, with
        // rows w.cols long. The read must place pixels by that shorter row and not by the total
        // width.
        Scene part(img.reader.getPixelProps(), 24, 30, w, 0xCD);
        ASSERT_EQ(img.reader.read(scene, *whole.buffer), statusSuccess);
        ASSERT_EQ(img.reader.read(scene, *part.buffer), statusSuccess);
        EXPECT_EQ(part.buffer->getTotalNumCols(), 24u);
        EXPECT_EQ(part.buffer->getWindowColOffset(), w.colOffset);
        EXPECT_EQ(part.buffer->getWindowNumRows(), w.rows);
        // The same image pixel lies at different places in the two buffers. At full magnification,
        // row 1 and column 2 of the window is byte 1 * 18 + 2 = 20 of the part and byte 1 * 24 + 2
        // + 6 = 32 of the whole.
        for (unsigned b = 0; b < 3; ++b)
            for (unsigned row = 0; row < w.rows; ++row)
                for (unsigned col = 0; col < w.cols; ++col)
                    ASSERT_EQ(part.planes[b][row * w.cols + col],
                              whole.planes[b][(row + w.rowOffset) * 24 + col + w.colOffset])
                        << mag << " band " << b << " at " << col << "," << row;
    }
    // Memory that does not hold the whole part on the image is refused, and nothing written.
    Scene small(img.reader.getPixelProps(), 24, 30, SceneWindow{0, 6, 10, 18}, 0xCD);
    // Each plane has 180 bytes for 18 x 10 pixels, while this scene covers 18 x 28 = 504 on the
    // image. The read must refuse rather than fill the rows that fit.
    EXPECT_EQ(img.reader.read(LTIScene(-6, 2, 24, 30, 1.0), *small.buffer), statusBadScene);
    EXPECT_EQ(small.planes[0], std::vector<unsigned char>(180, 0xCD));
}

// GDAL's own expansion of an image's palette to red, green and blue (gdal_translate -expand rgb),
// of the full resolution or of an overview; band b of it.
std::vector<unsigned char> gdalExpanded(const std::string& path, int overview, int band) {
    // With this open option GDAL presents the chosen overview as if it were the full image, so the
    // translation needs no other change. A negative number passes no option and keeps the full
    // resolution.
    const std::string level = "OVERVIEW_LEVEL=" + std::to_string(overview);
    const char* open[] = {level.c_str(), nullptr};
    GDALDatasetH src = GDALOpenEx(path.c_str(), GDAL_OF_RASTER, nullptr, overview < 0 ? nullptr : open, nullptr);
    const char* args[] = {"-of", "MEM", "-expand", "rgb", nullptr};
    GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args), nullptr);
    // The result lives in memory only, so its name is empty. The options serve this one call and
    // are freed after it, while both datasets stay open until the band has been copied out.
    GDALDatasetH rgb = GDALTranslate("", src, options, nullptr);
    GDALTranslateOptionsFree(options);
    const int cols = GDALGetRasterXSize(rgb), rows = GDALGetRasterYSize(rgb);
    std::vector<unsigned char> out(static_cast<std::size_t>(cols) * rows);
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(rgb, band), GF_Read, 0, 0, cols, rows, out.data(), cols, rows,
                           GDT_Byte, 0, 0),
              CE_None);
    GDALClose(rgb);
    GDALClose(src);
    return out;
}

TEST(ImageKit, PaletteImagesAreRedGreenAndBlueThroughTheirColourTable) {
    // Indices 0 to 255 over a table whose entry i is (i, 255 - i, 7i mod 256): of 200 entries in
    // the GeoTIFF, which holds 256 (GDAL fills the rest with black), of 256 in the PNG, which
    // holds no index beyond its table.
    auto paletted = [](int cols, int rows, int entries) {
        GDALDatasetH mem = memImage(cols, rows, 1);
        GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
        for (int i = 0; i < entries; ++i) {
            // The product is taken before the mask, so entry 100 is (100, 155, 188), from 700 - 2
            // * 256 = 188. Three different formulas make a mix-up of the bands show.
            const GDALColorEntry e{static_cast<short>(i), static_cast<short>(255 - i), static_cast<short>(7 * i & 255), 255};
            GDALSetColorEntry(table, i, &e);
        }
        GDALSetRasterColorTable(GDALGetRasterBand(mem, 1), table);
        GDALDestroyColorTable(table);
        return mem;
    };
    const std::string tiff =
        copyTo(paletted(64, 48, 200), "GTiff", "palette.tif", {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"});
    {
        GDALDatasetH ds = GDALOpen(tiff.c_str(), GA_Update);
        int two = 2;
        // Nearest picks existing indices. An average of two indices would name an unrelated entry
        // of the table.
        ASSERT_EQ(GDALBuildOverviews(ds, "NEAREST", 1, &two, 0, nullptr, nullptr, nullptr), CE_None);
        GDALClose(ds);
    }
    const std::string png = copyTo(paletted(64, 48, 256), "PNG", "palette.png");
    for (const std::string& path : {tiff, png}) {
        Opened img(path);
        ASSERT_EQ(img.status, statusSuccess) << path;
        EXPECT_EQ(img.reader.getPixelProps().getNumBands(), 3u);
        Scene s(img.reader.getPixelProps(), 64, 48);
        ASSERT_EQ(img.reader.read(LTIScene(0, 0, 64, 48, 1.0), *s.buffer), statusSuccess);
        for (int b = 1; b <= 3; ++b) EXPECT_EQ(s.planes[b - 1], gdalExpanded(path, -1, b)) << path << " band " << b;
        // Independent of GDAL: the table's own entries, and black beyond its end.
        for (const int at : {0, 5, 49, 50, 345, 3071}) {  // indices 0, 20, 196, 200, 255, 167
            // The position is turned back into a column and row of the 64-pixel-wide image: 345 is
            // column 25 of row 5. The sample there is the index that was written, before any
            // colour.
            const int i = sample(at % 64, at / 64, 1);
            const bool inTable = i < 200 || path == png;
            // Index 196 gives (196, 59, 92) in both files. Index 200 is (200, 55, 120) in the PNG
            // but black in the GeoTIFF, whose table was set up to 199.
            const int expect[3] = {inTable ? i : 0, inTable ? 255 - i : 0, inTable ? 7 * i & 255 : 0};
            for (int b = 0; b < 3; ++b) EXPECT_EQ(s.planes[b][at], expect[b]) << path << " index " << i;
        }
    }
    // The overview and a magnification between levels: indices picked, then looked up.
    Opened img(tiff);
    Scene half(img.reader.getPixelProps(), 32, 24);
    ASSERT_EQ(img.reader.read(LTIScene(0, 0, 32, 24, 0.5), *half.buffer), statusSuccess);
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(half.planes[b - 1], gdalExpanded(tiff, 0, b)) << "band " << b;
    // At 0.3 the sides are 19.2 and 14.4, which round up to 20 x 15, so the scene covers the whole
    // level.
    Scene between(img.reader.getPixelProps(), 20, 15);
    ASSERT_EQ(img.reader.read(LTIScene(0, 0, 20, 15, 0.3), *between.buffer), statusSuccess);
    // The full-resolution reds serve as the set of permitted values. None is 200 or more, as those
    // indices are black in this file.
    const std::vector<unsigned char> red = gdalExpanded(tiff, -1, 1);
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 20; ++col) {
            const unsigned char r = between.planes[0][static_cast<std::size_t>(row * 20 + col)];
            // Each resampled pixel is the colour of some pixel of the image, never a blend.
            EXPECT_NE(std::find(red.begin(), red.end(), r), red.end());
        }
}

TEST(ImageKit, AlphaBandsAreNoColour) {
    struct Case {
        const char* what;
        std::string path;
        unsigned bands;  // the colour bands, read as bands 1 to `bands` of the file
    };
    const Case cases[] = {
        {"grey and alpha GeoTIFF", copyTo(memImage(20, 10, 2), "GTiff", "grey-alpha.tif", {"ALPHA=YES"}), 1},
        {"grey and alpha PNG", copyTo(memImage(20, 10, 2), "PNG", "grey-alpha.png"), 1},
        {"RGBA PNG", copyTo(memImage(20, 10, 4), "PNG", "rgba.png"), 3},
    };
    for (const Case& c : cases) {
        GDALDatasetH ds = GDALOpen(c.path.c_str(), GA_ReadOnly);
        // This makes sure of the premise: GDAL itself must mark the last band as alpha, or the
        // band counts below would prove nothing.
        EXPECT_EQ(GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, GDALGetRasterCount(ds))), GCI_AlphaBand)
            << c.what;
        GDALClose(ds);
        Opened img(c.path);
        ASSERT_EQ(img.status, statusSuccess) << c.what;
        EXPECT_EQ(img.reader.getPixelProps().getNumBands(), c.bands) << c.what;
        Scene s(img.reader.getPixelProps(), 20, 10);
        ASSERT_EQ(img.reader.read(LTIScene(0, 0, 20, 10, 1.0), *s.buffer), statusSuccess) << c.what;
        // Alpha is the last band, so the colours keep their places and plane b is band b + 1 of
        // the file.
        for (unsigned b = 0; b < c.bands; ++b)
            EXPECT_EQ(s.planes[b], gdalWindow(c.path, static_cast<int>(b) + 1, -1, 0, 0, 20, 10)) << c.what;
    }
}

}  // namespace
