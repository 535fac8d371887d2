// The image-kit layer against GDAL's own reads of the same files, which the tests write with
// GDAL's API in a temporary folder.
#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ImageKit.h"

namespace {

namespace fs = std::filesystem;
using namespace imagekit;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A temporary folder for the test program's images.
const fs::path& folder() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "imagekit-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return dir;
}

struct FolderCleanup : ::testing::Environment {
    void TearDown() override { fs::remove_all(folder()); }
};
const auto* cleanup = ::testing::AddGlobalTestEnvironment(new FolderCleanup);

int sample(int x, int y, int b) { return (x * (3 + b) + y * (7 - b) + x * y) & 255; }

// A tiled GeoTIFF of `bands` bands of type `type`, with averaged overviews at the factors
// given; the samples are sample(x, y, b).
std::string makeImage(const std::string& name, int cols, int rows, int bands, std::vector<int> factors,
                      GDALDataType type = GDT_Byte) {
    GDALAllRegister();
    const std::string path = (folder() / name).string();
    const char* options[] = {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", nullptr};
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), cols, rows, bands, type,
                                 const_cast<char**>(options));
    EXPECT_NE(ds, nullptr);
    double gt[6] = {300000.0, 0.5, 0.0, 4500000.0, 0.0, -0.5};
    GDALSetGeoTransform(ds, gt);
    std::vector<unsigned short> line(static_cast<std::size_t>(cols));
    for (int b = 1; b <= bands; ++b)
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) line[static_cast<std::size_t>(x)] = static_cast<unsigned short>(sample(x, y, b));
            EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, y, cols, 1, line.data(), cols, 1,
                                   GDT_UInt16, 0, 0),
                      CE_None);
        }
    if (!factors.empty()) {
        EXPECT_EQ(GDALBuildOverviews(ds, "AVERAGE", static_cast<int>(factors.size()), factors.data(), 0, nullptr,
                                     nullptr, nullptr),
                  CE_None);
    }
    GDALClose(ds);
    return path;
}

// Band b (1-based) of a window as GDAL reads it: from the full resolution (overview -1) or from
// the overview of that index.
std::vector<unsigned char> gdalWindow(const std::string& path, int band, int overview, int x, int y, int w, int h) {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    GDALRasterBandH rb = GDALGetRasterBand(ds, band);
    if (overview >= 0) rb = GDALGetOverview(rb, overview);
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h);
    EXPECT_EQ(GDALRasterIO(rb, GF_Read, x, y, w, h, out.data(), w, h, GDT_Byte, 0, 0), CE_None);
    GDALClose(ds);
    return out;
}

struct Opened {
    explicit Opened(const std::string& path, const char* p2 = nullptr)
        : reader(LTFileSpec(path.c_str(), p2), false, MrSIDMemoryUsage{1}, MrSIDStreamUsage{3}) {
        status = reader.initialize();
    }
    MrSIDImageReader reader;
    Status status;
};

// A scene buffer over band memory of its own, each byte preset to `fill`.
struct Scene {
    Scene(const LTIPixel& pixel, unsigned cols, unsigned rows, unsigned char fill = 0)
        : planes(pixel.getNumBands(), std::vector<unsigned char>(static_cast<std::size_t>(cols) * rows, fill)) {
        for (std::size_t b = 0; b < planes.size(); ++b) pointers[b] = planes[b].data();
        buffer = std::make_unique<LTISceneBuffer>(pixel, cols, rows, pointers);
    }
    std::vector<std::vector<unsigned char>> planes;
    void* pointers[maxBands] = {};
    std::unique_ptr<LTISceneBuffer> buffer;
};

TEST(ImageKit, GeometryLevelsAndGeoreferenceAreGdals) {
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
    for (double mag : {0.0, -1.0, nan, inf, -inf, 3e6}) {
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
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 64, 48, white.data(), 64, 48, GDT_Byte, 0, 0),
                  CE_None);
        GDALClose(ds);
    }
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    for (int k : {1, 2}) {
        const unsigned w = 64u >> k, h = 48u >> k;
        Scene s(img.reader.getPixelProps(), w, h);
        ASSERT_EQ(img.reader.read(LTIScene(0, 0, w, h, std::ldexp(1.0, -k)), *s.buffer), statusSuccess);
        EXPECT_EQ(s.planes[0], gdalWindow(path, 1, k - 1, 0, 0, static_cast<int>(w), static_cast<int>(h)));
    }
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
    EXPECT_EQ(s.buffer->getWindowNumCols(), 20u);
    EXPECT_EQ(s.buffer->getWindowNumRows(), 10u);
    EXPECT_EQ(s.buffer->getTotalBSQData()[2], s.planes[2].data());
    ASSERT_EQ(img.reader.read(LTIScene(28, -4, 20, 10, 1.0), *s.buffer), statusSuccess);
    EXPECT_EQ(s.buffer->getWindowRowOffset(), 4u);
    EXPECT_EQ(s.buffer->getWindowColOffset(), 0u);
    EXPECT_EQ(s.buffer->getWindowNumRows(), 6u);
    EXPECT_EQ(s.buffer->getWindowNumCols(), 12u);
    for (int b = 1; b <= 3; ++b) {
        const std::vector<unsigned char> gdal = gdalWindow(path, b, -1, 28, 0, 12, 6);
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 20; ++col) {
                const bool inside = row >= 4 && col < 12;
                const unsigned char expect = inside ? gdal[static_cast<std::size_t>((row - 4) * 12 + col)] : 0xAB;
                EXPECT_EQ(s.planes[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(row * 20 + col)], expect)
                    << "band " << b << " at " << col << "," << row;
            }
    }
    // A failed read fills no window.
    EXPECT_EQ(img.reader.read(LTIScene(100, 0, 20, 10, 1.0), *s.buffer), statusBadScene);
    EXPECT_EQ(s.buffer->getWindowNumRows(), 0u);
    EXPECT_EQ(s.buffer->getWindowNumCols(), 0u);
}

TEST(ImageKit, ScenesThatDoNotFitTheBufferOrTheImageAreRefused) {
    const std::string path = makeImage("refuse.tif", 40, 30, 3, {});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    Scene s(img.reader.getPixelProps(), 10, 10);
    struct Case {
        const char* what;
        LTIScene scene;
        Status status;
    };
    const Case cases[] = {
        {"wider than the buffer", LTIScene(0, 0, 11, 10, 1.0), statusBadScene},
        {"narrower than the buffer", LTIScene(0, 0, 9, 10, 1.0), statusBadScene},
        {"below the image", LTIScene(0, 30, 10, 10, 1.0), statusBadScene},
        {"left of the image", LTIScene(-10, 0, 10, 10, 1.0), statusBadScene},
        {"x NaN", LTIScene(nan, 0, 10, 10, 1.0), statusBadScene},
        {"y beyond an int", LTIScene(0, 3e9, 10, 10, 1.0), statusBadScene},
        {"width NaN", LTIScene(0, 0, nan, 10, 1.0), statusBadScene},
        {"negative height", LTIScene(0, 0, 10, -10, 1.0), statusBadScene},
        {"magnification 0", LTIScene(0, 0, 10, 10, 0.0), statusBadMagnification},
        {"magnification NaN", LTIScene(0, 0, 10, 10, nan), statusBadMagnification},
    };
    for (const Case& c : cases) EXPECT_EQ(img.reader.read(c.scene, *s.buffer), c.status) << c.what;
    // A buffer of another pixel than the image's.
    Scene one(LTIPixel(1), 10, 10);
    EXPECT_EQ(img.reader.read(LTIScene(0, 0, 10, 10, 1.0), *one.buffer), statusBadScene);
    EXPECT_EQ(s.planes[0], std::vector<unsigned char>(100, 0));
}

TEST(ImageKit, InitializeRefusesWhatItCannotReadAsEightBitBands) {
    const std::string text = (folder() / "notes.txt").string();
    std::FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image\n", f);
    std::fclose(f);
    EXPECT_EQ(Opened(text).status, statusCannotOpen);
    EXPECT_EQ(Opened((folder() / "missing.tif").string()).status, statusCannotOpen);
    EXPECT_EQ(Opened(makeImage("sixteen.tif", 8, 8, 1, {}, GDT_UInt16)).status, statusUnsupportedPixel);
    EXPECT_EQ(Opened(makeImage("float.tif", 8, 8, 3, {}, GDT_Float32)).status, statusUnsupportedPixel);

    // A reader that failed, or was never initialised, has no image to measure or read.
    Opened failed(text);
    unsigned w = 5, h = 5;
    EXPECT_EQ(failed.reader.getDimsAtMag(1.0, w, h), statusNotInitialized);
    EXPECT_EQ(failed.reader.getWidth(), 0u);
    EXPECT_EQ(failed.reader.getNumLevels(), 0);
    Scene s(LTIPixel(1), 2, 2);
    EXPECT_EQ(failed.reader.read(LTIScene(0, 0, 2, 2, 1.0), *s.buffer), statusNotInitialized);
}

TEST(ImageKit, AFileSpecificationJoinsItsParts) {
    makeImage("parts.tif", 9, 6, 3, {});
    Opened img(folder().string(), "parts.tif");
    ASSERT_EQ(img.status, statusSuccess);
    EXPECT_EQ(img.reader.getWidth(), 9u);
}

}  // namespace
