// What a file name may make the image-kit layer open, and the memory it may make a read take.
#include <cpl_vsi.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImageKit.h"
#include "image_kit_test_support.h"

namespace {

using namespace imagekit;
using namespace imagekittest;

TEST(ImageKitOpen, AVrtFileIsRefusedThoughGdalWouldReadTheFileItNames) {
    const std::string source = makeImage("vrt-source.tif", 16, 12, 1, {});
    for (const char* name : {"names-a-file.vrt", "names-a-file.tif"}) {
        const std::string vrt = textFile(name, vrtOf(source, 16, 12));
        // GDAL's own open, with every driver, reads it as an image of the other file.
        GDALDatasetH ds = GDALOpen(vrt.c_str(), GA_ReadOnly);
        ASSERT_NE(ds, nullptr);
        EXPECT_STREQ(GDALGetDescription(GDALGetDatasetDriver(ds)), "VRT");
        GDALClose(ds);
        EXPECT_EQ(Opened(vrt).status, statusCannotOpen) << name;
    }
}

TEST(ImageKitOpen, NoFileNameAndNoFileReachesAServer) {
    Listener server;
    // A VRT whose source is a web address, named like an image.
    const std::string remote = textFile("remote-source.tif", vrtOf("/vsicurl/" + server.url(), 16, 12));
    EXPECT_EQ(Opened(remote).status, statusCannotOpen);
    EXPECT_EQ(server.connections(), 0);
    // GDAL's virtual file systems as names: refused before GDAL sees them.
    for (const std::string& name :
         {"/vsicurl/" + server.url(), "/VSICURL/" + server.url(), "/vsicurl_streaming/" + server.url()}) {
        EXPECT_EQ(Opened(name).status, statusCannotOpen) << name;
        EXPECT_EQ(server.connections(), 0) << name;
    }
    EXPECT_EQ(Opened(server.url()).status, statusCannotOpen);
    EXPECT_EQ(server.connections(), 0);

    // An overview file beside a GeoTIFF that is VRT text: GDAL's own open takes it for the image's
    // overview, with any driver; the kit opens the image without it.
    const std::string image = makeImage("beside.tif", 32, 24, 3, {});
    const std::string sidecar = textFile("beside.tif.ovr", vrtOf(makeImage("local.tif", 16, 12, 1, {}), 16, 12));
    GDALDatasetH ds = GDALOpen(image.c_str(), GA_ReadOnly);
    EXPECT_EQ(GDALGetOverviewCount(GDALGetRasterBand(ds, 1)), 1);
    GDALClose(ds);
    EXPECT_EQ(Opened(image).reader.getNumLevels(), 1);
    // With a web address in it, neither the open nor a read between levels reaches the server.
    textFile("beside.tif.ovr", vrtOf("/vsicurl/" + server.url(), 16, 12));
    {
        Opened img(image);
        ASSERT_EQ(img.status, statusSuccess);
        EXPECT_EQ(img.reader.getNumLevels(), 1);
        Scene s(img.reader.getPixelProps(), 16, 12);
        EXPECT_EQ(img.reader.read(LTIScene(0, 0, 16, 12, 0.5), *s.buffer), statusSuccess);
    }
    EXPECT_EQ(server.connections(), 0);
    std::filesystem::remove(sidecar);
}

TEST(ImageKitOpen, AGeoTiffOverviewFileBesideTheImageIsItsLevel) {
    const std::string image = makeImage("external.tif", 48, 32, 3, {});
    {
        // Read-only, GDAL writes the overview into external.tif.ovr.
        GDALDatasetH ds = GDALOpen(image.c_str(), GA_ReadOnly);
        int two = 2;
        ASSERT_EQ(GDALBuildOverviews(ds, "AVERAGE", 1, &two, 0, nullptr, nullptr, nullptr), CE_None);
        GDALClose(ds);
    }
    ASSERT_TRUE(std::filesystem::exists(image + ".ovr"));
    Opened img(image);
    ASSERT_EQ(img.status, statusSuccess);
    EXPECT_EQ(img.reader.getNumLevels(), 2);
    Scene s(img.reader.getPixelProps(), 24, 16);
    ASSERT_EQ(img.reader.read(LTIScene(0, 0, 24, 16, 0.5), *s.buffer), statusSuccess);
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(s.planes[static_cast<std::size_t>(b - 1)], gdalWindow(image, b, 0, 0, 0, 24, 16));
}

TEST(ImageKitOpen, NamesGdalReadsAsSomethingElseThanAFileAreRefused) {
    // An image in GDAL's own memory file system, which GDAL opens.
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("GTiff"), "/vsimem/ortho.tif", 8, 8, 3, GDT_Byte, nullptr);
    ASSERT_NE(mem, nullptr);
    GDALClose(mem);
    EXPECT_EQ(Opened("/vsimem/ortho.tif").status, statusCannotOpen);
    VSIUnlink("/vsimem/ortho.tif");
    // A device and a folder are no images either.
    EXPECT_EQ(Opened("/dev/zero").status, statusCannotOpen);
    EXPECT_EQ(Opened(folder().string()).status, statusCannotOpen);

    // A relative name in the syntax of GDAL's TIFF directories opens the file of that name (here
    // a text file), not the first directory of the image it would name.
    makeImage("plain.tif", 8, 8, 3, {});
    textFile("GTIFF_DIR:1:plain.tif", "no image\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder());
    GDALDatasetH direct = GDALOpen("GTIFF_DIR:1:plain.tif", GA_ReadOnly);
    EXPECT_NE(direct, nullptr) << "GDAL's own open reads the name as a directory of plain.tif";
    if (direct != nullptr) GDALClose(direct);
    EXPECT_EQ(Opened("GTIFF_DIR:1:plain.tif").status, statusCannotOpen);
    EXPECT_EQ(Opened("plain.tif").status, statusSuccess);
    std::filesystem::current_path(before);
}

TEST(ImageKitOpen, ImagesWhoseBlocksExceedTheBoundAreRefused) {
    struct Case {
        const char* what;
        std::vector<CraftedIfd> ifds;
        Status status;
    };
    // 8192 x 8192 x 4 bytes is the bound itself, 256 MB.
    const Case cases[] = {
        {"one 32768 x 32768 RGB tile", {{32768, 32768, 3, 32768, 32768}}, statusTooLarge},
        {"a 64 x 64 image declaring a 32768 x 32768 tile", {{64, 64, 3, 32768, 32768}}, statusTooLarge},
        {"strips of 16384 rows of 32768 RGB pixels", {{32768, 32768, 3, 0, 16384}}, statusTooLarge},
        // GDAL decodes a single strip a row at a time: its blocks are rows.
        {"one strip of 32768 x 32768 RGB", {{32768, 32768, 3, 0, 32768}}, statusSuccess},
        {"an overview of 32768 x 32768 tiles", {{64, 64, 3, 64, 64}, {32, 32, 3, 32768, 32768, true}}, statusTooLarge},
        {"tiles of the bound", {{8192, 8192, 4, 8192, 8192}}, statusSuccess},
        {"tiles of the bound and one band more", {{8192, 8192, 5, 8192, 8192}}, statusTooLarge},
        {"strips of a few rows", {{32768, 32768, 3, 0, 8}}, statusSuccess},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const std::string path = craftedTiff("crafted-" + std::to_string(++serial) + ".tif", c.ifds);
        // GDAL opens each of them.
        GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
        ASSERT_NE(ds, nullptr) << c.what;
        EXPECT_EQ(GDALGetRasterXSize(ds), static_cast<int>(c.ifds[0].cols)) << c.what;
        GDALClose(ds);
        Opened img(path);
        EXPECT_EQ(img.status, c.status) << c.what;
        EXPECT_EQ(img.reader.getWidth(), c.status == statusSuccess ? c.ifds[0].cols : 0u) << c.what;
    }
}

TEST(ImageKitOpen, ScenesWhosePartOnTheImageExceedsTheBoundAreRefused) {
    // 16384 x 16384 RGB pixels in 256 x 256 tiles: 768 MB of pixels, 192 KB a tile.
    const std::string path = craftedTiff("large.tif", {{16384, 16384, 3, 256, 256}});
    Opened img(path);
    ASSERT_EQ(img.status, statusSuccess);
    struct Case {
        double x, y, width, height;
        Status status;
        unsigned cols, rows;  // the window on the image
    };
    const Case cases[] = {
        {0, 0, 9000, 9000, statusSuccess, 9000, 9000},        // 243 MB
        {0, 0, 9460, 9460, statusTooLarge, 0, 0},              // 256.03 MB
        {-5000, -5000, 20000, 20000, statusTooLarge, 0, 0},    // all 768 MB of the image
        {16000, 16000, 20000, 20000, statusSuccess, 384, 384}, // mostly off the image
    };
    for (const Case& c : cases) {
        SceneWindow w;
        EXPECT_EQ(img.reader.getSceneWindow(LTIScene(c.x, c.y, c.width, c.height, 1.0), w), c.status) << c.width;
        EXPECT_EQ(w.cols, c.cols);
        EXPECT_EQ(w.rows, c.rows);
    }
    // The part counts the bytes of the image's bands: one band of the same scene is within.
    const LTIScene scene(0, 0, 9460, 9460, 1.0);
    SceneWindow w;
    Opened grey(craftedTiff("large-grey.tif", {{16384, 16384, 1, 256, 256}}));
    ASSERT_EQ(grey.status, statusSuccess);
    EXPECT_EQ(grey.reader.getSceneWindow(scene, w), statusSuccess);
}

}  // namespace
