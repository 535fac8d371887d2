import java.util.Arrays;
import java.util.Locale;

import com.mrsid.MrSidImageReader;

/**
 * Times scene reads of large images through the image bridge, as the application calls it, beside
 * GDAL's own read of the same window in the same run (GDALDatasetRasterIO of the same file, kept
 * open as the bridge keeps its reader). The images, the arguments or else the property
 * orthoview.images (paths separated by the path separator), are GeoTIFFs of 10,000 x 10,000
 * pixels with overviews at 2, 4, 8 and 16 (bench/run.sh makes an uncompressed and a JPEG one).
 *
 * Each magnification is timed twice: reading one window again and again, which GDAL's block cache
 * then serves (the decoding left is a copy, the bridge's copy into Java arrays the most visible),
 * and moving the window by its own width across the image at each read, so that every read
 * decodes blocks not read before (both readers read the same window in a round).
 */
public final class OrthoViewTiming {
    private OrthoViewTiming() {}

    /** The scene request and result fields the bridge reads and writes, by name. */
    public static final class Request {
        public double mUpperLeftX;
        public double mUpperLeftY;
        public double mWidth;
        public double mHeight;
        public double mMagnification;
    }

    public static final class Result {
        public byte[] band1;
        public byte[] band2;
        public byte[] band3;
        public int mTotalNumColumns;
        public int mTotalNumRows;
        public int mWindowRowOffset;
        public int mWindowColumnOffset;
        public int mWindowNumRows;
        public int mWindowNumColumns;
        public int mTotalNumPixels;
        public int mNumBands;
    }

    static native long gdalOpen(String path);

    static native void gdalClose(long ds);

    static native long gdalRead(long ds, int x, int y, int w, int h, int bufW, int bufH);

    private static final int SIZE = 2000;
    private static final int ROUNDS = 9;
    /** Reads before the timed ones: enough for the Java heap to have grown to what the arrays need. */
    private static final int WARM_UP = 30;
    /** Samples of every read, summed so that no read goes unused. */
    static volatile long sink;

    public static void main(String[] args) {
        Locale.setDefault(Locale.ROOT);
        String[] images = args.length > 0 ? args
                : System.getProperty("orthoview.images", "").split(java.io.File.pathSeparator);
        if (images.length == 0 || images[0].isEmpty())
            throw new IllegalArgumentException("usage: OrthoViewTiming image.tif... (or -Dorthoview.images=...)");
        System.loadLibrary("OrthoView");
        System.loadLibrary("orthoViewBenchProbe");
        MrSidImageReader reader = new MrSidImageReader();
        System.out.println("# " + SIZE + " x " + SIZE + " scenes: median of " + ROUNDS + " reads, ms");
        System.out.printf("%-16s %6s %7s %10s %10s %8s%n", "image", "mag", "window", "bridge", "gdal", "ratio");
        for (String image : images) {
            long handle = reader.openFileJ(image);
            long ds = gdalOpen(image);
            if (handle == 0 || ds == 0) throw new IllegalStateException("cannot open " + image);
            String name = java.nio.file.Path.of(image).getFileName().toString();
            for (double mag : new double[] {1.0, 0.25})
                for (boolean moving : new boolean[] {false, true}) time(name, reader, handle, ds, mag, moving);
            reader.closeFileJ(handle);
            gdalClose(ds);
        }
    }

    private static void time(String name, MrSidImageReader reader, long handle, long ds, double mag, boolean moving) {
        int levelW = reader.getDimsAtMagWidth(handle, mag), levelH = reader.getDimsAtMagHeight(handle, mag);
        Request request = new Request();
        request.mWidth = SIZE;
        request.mHeight = SIZE;
        request.mMagnification = mag;
        int positions = Math.max(1, levelW / SIZE) * Math.max(1, levelH / SIZE);
        int fs = (int) Math.round(SIZE / mag);

        double[] bridge = new double[ROUNDS], gdal = new double[ROUNDS];
        for (int round = -WARM_UP; round < ROUNDS; ++round) {
            // A window in the middle of the image, or the next one of a raster of windows at the
            // scene's magnification; the same window in full-resolution pixels for GDAL.
            int x, y;
            if (moving) {
                int i = Math.floorMod(round, positions), across = Math.max(1, levelW / SIZE);
                x = Math.min(levelW - SIZE, (i % across) * SIZE);
                y = Math.min(levelH - SIZE, (i / across) * SIZE);
            } else {
                x = (levelW - SIZE) / 2;
                y = (levelH - SIZE) / 2;
            }
            request.mUpperLeftX = x;
            request.mUpperLeftY = y;
            int fx = (int) Math.round(x / mag), fy = (int) Math.round(y / mag);
            Result result = new Result();
            long t0 = System.nanoTime();
            int status = reader.readJ(handle, request, result);
            long t1 = System.nanoTime();
            long sum = gdalRead(ds, fx, fy, fs, fs, SIZE, SIZE);
            long t2 = System.nanoTime();
            if (status != 0 || sum < 0 || result.mWindowNumColumns != SIZE)
                throw new IllegalStateException("read failed at magnification " + mag);
            sink += sum + result.band2[SIZE * SIZE / 2];
            if (round >= 0) {
                bridge[round] = (t1 - t0) / 1e6;
                gdal[round] = (t2 - t1) / 1e6;
            }
        }
        Arrays.sort(bridge);
        Arrays.sort(gdal);
        double b = bridge[ROUNDS / 2], g = gdal[ROUNDS / 2];
        System.out.printf("%-16s %6.2f %7s %10.2f %10.2f %8.2f%n", name, mag, moving ? "moving" : "same", b, g, b / g);
    }
}
