// The image-kit layer the image bridge calls, and nothing else: a file specification, the image
// reader with its levels, geometry, magnification range, georeference and pixel description, a
// scene, a scene buffer over caller memory, and the stage read of a scene into that buffer.
// Decoding is GDAL's (its C API), so every format the GDAL at hand reads can be opened.
//
// Conventions of this layer:
// - Magnification 1 is full resolution and 1/2^k the k-th overview (level k, the overview of
//   that size, whatever GDAL's order); the image has 1 + the number of overviews levels, at most
//   255. The smallest magnification is that of the coarsest level, the largest 1: GDAL holds
//   nothing finer than the full resolution.
// - Dimensions at a magnification round up as GDAL's overview sizes do (a level of 1001 columns
//   at 1/2 has 501).
// - The georeference is GDAL's geotransform: x and y the outer upper-left corner of the image,
//   resolutions and rotations from the same transform (x = x0 + col xRes + row xRot,
//   y = y0 + col yRot + row yRes).
// - Bands are read as 8-bit samples, at most three, in band order. An image whose bands read
//   hold other samples (16-bit, float, ...) is refused by initialize(): scaling them to 8 bits
//   would need a range the file does not give, and clamping would lose values unseen.
// - A scene's x, y, width and height are pixels at the scene's magnification from the image's
//   upper-left corner; x and y round to whole pixels, width and height are cut to whole pixels.
//   A read uses the level of its magnification when there is one, so a read at 1/4 decodes the
//   quarter-resolution overview, not the full image. At a magnification between levels GDAL
//   resamples (nearest neighbour) from the overview nearest in resolution, the scene's pixels
//   spanning the image as an overview's would. Of a scene partly off the image the buffer
//   receives the part on it, and its window says where.
#pragma once

#include <mutex>
#include <string>

namespace imagekit {

// Result of a kit operation: 0 is success.
using Status = int;
constexpr Status statusSuccess = 0;
constexpr Status statusCannotOpen = 1;        // the file is not an image GDAL can open
constexpr Status statusUnsupportedPixel = 2;  // no band, or a band read is not of 8-bit samples
constexpr Status statusBadMagnification = 3;  // not positive and finite, or too large a size
constexpr Status statusBadScene = 4;          // not finite, off the image, or not the buffer's size
constexpr Status statusDecodeFailed = 5;      // GDAL could not read the pixels
constexpr Status statusNotInitialized = 6;    // the reader has no open image

// The largest number of bands a pixel (and so a scene buffer) holds.
constexpr unsigned maxBands = 3;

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

// Band-sequential pixels over caller memory: one pointer per band of the pixel, each to width x
// height bytes, row by row. The window is the part of the buffer that the last read filled with
// image pixels (the whole buffer until a read, nothing after a failed one); the rest of the
// buffer is left as it was.
class LTISceneBuffer {
public:
    LTISceneBuffer(const LTIPixel& pixel, unsigned width, unsigned height, void** bands);
    LTISceneBuffer(const LTISceneBuffer&) = delete;
    LTISceneBuffer& operator=(const LTISceneBuffer&) = delete;
    ~LTISceneBuffer() = default;

    void** getTotalBSQData() { return bands_; }
    unsigned getTotalNumPixels() const { return cols_ * rows_; }
    unsigned getTotalNumCols() const { return cols_; }
    unsigned getTotalNumRows() const { return rows_; }
    unsigned getWindowRowOffset() const { return windowRowOffset_; }
    unsigned getWindowColOffset() const { return windowColOffset_; }
    unsigned getWindowNumRows() const { return windowRows_; }
    unsigned getWindowNumCols() const { return windowCols_; }
    unsigned getNumBands() const { return pixel_.getNumBands(); }

private:
    friend class MrSIDImageReader;
    void setWindow(unsigned rowOffset, unsigned colOffset, unsigned rows, unsigned cols) {
        windowRowOffset_ = rowOffset;
        windowColOffset_ = colOffset;
        windowRows_ = rows;
        windowCols_ = cols;
    }

    LTIPixel pixel_;
    unsigned cols_, rows_;
    void* bands_[maxBands] = {};
    unsigned windowRowOffset_ = 0, windowColOffset_ = 0, windowRows_, windowCols_;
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

    Status read(const LTIScene& scene, LTISceneBuffer& buffer) override;

private:
    void close();
    // The image of a level: the open dataset itself for level 0, for a level above it a dataset
    // of its overview, opened on first use (null when it cannot be, or before initialize()).
    void* levelDataset(int level);

    std::string path_;
    void* dataset_ = nullptr;  // GDALDatasetH
    unsigned char numLevels_ = 0;
    // GDAL's index of the overview that holds level k in every band read, or -1 where there is
    // none of the level's size (a read at that magnification then resamples).
    short overview_[255] = {};
    void* levelDatasets_[255] = {};
    std::mutex readLock_;
};

}  // namespace imagekit
