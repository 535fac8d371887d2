// The image-kit layer the image bridge calls, and nothing else: a file specification, the image
// reader with its levels, geometry, magnification range, georeference and pixel description, a
// scene, a scene buffer over caller memory, and the stage read of a scene into that buffer.
// Decoding is GDAL's (its C API), through the raster file drivers the kit allows.
//
// Conventions of this layer:
// - A file name opens that file only: it must name a regular file of the local file system (no
//   GDAL virtual file-system name, /vsi...), it is opened only by the kit's raster file drivers
//   (no driver that reads the files or servers a file names inside it), and of the files beside
//   it GDAL uses an overview or mask file only when it is a GeoTIFF.
// - Memory: no block of the image (tile or strip, all bands of it, at any level) and no part of a
//   scene on the image (all bands of the pixel) may hold more than maxReadBytes. initialize()
//   refuses an image with a larger block, a read a larger part, before anything is allocated.
// - Magnification 1 is full resolution and 1/2^k level k: the overview that is, to GDAL's
//   rounding (sizes rounded up), half the size of level k - 1. The image has 1 + as many levels
//   as its overviews give in an unbroken line of halvings (at most 255); an overview of another
//   size (a third, a tenth) is no level, but GDAL still resamples from it. The smallest
//   magnification is that of the coarsest level, the largest 1: GDAL holds nothing finer than
//   the full resolution.
// - Dimensions at a magnification round up as GDAL's overview sizes do (a level of 1001 columns
//   at 1/2 has 501).
// - The georeference is GDAL's geotransform: x and y the outer upper-left corner of the image,
//   resolutions and rotations from the same transform (x = x0 + col xRes + row xRot,
//   y = y0 + col yRot + row yRes).
// - Bands are read as 8-bit samples, at most three, in band order; alpha bands are no colour and
//   are not read (a grey image with alpha has one band). An image whose first band is a palette
//   index has three bands, red, green and blue, the index looked up in its colour table (an
//   index beyond the table is black). An image whose bands read hold other samples (16-bit,
//   float, ...) is refused by initialize(): scaling them to 8 bits would need a range the file
//   does not give, and clamping would lose values unseen.
// - A scene's x, y, width and height are pixels at the scene's magnification from the image's
//   upper-left corner; x and y round to whole pixels, width and height are cut to whole pixels.
//   A read uses the level of its magnification when there is one, so a read at 1/4 decodes the
//   quarter-resolution overview, not the full image. At a magnification between levels GDAL
//   resamples (nearest neighbour) from the overview nearest in resolution, the scene's pixels
//   spanning the image as an overview's would. Of a scene partly off the image the buffer
//   receives the part on it, and its window says where.
// - A read that GDAL completes only with invented pixels (libjpeg's grey past the end of a cut
//   JPEG file) fails, and so does the same read again: after a failed read the next one opens
//   the file anew, since a decoder may report damage only once.
// - GeoTIFF blocks (and JPEG 2000 tiles) are decoded on up to decodeThreads() threads, with
//   the same bytes as on one.
// - GDAL's messages during the kit's calls are written on standard output, each as one line
//   "GDAL error <number>: <text>" (or "GDAL warning", "GDAL debug"), however many there are.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace imagekit {

// Result of a kit operation: 0 is success.
using Status = int;
constexpr Status statusSuccess = 0;
constexpr Status statusCannotOpen = 1;        // not a local file the allowed drivers open
constexpr Status statusUnsupportedPixel = 2;  // no band, a band not of 8-bit samples, an odd palette
constexpr Status statusBadMagnification = 3;  // not positive and finite, or too large a size
constexpr Status statusBadScene = 4;          // not finite, off the image, or not the buffer's size
constexpr Status statusDecodeFailed = 5;      // GDAL could not read the pixels
constexpr Status statusNotInitialized = 6;    // the reader has no open image
constexpr Status statusTooLarge = 7;          // a block, or a scene's part on the image, beyond maxReadBytes

// The largest number of bands a pixel (and so a scene buffer) holds.
constexpr unsigned maxBands = 3;

// What one block of an image, or one read, may make the process allocate: 256 MB, some twenty
// times a 2000 x 2000 RGB scene and a hundred times the largest tile of real orthophotos.
constexpr std::size_t maxReadBytes = std::size_t{256} << 20;

// The number of threads that decode the blocks of one read: the machine's cores, at most 4.
int decodeThreads();

// Memory and stream use of a reader: accepted for the reader's interface, and without effect
// here (GDAL keeps one block cache for the process).
enum class MrSIDMemoryUsage : int {};
enum class MrSIDStreamUsage : int {};

// Where an image is: a path, optionally given in up to three parts that are joined by '/'.
class LTFileSpec {
public:
    LTFileSpec(const char* p1, const char* p2 = nullptr, const char* p3 = nullptr);

private:
    friend class MrSIDImageReader;
    std::string path_;
};

// Georeference of an image (see the conventions above).
class LTIGeoCoord {
public:
    LTIGeoCoord() = default;
    LTIGeoCoord(double x, double y, double xRes, double yRes, double xRot, double yRot);

    double getX() const { return x_; }
    double getY() const { return y_; }
    double getXRes() const { return xRes_; }
    double getYRes() const { return yRes_; }
    double getXRot() const { return xRot_; }
    double getYRot() const { return yRot_; }

private:
    // GDAL's transform of an image without one: pixel coordinates.
    double x_ = 0.0, y_ = 0.0, xRes_ = 1.0, yRes_ = 1.0, xRot_ = 0.0, yRot_ = 0.0;
};

// The samples of one pixel: 1 to maxBands bands of 8 bits (0 bands before an image is open).
class LTIPixel {
public:
    LTIPixel() = default;
    explicit LTIPixel(unsigned numBands) : numBands_(numBands > maxBands ? maxBands : numBands) {}

    unsigned getNumBands() const { return numBands_; }

private:
    unsigned numBands_ = 0;
};

// A window of the image at a magnification, in pixels at that magnification.
class LTIScene {
public:
    LTIScene(double x, double y, double width, double height, double magnification)
        : x_(x), y_(y), width_(width), height_(height), magnification_(magnification) {}

private:
    friend class MrSIDImageReader;
    double x_, y_, width_, height_, magnification_;
};

// A rectangle of a scene's pixels: rows x cols from row rowOffset and column colOffset.
struct SceneWindow {
    unsigned rowOffset = 0, colOffset = 0, rows = 0, cols = 0;
};

// Band-sequential pixels of a scene of width x height pixels, over caller memory: one pointer per
// band of the pixel, each to the bytes of the memory window row by row. The memory window is
// the whole scene, or a part of it (the scene's window on the image, for a caller that keeps no
// memory for the rest). The window is the part of the scene that the last read filled with image
// pixels (the whole buffer until a read, nothing after a failed one); a read writes nothing else.
class LTISceneBuffer {
public:
    LTISceneBuffer(const LTIPixel& pixel, unsigned width, unsigned height, void** bands);
    LTISceneBuffer(const LTIPixel& pixel, unsigned width, unsigned height, const SceneWindow& memory,
                   void** bands);
    LTISceneBuffer(const LTISceneBuffer&) = delete;
    LTISceneBuffer& operator=(const LTISceneBuffer&) = delete;
    ~LTISceneBuffer() = default;

    void** getTotalBSQData() { return bands_; }
    unsigned getTotalNumPixels() const { return cols_ * rows_; }
    unsigned getTotalNumCols() const { return cols_; }
    unsigned getTotalNumRows() const { return rows_; }
    unsigned getWindowRowOffset() const { return window_.rowOffset; }
    unsigned getWindowColOffset() const { return window_.colOffset; }
    unsigned getWindowNumRows() const { return window_.rows; }
    unsigned getWindowNumCols() const { return window_.cols; }
    unsigned getNumBands() const { return pixel_.getNumBands(); }

private:
    friend class MrSIDImageReader;

    LTIPixel pixel_;
    unsigned cols_, rows_;
    SceneWindow memory_;
    void* bands_[maxBands] = {};
    SceneWindow window_;
};

// An image's geometry, magnification range, georeference and pixel description.
class LTIImage {
public:
    virtual ~LTIImage() = default;

    unsigned getWidth() const { return width_; }
    unsigned getHeight() const { return height_; }
    double getMinMagnification() const { return minMagnification_; }
    double getMaxMagnification() const { return maxMagnification_; }
    const LTIGeoCoord& getGeoCoord() const { return geoCoord_; }
    const LTIPixel& getPixelProps() const { return pixel_; }

protected:
    LTIImage() = default;

    unsigned width_ = 0, height_ = 0;
    double minMagnification_ = 1.0, maxMagnification_ = 1.0;
    LTIGeoCoord geoCoord_;
    LTIPixel pixel_;
};

// An image whose scenes can be read.
class LTIImageStage : public LTIImage {
public:
    // Decodes the scene into the buffer's band memory.
    virtual Status read(const LTIScene& scene, LTISceneBuffer& buffer) = 0;
};

// The reader of one image file. Queries are safe from any thread once initialize() returned;
// reads of one reader are serialised inside it (GDAL's datasets are not reentrant).
class MrSIDImageReader : public LTIImageStage {
public:
    MrSIDImageReader(const LTFileSpec& fileSpec, bool reserved, MrSIDMemoryUsage memoryUsage,
                     MrSIDStreamUsage streamUsage);
    MrSIDImageReader(const MrSIDImageReader&) = delete;
    MrSIDImageReader& operator=(const MrSIDImageReader&) = delete;
    ~MrSIDImageReader() override;

    // Opens the image; anything but statusSuccess leaves the reader without an image.
    virtual Status initialize();

    virtual unsigned char getNumLevels() const { return numLevels_; }
    virtual Status getDimsAtMag(double magnification, unsigned& width, unsigned& height) const;

    // The part of the scene that lies on the image, in the scene's pixels: what a read fills, and
    // all the memory a buffer for it needs. The read's failures of position, size and
    // magnification, and statusTooLarge for a part beyond maxReadBytes.
    Status getSceneWindow(const LTIScene& scene, SceneWindow& window) const;

    Status read(const LTIScene& scene, LTISceneBuffer& buffer) override;

private:
    struct Placement;

    void close();
    // Closes the image's datasets, keeping what initialize() found; a read opens them again.
    void closeDatasets();
    Status place(const LTIScene& scene, Placement& placement) const;
    // The image of a level: the open dataset itself for level 0, for a level above it a dataset
    // of its overview, opened on first use (null when it cannot be, or before initialize()).
    void* levelDataset(int level);
    // Opens the image with the driver found for it, with further open options.
    void* openDataset(const std::vector<std::string>& options) const;

    std::string path_;
    std::string openPath_;  // path_ as GDAL is given it
    std::string driver_;    // the allowed driver that identified the file
    std::vector<std::string> siblings_;  // the files beside it GDAL may use
    void* dataset_ = nullptr;  // GDALDatasetH; after initialize(), used and replaced under readLock_
    unsigned char numLevels_ = 0;
    // GDAL's band numbers of the bands read, and how many; for a palette image the index band
    // and its colour table, red, green and blue of each of the 256 indices.
    int bandMap_[maxBands] = {};
    unsigned bandsRead_ = 0;
    bool palette_ = false;
    unsigned char colours_[maxBands][256] = {};
    // GDAL's index of the overview that holds level k (k >= 1) in every band read.
    short overview_[255] = {};
    void* levelDatasets_[255] = {};
    std::mutex readLock_;
};

}  // namespace imagekit
