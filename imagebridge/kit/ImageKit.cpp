#include "ImageKit.h"

#include <gdal.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace imagekit {

namespace {

// Drivers are registered once per process, whichever thread opens the first image.
void registerDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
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

}  // namespace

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
    : pixel_(pixel), cols_(width), rows_(height), windowRows_(height), windowCols_(width) {
    for (unsigned b = 0; bands != nullptr && b < pixel_.getNumBands(); ++b) bands_[b] = bands[b];
}

MrSIDImageReader::MrSIDImageReader(const LTFileSpec& fileSpec, bool, MrSIDMemoryUsage, MrSIDStreamUsage)
    : path_(fileSpec.path_) {}

MrSIDImageReader::~MrSIDImageReader() { close(); }

void MrSIDImageReader::close() {
    for (void*& level : levelDatasets_) {
        if (level != nullptr) GDALClose(level);
        level = nullptr;
    }
    if (dataset_ != nullptr) GDALClose(dataset_);
    dataset_ = nullptr;
    numLevels_ = 0;
    width_ = height_ = 0;
    pixel_ = LTIPixel();
}

void* MrSIDImageReader::levelDataset(int level) {
    if (level == 0 || dataset_ == nullptr) return dataset_;
    if (levelDatasets_[level] == nullptr) {
        const std::string option = "OVERVIEW_LEVEL=" + std::to_string(overview_[level]);
        const char* options[] = {option.c_str(), nullptr};
        levelDatasets_[level] =
            GDALOpenEx(path_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr);
    }
    return levelDatasets_[level];
}

Status MrSIDImageReader::initialize() {
    close();
    registerDrivers();
    GDALDatasetH ds = GDALOpenEx(path_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                 nullptr, nullptr, nullptr);
    if (ds == nullptr) return statusCannotOpen;
    dataset_ = ds;

    const int count = GDALGetRasterCount(ds);
    const int bands = count < static_cast<int>(maxBands) ? count : static_cast<int>(maxBands);
    const int cols = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
    if (bands < 1 || cols < 1 || rows < 1) {
        close();
        return statusUnsupportedPixel;
    }
    for (int b = 1; b <= bands; ++b) {
        if (GDALGetRasterDataType(GDALGetRasterBand(ds, b)) != GDT_Byte) {
            close();
            return statusUnsupportedPixel;
        }
    }
    width_ = static_cast<unsigned>(cols);
    height_ = static_cast<unsigned>(rows);
    pixel_ = LTIPixel(static_cast<unsigned>(bands));

    double gt[6];
    if (GDALGetGeoTransform(ds, gt) == CE_None)
        geoCoord_ = LTIGeoCoord(gt[0], gt[3], gt[1], gt[5], gt[2], gt[4]);
    else
        geoCoord_ = LTIGeoCoord();

    const int overviews = GDALGetOverviewCount(GDALGetRasterBand(ds, 1));
    numLevels_ = static_cast<unsigned char>(overviews < 254 ? 1 + overviews : 255);
    minMagnification_ = std::ldexp(1.0, 1 - static_cast<int>(numLevels_));
    maxMagnification_ = 1.0;

    // The overview that holds level k exactly: GDAL does not promise its overviews in size
    // order, so each is found by its size, the same in every band read.
    GDALRasterBandH first = GDALGetRasterBand(ds, 1);
    for (int k = 1; k < numLevels_; ++k) {
        const double mag = std::ldexp(1.0, -k);
        const int w = static_cast<int>(sizeAtMag(width_, mag)), h = static_cast<int>(sizeAtMag(height_, mag));
        overview_[k] = -1;
        for (int i = 0; i < overviews && overview_[k] < 0; ++i) {
            bool all = true;
            for (int b = 1; b <= bands && all; ++b) {
                GDALRasterBandH ov = GDALGetOverview(b == 1 ? first : GDALGetRasterBand(ds, b), i);
                all = ov != nullptr && GDALGetRasterBandXSize(ov) == w && GDALGetRasterBandYSize(ov) == h;
            }
            if (all) overview_[k] = static_cast<short>(i);
        }
    }
    return statusSuccess;
}

Status MrSIDImageReader::getDimsAtMag(double magnification, unsigned& width, unsigned& height) const {
    if (dataset_ == nullptr) return statusNotInitialized;
    const unsigned w = sizeAtMag(width_, magnification), h = sizeAtMag(height_, magnification);
    if (w == 0 || h == 0) return statusBadMagnification;
    width = w;
    height = h;
    return statusSuccess;
}

Status MrSIDImageReader::read(const LTIScene& scene, LTISceneBuffer& buffer) {
    buffer.setWindow(0, 0, 0, 0);
    if (dataset_ == nullptr) return statusNotInitialized;
    const unsigned bands = pixel_.getNumBands();
    if (buffer.getNumBands() != bands) return statusBadScene;
    for (unsigned b = 0; b < bands; ++b)
        if (buffer.bands_[b] == nullptr) return statusBadScene;

    const double mag = scene.magnification_;
    unsigned levelCols = 0, levelRows = 0;
    if (getDimsAtMag(mag, levelCols, levelRows) != statusSuccess) return statusBadMagnification;

    // Whole pixels at the scene's magnification; the size must be the buffer's.
    constexpr double limit = static_cast<double>(INT_MAX);
    const double x = std::floor(scene.x_ + 0.5), y = std::floor(scene.y_ + 0.5);
    if (!(std::fabs(x) <= limit) || !(std::fabs(y) <= limit)) return statusBadScene;
    if (!(scene.width_ >= 0.0) || !(scene.height_ >= 0.0) || !(scene.width_ <= limit) ||
        !(scene.height_ <= limit))
        return statusBadScene;
    const auto cols = static_cast<unsigned>(scene.width_), rows = static_cast<unsigned>(scene.height_);
    if (cols != buffer.cols_ || rows != buffer.rows_ || cols == 0 || rows == 0) return statusBadScene;

    // The part of the scene on the image, in pixels at the magnification; the buffer's window.
    const auto x0 = static_cast<std::int64_t>(x), y0 = static_cast<std::int64_t>(y);
    std::int64_t c0 = x0, c1 = x0 + cols, r0 = y0, r1 = y0 + rows;
    clip(c0, c1, levelCols);
    clip(r0, r1, levelRows);
    if (c0 >= c1 || r0 >= r1) return statusBadScene;
    const int nc = static_cast<int>(c1 - c0), nr = static_cast<int>(r1 - r0);
    const std::size_t skip = static_cast<std::size_t>(r0 - y0) * cols + static_cast<std::size_t>(c0 - x0);

    // The level of the magnification, when there is an overview for it.
    int level = -1;
    int exponent = 0;
    if (std::frexp(mag, &exponent) == 0.5 && exponent <= 1 && 1 - exponent < numLevels_) {
        level = 1 - exponent;
        if (level > 0 && overview_[level] < 0) level = -1;
    }

    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    int xOff = static_cast<int>(c0), yOff = static_cast<int>(r0), xSize = nc, ySize = nr;
    if (level < 0) {
        // No level at this magnification: the window of the full image that the scene covers,
        // resampled by GDAL from the overview nearest in resolution. Like an overview, the
        // scene's pixels at the magnification span the whole image, so each covers
        // width / levelCols full-resolution columns (1 / magnification but for the rounding).
        extra.eResampleAlg = GRIORA_NearestNeighbour;
        extra.bFloatingPointWindowValidity = TRUE;
        const double sx = static_cast<double>(width_) / levelCols, sy = static_cast<double>(height_) / levelRows;
        const double fx0 = static_cast<double>(c0) * sx, fy0 = static_cast<double>(r0) * sy;
        const double fx1 = c1 == levelCols ? width_ : static_cast<double>(c1) * sx;
        const double fy1 = r1 == levelRows ? height_ : static_cast<double>(r1) * sy;
        extra.dfXOff = fx0;
        extra.dfYOff = fy0;
        extra.dfXSize = fx1 - fx0;
        extra.dfYSize = fy1 - fy0;
        xOff = static_cast<int>(std::floor(fx0));
        yOff = static_cast<int>(std::floor(fy0));
        xSize = static_cast<int>(std::ceil(fx1)) - xOff;
        ySize = static_cast<int>(std::ceil(fy1)) - yOff;
        if (xOff >= static_cast<int>(width_) || yOff >= static_cast<int>(height_) || xSize < 1 || ySize < 1)
            return statusBadScene;
    }

    // Bands one after the other in one block (as the bridge hands them) are read in one call, so
    // that GDAL decodes each block of a pixel-interleaved file once for all bands.
    const std::size_t planeBytes = static_cast<std::size_t>(cols) * rows;
    bool oneBlock = true;
    for (unsigned b = 1; b < bands; ++b)
        oneBlock = oneBlock && reinterpret_cast<std::uintptr_t>(buffer.bands_[b]) -
                                       reinterpret_cast<std::uintptr_t>(buffer.bands_[0]) ==
                                   b * planeBytes;

    const std::lock_guard<std::mutex> lock(readLock_);
    auto* ds = static_cast<GDALDatasetH>(levelDataset(level < 0 ? 0 : level));
    if (ds != nullptr && oneBlock) {
        int bandMap[maxBands] = {1, 2, 3};
        auto* out = static_cast<unsigned char*>(buffer.bands_[0]) + skip;
        if (GDALDatasetRasterIOEx(ds, GF_Read, xOff, yOff, xSize, ySize, out, nc, nr, GDT_Byte,
                                  static_cast<int>(bands), bandMap, 1, static_cast<GSpacing>(cols),
                                  static_cast<GSpacing>(planeBytes), &extra) != CE_None)
            return statusDecodeFailed;
    } else {
        for (unsigned b = 0; b < bands; ++b) {
            GDALRasterBandH band = GDALGetRasterBand(static_cast<GDALDatasetH>(dataset_), static_cast<int>(b) + 1);
            if (level > 0) band = GDALGetOverview(band, overview_[level]);
            if (band == nullptr) return statusDecodeFailed;
            auto* out = static_cast<unsigned char*>(buffer.bands_[b]) + skip;
            if (GDALRasterIOEx(band, GF_Read, xOff, yOff, xSize, ySize, out, nc, nr, GDT_Byte, 1,
                               static_cast<GSpacing>(cols), &extra) != CE_None)
                return statusDecodeFailed;
        }
    }
    buffer.setWindow(static_cast<unsigned>(r0 - y0), static_cast<unsigned>(c0 - x0), static_cast<unsigned>(nr),
                     static_cast<unsigned>(nc));
    return statusSuccess;
}

}  // namespace imagekit
