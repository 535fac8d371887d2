// Helpers of the image-kit suites: images written with GDAL's API in a temporary folder, GDAL's
// own reads of them, crafted TIFF headers, a loopback port that counts connections, and the
// process's output while a kit call runs.
#pragma once

#include <arpa/inet.h>
#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ImageKit.h"
#include "ScratchFolder.h"

namespace imagekittest {

namespace fs = std::filesystem;
using namespace imagekit;

// GDAL's drivers, for the tests' own GDAL calls before any kit call.
inline const bool gdalDrivers = (GDALAllRegister(), true);

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A temporary folder for the test program's images, removed when the program ends.
inline const fs::path& folder() {
    static const hydtest::ScratchFolder dir("imagekit");
    if (!dir.ok()) std::abort();
    return dir.path();
}

inline int sample(int x, int y, int b) { return (x * (3 + b) + y * (7 - b) + x * y) & 255; }

// An image in GDAL's memory of `bands` bands, samples sample(x, y, b).
inline GDALDatasetH memImage(int cols, int rows, int bands) {
    GDALAllRegister();
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("MEM"), "", cols, rows, bands, GDT_Byte, nullptr);
    std::vector<unsigned char> line(static_cast<std::size_t>(cols));
    for (int b = 1; b <= bands; ++b)
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) line[static_cast<std::size_t>(x)] = static_cast<unsigned char>(sample(x, y, b));
            EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, y, cols, 1, line.data(), cols, 1, GDT_Byte,
                                   0, 0),
                      CE_None);
        }
    return ds;
}

// The image written to the folder by a driver with its creation options; the image is closed.
inline std::string copyTo(GDALDatasetH image, const char* driver, const std::string& name,
                          std::vector<const char*> options = {}) {
    const std::string path = (folder() / name).string();
    options.push_back(nullptr);
    GDALDatasetH ds = GDALCreateCopy(GDALGetDriverByName(driver), path.c_str(), image, FALSE,
                                     const_cast<char**>(options.data()), nullptr, nullptr);
    EXPECT_NE(ds, nullptr) << name;
    GDALClose(ds);
    GDALClose(image);
    return path;
}

// A tiled GeoTIFF of `bands` bands of type `type`, with averaged overviews at the factors
// given; the samples are sample(x, y, b).
inline std::string makeImage(const std::string& name, int cols, int rows, int bands, std::vector<int> factors,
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
inline std::vector<unsigned char> gdalWindow(const std::string& path, int band, int overview, int x, int y, int w,
                                             int h) {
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

// A scene buffer over band memory of its own, each byte preset to `fill`; its memory the whole
// scene, or the memory window given.
struct Scene {
    Scene(const LTIPixel& pixel, unsigned cols, unsigned rows, unsigned char fill = 0)
        : Scene(pixel, cols, rows, SceneWindow{0, 0, rows, cols}, fill) {}
    Scene(const LTIPixel& pixel, unsigned cols, unsigned rows, const SceneWindow& memory, unsigned char fill = 0)
        : planes(pixel.getNumBands(), std::vector<unsigned char>(std::size_t{memory.cols} * memory.rows, fill)) {
        for (std::size_t b = 0; b < planes.size(); ++b) pointers[b] = planes[b].data();
        buffer = std::make_unique<LTISceneBuffer>(pixel, cols, rows, memory, pointers);
    }
    std::vector<std::vector<unsigned char>> planes;
    void* pointers[maxBands] = {};
    std::unique_ptr<LTISceneBuffer> buffer;
};

// One image of a crafted TIFF: its size, its samples per pixel, and its blocks, tiles of
// blockCols x blockRows or (blockCols 0) strips of blockRows rows; an overview is marked as one.
struct CraftedIfd {
    std::uint32_t cols, rows;
    std::uint16_t samples;
    std::uint32_t blockCols, blockRows;
    bool overview = false;
};

// Writes a little-endian TIFF of the images given, one directory each, byte by byte: 8-bit
// samples, deflate-compressed blocks whose offsets all point to the same 16 zero bytes. That is
// all GDAL reads at an open, so a file of a few hundred bytes can declare blocks of gigabytes.
inline std::string craftedTiff(const std::string& name, const std::vector<CraftedIfd>& ifds) {
    std::vector<unsigned char> f = {'I', 'I', 42, 0, 0, 0, 0, 0};
    auto put = [&f](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    const auto data = static_cast<std::uint32_t>(f.size());
    f.insert(f.end(), 16, 0);
    std::size_t link = 4;  // where the offset of the next directory goes
    for (const CraftedIfd& d : ifds) {
        const std::uint32_t across = d.blockCols == 0 ? 1 : (d.cols + d.blockCols - 1) / d.blockCols;
        const std::uint32_t blocks = across * ((d.rows + d.blockRows - 1) / d.blockRows);
        struct Entry {
            std::uint16_t tag, type;  // type 3 SHORT, 4 LONG
            std::vector<std::uint32_t> values;
        };
        std::vector<Entry> entries;
        if (d.overview) entries.push_back({254, 4, {1}});
        entries.push_back({256, 4, {d.cols}});
        entries.push_back({257, 4, {d.rows}});
        entries.push_back({258, 3, std::vector<std::uint32_t>(d.samples, 8)});
        entries.push_back({259, 3, {8}});
        entries.push_back({262, 3, {d.samples >= 3 ? 2u : 1u}});
        if (d.blockCols == 0) entries.push_back({273, 4, std::vector<std::uint32_t>(blocks, data)});
        entries.push_back({277, 3, {d.samples}});
        if (d.blockCols == 0) {
            entries.push_back({278, 4, {d.blockRows}});
            entries.push_back({279, 4, std::vector<std::uint32_t>(blocks, 16)});
        }
        entries.push_back({284, 3, {1}});
        if (d.blockCols != 0) {
            entries.push_back({322, 4, {d.blockCols}});
            entries.push_back({323, 4, {d.blockRows}});
            entries.push_back({324, 4, std::vector<std::uint32_t>(blocks, data)});
            entries.push_back({325, 4, std::vector<std::uint32_t>(blocks, 16)});
        }
        const unsigned colours = d.samples >= 3 ? 3 : 1;
        if (d.samples > colours) entries.push_back({338, 3, std::vector<std::uint32_t>(d.samples - colours, 0)});

        const auto at = static_cast<std::uint32_t>(f.size());
        put(link, at, 4);
        std::uint32_t extra = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
        f.resize(extra);
        put(at, static_cast<std::uint32_t>(entries.size()), 2);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::size_t pos = at + 2 + 12 * i;
            const int size = e.type == 3 ? 2 : 4;
            const auto count = static_cast<std::uint32_t>(e.values.size());
            put(pos, e.tag, 2);
            put(pos + 2, e.type, 2);
            put(pos + 4, count, 4);
            std::size_t where = pos + 8;
            if (count * static_cast<std::uint32_t>(size) > 4) {
                put(pos + 8, extra, 4);
                where = extra;
                extra += count * static_cast<std::uint32_t>(size);
                f.resize(extra);
            }
            for (std::uint32_t v : e.values) {
                put(where, v, size);
                where += static_cast<std::size_t>(size);
            }
        }
        link = at + 2 + 12 * entries.size();
    }
    const std::string path = (folder() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()),
                                                static_cast<std::streamsize>(f.size()));
    return path;
}

// Writes a text file into the folder and returns its path.
inline std::string textFile(const std::string& name, const std::string& text) {
    const std::string path = (folder() / name).string();
    std::ofstream(path) << text;
    return path;
}

// A port on the loopback interface that counts the connections made to it, to show that opening
// or reading a file reaches no server.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            std::abort();
        port_ = ntohs(a.sin_port);
        // Whatever does connect is turned away at once instead of waiting for an answer.
        CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "2");
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { close(fd_); }

    // An address on the port; each call gives a new one, so that GDAL's memory of an address it
    // failed to reach cannot hide a second attempt.
    std::string url() { return "http://127.0.0.1:" + std::to_string(port_) + "/ortho" + std::to_string(++serial_) + ".tif"; }

    // The connections made since the last call.
    int connections() {
        int n = 0;
        for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; ++n) close(c);
        return n;
    }

private:
    int fd_ = -1, port_ = 0, serial_ = 0;
};

// A VRT text of a `cols` x `rows` image whose three bands are band 1 of the file named.
inline std::string vrtOf(const std::string& source, int cols, int rows) {
    std::string text = "<VRTDataset rasterXSize=\"" + std::to_string(cols) + "\" rasterYSize=\"" +
                       std::to_string(rows) + "\">\n";
    for (int b = 1; b <= 3; ++b)
        text += "  <VRTRasterBand dataType=\"Byte\" band=\"" + std::to_string(b) +
                "\"><SimpleSource><SourceFilename relativeToVRT=\"0\">" + source +
                "</SourceFilename><SourceBand>1</SourceBand></SimpleSource></VRTRasterBand>\n";
    return text + "</VRTDataset>\n";
}

// What the process wrote on standard output and on the error stream while `body` ran.
struct Output {
    std::string out, err;
};

template <class Body>
Output captureOutput(Body body) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* files[2] = {std::tmpfile(), std::tmpfile()};
    const int saved[2] = {dup(1), dup(2)};
    dup2(fileno(files[0]), 1);
    dup2(fileno(files[1]), 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    Output o;
    std::string* texts[2] = {&o.out, &o.err};
    for (int i = 0; i < 2; ++i) {
        dup2(saved[i], i + 1);
        close(saved[i]);
        std::rewind(files[i]);
        for (int c; (c = std::fgetc(files[i])) != EOF;) texts[i]->push_back(static_cast<char>(c));
        std::fclose(files[i]);
    }
    return o;
}

}  // namespace imagekittest
