#include "ImageKit.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_multiproc.h>
#include <gdal.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

namespace imagekit {

namespace {

// The drivers an image may be opened with: raster file formats whose files hold their own pixels,
// as orthophotos and scanned maps come. Every other driver is left out, among them VRT and
// DERIVED, which read the files that a file names inside it, and the web-service drivers (WMS,
// WMTS, WCS, ...), which contact the server a file names. A driver this GDAL lacks (Debian's has
// no MrSID or ECW driver) is simply not found.
const char* const allowedDrivers[] = {
    "GTiff",                                  // GeoTIFF and plain TIFF, tiled or striped
    "JP2OpenJPEG", "JP2KAK", "JP2ECW", "JP2MrSID",  // JPEG 2000, by whichever codec GDAL has
    "MrSID", "ECW",                           // wavelet orthophotos, where GDAL has the driver
    "JPEG", "PNG", "GIF", "BIGGIF", "BMP", "WEBP",  // scanned maps and photos with world files
    nullptr};

// GDAL's messages, written as the library writes its diagnostics: on standard output, a line each.
void CPL_STDCALL writeMessage(CPLErr level, CPLErrorNum number, const char* message) {
    const char* kind = level == CE_Debug ? "debug" : level == CE_Warning ? "warning" : "error";
    std::printf("GDAL %s %d: %s\n", kind, static_cast<int>(number), message == nullptr ? "" : message);
    std::fflush(stdout);
}

// What a kit call that reaches GDAL sets on its thread, and takes back when it ends: GDAL's
// messages go to writeMessage (GDAL's handler stack is the thread's own, and unlike GDAL's
// default handler it never falls silent after 1,000 messages); libjpeg's warnings of damaged
// data are errors (else GDAL hands back the grey libjpeg invents past the end of a cut file);
// drivers that take their thread count from GDAL's configuration (JPEG 2000) decode on
// decodeThreads() threads, not on every core.
class GdalCall {
public:
    GdalCall() {
        CPLPushErrorHandler(writeMessage);
        for (Option& o : options_) {
            const char* old = CPLGetThreadLocalConfigOption(o.key, nullptr);
            o.had = old != nullptr;
            if (o.had) o.old = old;
            CPLSetThreadLocalConfigOption(o.key, o.value.c_str());
        }
    }
    GdalCall(const GdalCall&) = delete;
    GdalCall& operator=(const GdalCall&) = delete;
    ~GdalCall() {
        for (const Option& o : options_) CPLSetThreadLocalConfigOption(o.key, o.had ? o.old.c_str() : nullptr);
        CPLPopErrorHandler();
    }

private:
    struct Option {
        const char* key;
        std::string value;
        bool had = false;
        std::string old;
    };
    Option options_[2] = {{"GDAL_ERROR_ON_LIBJPEG_WARNING", "TRUE", false, {}},
                          {"GDAL_NUM_THREADS", std::to_string(decodeThreads()), false, {}}};
};

// Drivers are registered once per process, whichever thread opens the first image. GDAL's
// decoding threads have no handler stack of their own: their messages go to the process's
// handler, which becomes writeMessage too, unless something else than GDAL's default is set.
void registerDrivers() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        const CPLErrorHandler old = CPLSetErrorHandler(writeMessage);
        if (old != CPLDefaultErrorHandler) CPLSetErrorHandler(old);
    });
}

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The name as GDAL is to read it: a path, never a driver's connection string. A relative name gets
// "./" in front, so that a name such as "GTIFF_DIR:2:a.tif" is the file of that name.
std::string pathForGdal(const std::string& name) { return name.front() == '/' ? name : "./" + name; }

// The files beside the image that GDAL may use, handed to GDAL as the image's siblings (GDAL then
// looks for no file that is not on the list): the folder's entries that begin with the image's
// name less its extension, as every file GDAL looks for beside an image does (world file,
// .aux.xml, overviews), less the files that GDAL would open as images of their own with any
// driver (overviews, masks, .aux) unless they are GeoTIFFs: one of VRT text would read what it
// names. The image itself is always on the list.
std::vector<std::string> siblingFiles(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string own = p.filename().string(), stem = p.stem().string();
    std::vector<std::string> names{own};
    std::error_code ec;
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == own || !startsWithNoCase(name, stem) || endsWithNoCase(name, ".aux")) continue;
        if (endsWithNoCase(name, ".ovr") || endsWithNoCase(name, ".msk")) {
            const char* const geoTiff[] = {"GTiff", nullptr};
            if (GDALIdentifyDriverEx(it->path().c_str(), GDAL_OF_RASTER, geoTiff, nullptr) == nullptr) continue;
        }
        names.push_back(name);
    }
    return names;
}

std::vector<const char*> nullTerminated(const std::vector<std::string>& strings) {
    std::vector<const char*> list;
    list.reserve(strings.size() + 1);
    for (const std::string& s : strings) list.push_back(s.c_str());
    list.push_back(nullptr);
    return list;
}

// Whether the driver lists the open option.
bool hasOpenOption(GDALDriverH driver, const char* name) {
    const char* list = driver == nullptr ? nullptr : GDALGetMetadataItem(driver, GDAL_DMD_OPENOPTIONLIST, nullptr);
    return list != nullptr && std::string(list).find("name='" + std::string(name) + "'") != std::string::npos;
}

// Bytes of a block of every band of the dataset that has one at the level (-1: full resolution,
// else that overview): what decoding one block may allocate, since a pixel-interleaved file
// decodes a block of all bands at once.
double blockBytes(GDALDatasetH ds, int overview) {
    double bytes = 0.0;
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, b);
        if (overview >= 0) band = overview < GDALGetOverviewCount(band) ? GDALGetOverview(band, overview) : nullptr;
        if (band == nullptr) continue;
        int bx = 0, by = 0;
        GDALGetBlockSize(band, &bx, &by);
        bytes += static_cast<double>(bx) * by * GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band));
    }
    return bytes;
}

// Size of a dimension of n pixels at a magnification, rounded up as GDAL sizes its overviews
// (n / 2^k pixels rounded up at 1/2^k). A product within 1e-9 of a whole number is that
// number, so that a magnification typed as a decimal (0.1, 0.3) is not pushed one pixel up
// by its binary rounding. 0 when the magnification is not positive and finite or the size
// would exceed INT_MAX (what a Java int and GDAL's window sizes hold).
unsigned sizeAtMag(unsigned n, double magnification) {
    if (!(magnification > 0.0) || !std::isfinite(magnification)) return 0;
    const double d = static_cast<double>(n) * magnification;
    const double whole = std::nearbyint(d);
    const double size = std::fabs(d - whole) <= 1e-9 * d ? whole : std::ceil(d);
    if (!(size <= static_cast<double>(INT_MAX))) return 0;
    return size < 1.0 ? 1u : static_cast<unsigned>(size);
}

// The half-open range [lo, hi) clipped to [0, n).
void clip(std::int64_t& lo, std::int64_t& hi, std::int64_t n) {
    if (lo < 0) lo = 0;
    if (hi > n) hi = n;
}

// Replaces the palette indices in band 0 by their red, green and blue in bands 0 to 2: rows x cols
// pixels, lines `stride` bytes apart.
void expandPalette(unsigned char* const out[maxBands], std::size_t stride, int rows, int cols,
                   const unsigned char (&colours)[maxBands][256]) {
    for (int row = 0; row < rows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * stride;
        unsigned char *r = out[0] + at, *g = out[1] + at, *b = out[2] + at;
        for (int col = 0; col < cols; ++col) {
            const unsigned char index = r[col];
            r[col] = colours[0][index];
            g[col] = colours[1][index];
            b[col] = colours[2][index];
        }
    }
}

}  // namespace

int decodeThreads() {
    static const int threads = std::clamp(CPLGetNumCPUs(), 1, 4);
    return threads;
}

LTFileSpec::LTFileSpec(const char* p1, const char* p2, const char* p3) {
    for (const char* p : {p1, p2, p3}) {
        if (p == nullptr) continue;
        if (!path_.empty()) path_ += '/';
        path_ += p;
    }
}

LTIGeoCoord::LTIGeoCoord(double x, double y, double xRes, double yRes, double xRot, double yRot)
    : x_(x), y_(y), xRes_(xRes), yRes_(yRes), xRot_(xRot), yRot_(yRot) {}

LTISceneBuffer::LTISceneBuffer(const LTIPixel& pixel, unsigned width, unsigned height, void** bands)
    : LTISceneBuffer(pixel, width, height, SceneWindow{0, 0, height, width}, bands) {}

LTISceneBuffer::LTISceneBuffer(const LTIPixel& pixel, unsigned width, unsigned height, const SceneWindow& memory,
                               void** bands)
    : pixel_(pixel), cols_(width), rows_(height), memory_(memory), window_(memory) {
    for (unsigned b = 0; bands != nullptr && b < pixel_.getNumBands(); ++b) bands_[b] = bands[b];
}

// Where a scene lies: its size, its part on the image, and the level and GDAL window read for it.
struct MrSIDImageReader::Placement {
    unsigned cols = 0, rows = 0;
    SceneWindow window;
    int level = -1;  // the level read, or -1: the full image resampled
    int xOff = 0, yOff = 0, xSize = 0, ySize = 0;
    double fx = 0.0, fy = 0.0, fxSize = 0.0, fySize = 0.0;  // the exact window when resampled
};

MrSIDImageReader::MrSIDImageReader(const LTFileSpec& fileSpec, bool, MrSIDMemoryUsage, MrSIDStreamUsage)
    : path_(fileSpec.path_) {}

MrSIDImageReader::~MrSIDImageReader() { close(); }

void MrSIDImageReader::closeDatasets() {
    const GdalCall call;
    for (void*& level : levelDatasets_) {
        if (level != nullptr) GDALClose(level);
        level = nullptr;
    }
    if (dataset_ != nullptr) GDALClose(dataset_);
    dataset_ = nullptr;
}

void MrSIDImageReader::close() {
    closeDatasets();
    numLevels_ = 0;
    width_ = height_ = 0;
    pixel_ = LTIPixel();
    bandsRead_ = 0;
    palette_ = false;
}

void* MrSIDImageReader::openDataset(const std::vector<std::string>& options) const {
    std::vector<std::string> all = options;
    if (hasOpenOption(GDALGetDriverByName(driver_.c_str()), "NUM_THREADS"))
        all.push_back("NUM_THREADS=" + std::to_string(decodeThreads()));
    const std::vector<const char*> optionList = nullTerminated(all), siblingList = nullTerminated(siblings_);
    const char* const drivers[] = {driver_.c_str(), nullptr};
    return GDALOpenEx(openPath_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, drivers,
                      optionList.data(), siblingList.data());
}

void* MrSIDImageReader::levelDataset(int level) {
    if (level == 0 || dataset_ == nullptr) return dataset_;
    if (levelDatasets_[level] == nullptr)
        levelDatasets_[level] = openDataset({"OVERVIEW_LEVEL=" + std::to_string(overview_[level])});
    return levelDatasets_[level];
}

Status MrSIDImageReader::initialize() {
    close();
    const GdalCall call;
    // Only a regular local file: GDAL takes "/vsi..." names for its virtual file systems (archives,
    // web addresses, its memory), and a folder or a device is no image.
    struct stat st {};
    if (path_.empty() || startsWithNoCase(path_, "/vsi") || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return statusCannotOpen;
    registerDrivers();
    openPath_ = pathForGdal(path_);
    siblings_ = siblingFiles(openPath_);
    const std::vector<const char*> siblingList = nullTerminated(siblings_);
    GDALDriverH driver = GDALIdentifyDriverEx(openPath_.c_str(), GDAL_OF_RASTER, allowedDrivers, siblingList.data());
    GDALDatasetH ds = nullptr;
    if (driver != nullptr) {
        driver_ = GDALGetDescription(driver);
        ds = openDataset({});
    } else {
        // No allowed driver knows the file: GDAL's open among them says why (or opens it by a
        // driver that cannot tell its files at a glance).
        ds = GDALOpenEx(openPath_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, allowedDrivers,
                        nullptr, siblingList.data());
        if (ds != nullptr) driver_ = GDALGetDescription(GDALGetDatasetDriver(ds));
    }
    if (ds == nullptr) return statusCannotOpen;
    dataset_ = ds;

    const int count = GDALGetRasterCount(ds);
    const int cols = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
    if (count < 1 || cols < 1 || rows < 1) {
        close();
        return statusUnsupportedPixel;
    }
    // The colour bands: a palette band expanded through its table, else the first three bands
    // that are not alpha.
    GDALRasterBandH first = GDALGetRasterBand(ds, 1);
    GDALColorTableH table =
        GDALGetRasterColorInterpretation(first) == GCI_PaletteIndex ? GDALGetRasterColorTable(first) : nullptr;
    if (table != nullptr) {
        const GDALPaletteInterp kind = GDALGetPaletteInterpretation(table);
        if (kind != GPI_RGB && kind != GPI_Gray) {
            close();
            return statusUnsupportedPixel;
        }
        // GDAL's entries are shorts 0 to 255; indices beyond the table stay black.
        for (auto& band : colours_) std::fill(std::begin(band), std::end(band), static_cast<unsigned char>(0));
        const int entries = std::min(GDALGetColorEntryCount(table), 256);
        for (int i = 0; i < entries; ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, i);
            const short c[maxBands] = {e->c1, kind == GPI_RGB ? e->c2 : e->c1, kind == GPI_RGB ? e->c3 : e->c1};
            for (unsigned b = 0; b < maxBands; ++b)
                colours_[b][i] = static_cast<unsigned char>(std::clamp<short>(c[b], 0, 255));
        }
        palette_ = true;
        bandMap_[0] = 1;
        bandsRead_ = 1;
    } else {
        for (int b = 1; b <= count && bandsRead_ < maxBands; ++b)
            if (GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, b)) != GCI_AlphaBand) bandMap_[bandsRead_++] = b;
    }
    bool eightBit = bandsRead_ > 0;
    for (unsigned b = 0; b < bandsRead_; ++b)
        eightBit = eightBit && GDALGetRasterDataType(GDALGetRasterBand(ds, bandMap_[b])) == GDT_Byte;
    if (!eightBit) {
        close();
        return statusUnsupportedPixel;
    }

    // Blocks within the bound at every level GDAL might decode, the overviews that are no level
    // (GDAL resamples from them) included.
    int overviews = 0;
    for (int b = 1; b <= count; ++b) overviews = std::max(overviews, GDALGetOverviewCount(GDALGetRasterBand(ds, b)));
    for (int i = -1; i < overviews; ++i) {
        if (blockBytes(ds, i) > static_cast<double>(maxReadBytes)) {
            close();
            return statusTooLarge;
        }
    }

    width_ = static_cast<unsigned>(cols);
    height_ = static_cast<unsigned>(rows);
    pixel_ = LTIPixel(palette_ ? maxBands : bandsRead_);

    double gt[6];
    if (GDALGetGeoTransform(ds, gt) == CE_None)
        geoCoord_ = LTIGeoCoord(gt[0], gt[3], gt[1], gt[5], gt[2], gt[4]);
    else
        geoCoord_ = LTIGeoCoord();

    // Level k is the overview of half the size of level k - 1, the same in every band read (GDAL
    // does not promise its overviews in size order, so each is found by its size); the line of
    // levels ends at the first halving no overview holds, or where halving no longer shrinks.
    numLevels_ = 1;
    GDALRasterBandH base = GDALGetRasterBand(ds, bandMap_[0]);
    unsigned lastW = width_, lastH = height_;
    for (int k = 1; k < 255; ++k) {
        const double mag = std::ldexp(1.0, -k);
        const unsigned w = sizeAtMag(width_, mag), h = sizeAtMag(height_, mag);
        if (w == lastW && h == lastH) break;
        int found = -1;
        for (int i = 0; i < GDALGetOverviewCount(base) && found < 0; ++i) {
            bool all = true;
            for (unsigned b = 0; b < bandsRead_ && all; ++b) {
                GDALRasterBandH ov = GDALGetOverview(GDALGetRasterBand(ds, bandMap_[b]), i);
                all = ov != nullptr && GDALGetRasterBandXSize(ov) == static_cast<int>(w) &&
                      GDALGetRasterBandYSize(ov) == static_cast<int>(h);
            }
            if (all) found = i;
        }
        if (found < 0) break;
        overview_[k] = static_cast<short>(found);
        numLevels_ = static_cast<unsigned char>(k + 1);
        lastW = w;
        lastH = h;
    }
    minMagnification_ = std::ldexp(1.0, 1 - static_cast<int>(numLevels_));
    maxMagnification_ = 1.0;
    return statusSuccess;
}

Status MrSIDImageReader::getDimsAtMag(double magnification, unsigned& width, unsigned& height) const {
    if (numLevels_ == 0) return statusNotInitialized;
    const unsigned w = sizeAtMag(width_, magnification), h = sizeAtMag(height_, magnification);
    if (w == 0 || h == 0) return statusBadMagnification;
    width = w;
    height = h;
    return statusSuccess;
}

Status MrSIDImageReader::place(const LTIScene& scene, Placement& p) const {
    if (numLevels_ == 0) return statusNotInitialized;
    const double mag = scene.magnification_;
    unsigned levelCols = 0, levelRows = 0;
    if (getDimsAtMag(mag, levelCols, levelRows) != statusSuccess) return statusBadMagnification;

    // Whole pixels at the scene's magnification.
    constexpr double limit = static_cast<double>(INT_MAX);
    const double x = std::floor(scene.x_ + 0.5), y = std::floor(scene.y_ + 0.5);
    if (!(std::fabs(x) <= limit) || !(std::fabs(y) <= limit)) return statusBadScene;
    if (!(scene.width_ >= 0.0) || !(scene.height_ >= 0.0) || !(scene.width_ <= limit) ||
        !(scene.height_ <= limit))
        return statusBadScene;
    p.cols = static_cast<unsigned>(scene.width_);
    p.rows = static_cast<unsigned>(scene.height_);
    if (p.cols == 0 || p.rows == 0) return statusBadScene;

    // The part of the scene on the image, in pixels at the magnification.
    const auto x0 = static_cast<std::int64_t>(x), y0 = static_cast<std::int64_t>(y);
    std::int64_t c0 = x0, c1 = x0 + p.cols, r0 = y0, r1 = y0 + p.rows;
    clip(c0, c1, levelCols);
    clip(r0, r1, levelRows);
    if (c0 >= c1 || r0 >= r1) return statusBadScene;
    const int nc = static_cast<int>(c1 - c0), nr = static_cast<int>(r1 - r0);
    p.window = SceneWindow{static_cast<unsigned>(r0 - y0), static_cast<unsigned>(c0 - x0), static_cast<unsigned>(nr),
                           static_cast<unsigned>(nc)};
    if (static_cast<double>(nc) * nr * pixel_.getNumBands() > static_cast<double>(maxReadBytes)) return statusTooLarge;

    // The level of the magnification, when there is one.
    int exponent = 0;
    p.level = std::frexp(mag, &exponent) == 0.5 && exponent <= 1 && 1 - exponent < numLevels_ ? 1 - exponent : -1;
    p.xOff = static_cast<int>(c0);
    p.yOff = static_cast<int>(r0);
    p.xSize = nc;
    p.ySize = nr;
    if (p.level < 0) {
        // No level at this magnification: the window of the full image that the scene covers,
        // resampled by GDAL from the overview nearest in resolution. Like an overview, the
        // scene's pixels at the magnification span the whole image, so each covers
        // width / levelCols full-resolution columns (1 / magnification but for the rounding).
        const double sx = static_cast<double>(width_) / levelCols, sy = static_cast<double>(height_) / levelRows;
        const double fx0 = static_cast<double>(c0) * sx, fy0 = static_cast<double>(r0) * sy;
        const double fx1 = c1 == levelCols ? width_ : static_cast<double>(c1) * sx;
        const double fy1 = r1 == levelRows ? height_ : static_cast<double>(r1) * sy;
        p.fx = fx0;
        p.fy = fy0;
        p.fxSize = fx1 - fx0;
        p.fySize = fy1 - fy0;
        p.xOff = static_cast<int>(std::floor(fx0));
        p.yOff = static_cast<int>(std::floor(fy0));
        p.xSize = static_cast<int>(std::ceil(fx1)) - p.xOff;
        p.ySize = static_cast<int>(std::ceil(fy1)) - p.yOff;
        if (p.xOff >= static_cast<int>(width_) || p.yOff >= static_cast<int>(height_) || p.xSize < 1 || p.ySize < 1)
            return statusBadScene;
    }
    return statusSuccess;
}

Status MrSIDImageReader::getSceneWindow(const LTIScene& scene, SceneWindow& window) const {
    Placement p;
    const Status status = place(scene, p);
    if (status == statusSuccess) window = p.window;
    return status;
}

Status MrSIDImageReader::read(const LTIScene& scene, LTISceneBuffer& buffer) {
    buffer.window_ = SceneWindow{};
    if (numLevels_ == 0) return statusNotInitialized;
    const unsigned bands = pixel_.getNumBands();
    if (buffer.getNumBands() != bands) return statusBadScene;
    for (unsigned b = 0; b < bands; ++b)
        if (buffer.bands_[b] == nullptr) return statusBadScene;

    Placement p;
    const Status placed = place(scene, p);
    if (placed != statusSuccess) return placed;
    // The scene must be the buffer's, and its part on the image within the buffer's memory.
    const SceneWindow& w = p.window;
    const SceneWindow& m = buffer.memory_;
    if (p.cols != buffer.cols_ || p.rows != buffer.rows_ || w.rowOffset < m.rowOffset || w.colOffset < m.colOffset ||
        std::uint64_t{w.rowOffset} + w.rows > std::uint64_t{m.rowOffset} + m.rows ||
        std::uint64_t{w.colOffset} + w.cols > std::uint64_t{m.colOffset} + m.cols)
        return statusBadScene;
    const std::size_t stride = m.cols, planeBytes = static_cast<std::size_t>(m.cols) * m.rows;
    const std::size_t skip = static_cast<std::size_t>(w.rowOffset - m.rowOffset) * stride + (w.colOffset - m.colOffset);
    unsigned char* out[maxBands] = {};
    for (unsigned b = 0; b < bands; ++b) out[b] = static_cast<unsigned char*>(buffer.bands_[b]) + skip;

    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    if (p.level < 0) {
        extra.eResampleAlg = GRIORA_NearestNeighbour;
        extra.bFloatingPointWindowValidity = TRUE;
        extra.dfXOff = p.fx;
        extra.dfYOff = p.fy;
        extra.dfXSize = p.fxSize;
        extra.dfYSize = p.fySize;
    }
    const int nc = static_cast<int>(w.cols), nr = static_cast<int>(w.rows);

    // Bands one after the other in one block (as the bridge hands them) are read in one call, so
    // that GDAL decodes each block of a pixel-interleaved file once for all bands.
    bool oneBlock = true;
    for (unsigned b = 1; b < bandsRead_; ++b)
        oneBlock = oneBlock && reinterpret_cast<std::uintptr_t>(buffer.bands_[b]) -
                                       reinterpret_cast<std::uintptr_t>(buffer.bands_[0]) ==
                                   b * planeBytes;

    const GdalCall call;
    const std::lock_guard<std::mutex> lock(readLock_);
    if (dataset_ == nullptr) dataset_ = openDataset({});
    auto* ds = static_cast<GDALDatasetH>(levelDataset(p.level < 0 ? 0 : p.level));
    bool decoded = ds != nullptr;
    if (decoded && oneBlock) {
        decoded = GDALDatasetRasterIOEx(ds, GF_Read, p.xOff, p.yOff, p.xSize, p.ySize, out[0], nc, nr, GDT_Byte,
                                        static_cast<int>(bandsRead_), bandMap_, 1, static_cast<GSpacing>(stride),
                                        static_cast<GSpacing>(planeBytes), &extra) == CE_None;
    } else {
        for (unsigned b = 0; decoded && b < bandsRead_; ++b) {
            GDALRasterBandH band = GDALGetRasterBand(static_cast<GDALDatasetH>(dataset_), bandMap_[b]);
            if (p.level > 0) band = GDALGetOverview(band, overview_[p.level]);
            decoded = band != nullptr && GDALRasterIOEx(band, GF_Read, p.xOff, p.yOff, p.xSize, p.ySize, out[b], nc,
                                                        nr, GDT_Byte, 1, static_cast<GSpacing>(stride), &extra) == CE_None;
        }
    }
    if (!decoded) {
        // A decoder may report damage once only (libjpeg reports its first warning, and GDAL reads
        // on with what it invents): the next read starts from the file opened anew.
        closeDatasets();
        return statusDecodeFailed;
    }
    if (palette_) expandPalette(out, stride, nr, nc, colours_);
    buffer.window_ = w;
    return statusSuccess;
}

}  // namespace imagekit
