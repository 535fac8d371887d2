import java.util.Arrays;
import java.util.Locale;

import com.mrsid.MrSidImageReader;
import com.mrsid.SceneRequest;
import com.mrsid.SceneResult;

/**
 * Times scene reads of large images through the image bridge, as the application calls it, beside
 * GDAL's own reads of the same windows in the same run (GDALDatasetRasterIO of the same file, kept
 * open as the bridge keeps its reader). The images, the arguments or else the property
 * orthoview.images (paths separated by the path separator), are GeoTIFFs of 10,000 x 10,000
 * pixels with overviews at 2, 4, 8 and 16 (bench/run.sh makes an uncompressed and a JPEG one).
 *
 * Columns, in ms (medians):
 * - bridge: readJ, as the application calls it;
 * - floor: what the bridge's design cannot go below: three new Java arrays of the scene, GDAL's
 *   read, and the arrays filled by SetByteArrayRegion, in the bridge's order (the arrays first, so
 *   that a scene the JVM cannot hold takes no native memory). The bridge hands new arrays each
 *   call: reusing them would overwrite what a caller kept, and decoding into pinned arrays holds
 *   the JVM's collector;
 * - floor, arrays after: the same with the arrays made after GDAL's read, each filled while its
 *   freshly zeroed memory is still in the processor's cache;
 * - gdal N, gdal 1: GDAL's read alone, its blocks decoded on the kit's threads and on one.
 *
 * Each magnification is timed with the same window read again and again, which GDAL's block cache
 * then serves, and with a moving window, which steps across the level at each read (a quarter of
 * the scene's width), with GDAL's block cache emptied before each read, untimed, so that every
 * read decodes all its blocks. In a round the readers read the same window, each round in another
 * order (a shuffle of fixed seed).
 */
public final class OrthoViewTiming {
    private OrthoViewTiming() {}

    static native long gdalOpen(String path, int threads);

    static native void gdalClose(long ds);

    static native int kitThreads();

    static native void flushBlockCache();

    static native long gdalRead(long ds, int x, int y, int w, int h, int bufW, int bufH);

    static native byte[][] floorRead(long ds, int x, int y, int w, int h, int bufW, int bufH, boolean arraysFirst);

    private static final int SIZE = 2000;
    private static final int ROUNDS = 25;
    private static final int READERS = 5;
    /** Reads before the timed ones: enough for the Java heap to have grown to what the arrays need. */
    private static final int WARM_UP = 20;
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
        int threads = kitThreads();
        System.out.println("# " + SIZE + " x " + SIZE + " scenes: median of " + ROUNDS + " reads, ms; decoding on "
                + threads + " threads (gdal " + threads + ") and on one (gdal 1)");
        System.out.printf("%-17s %4s %6s %7s %7s %7s %7s %7s %7s %7s %7s %7s%n", "", "", "", "", "", "floor,", "", "",
                "bridge/", "bridge/", "bridge/", "gdal 1/");
        System.out.printf("%-17s %4s %6s %7s %7s %7s %7s %7s %7s %7s %7s %7s%n", "image", "mag", "window", "bridge",
                "floor", "after", "gdal " + threads, "gdal 1", "floor", "after", "gdal " + threads, "gdal " + threads);
        for (String image : images) {
            long handle = reader.openFileJ(image);
            long ds = gdalOpen(image, threads), ds1 = gdalOpen(image, 1);
            if (handle == 0 || ds == 0 || ds1 == 0) throw new IllegalStateException("cannot open " + image);
            String name = java.nio.file.Path.of(image).getFileName().toString();
            for (double mag : new double[] {1.0, 0.25})
                for (boolean moving : new boolean[] {false, true}) time(name, reader, handle, ds, ds1, mag, moving);
            reader.closeFileJ(handle);
            gdalClose(ds);
            gdalClose(ds1);
        }
    }

    private static void time(String name, MrSidImageReader reader, long handle, long ds, long ds1, double mag,
            boolean moving) {
        int levelW = reader.getDimsAtMagWidth(handle, mag), levelH = reader.getDimsAtMagHeight(handle, mag);
        SceneRequest request = new SceneRequest(0, 0, SIZE, SIZE, mag);
        // The moving window's positions: a raster of steps of a quarter scene over the level.
        int step = SIZE / 4, across = (levelW - SIZE) / step + 1, down = (levelH - SIZE) / step + 1;
        int fs = (int) Math.round(SIZE / mag);

        double[][] times = new double[READERS][ROUNDS];
        java.util.Random shuffle = new java.util.Random(20250101L);
        for (int round = -WARM_UP; round < ROUNDS; ++round) {
            int x, y;
            if (moving) {
                int i = Math.floorMod(round * 7, across * down);  // 7: not a divisor, so rows change too
                x = (i % across) * step;
                y = (i / across) * step;
            } else {
                x = (levelW - SIZE) / 2;
                y = (levelH - SIZE) / 2;
            }
            request.mUpperLeftX = x;
            request.mUpperLeftY = y;
            // The same window in full-resolution pixels for GDAL.
            int fx = (int) Math.round(x / mag), fy = (int) Math.round(y / mag);
            SceneResult result = new SceneResult();
            int status = -1;
            byte[][] floor = null, after = null;
            long sum = -1, sum1 = -1;
            // A new order each round, so that no reader always follows the same other.
            int[] order = {0, 1, 2, 3, 4};
            for (int j = READERS - 1; j > 0; j--) {
                int r = shuffle.nextInt(j + 1), o = order[j];
                order[j] = order[r];
                order[r] = o;
            }
            for (int k : order) {
                if (moving) flushBlockCache();
                long t0 = System.nanoTime();
                switch (k) {
                    case 0: status = reader.readJ(handle, request, result); break;
                    case 1: floor = floorRead(ds, fx, fy, fs, fs, SIZE, SIZE, true); break;
                    case 2: after = floorRead(ds, fx, fy, fs, fs, SIZE, SIZE, false); break;
                    case 3: sum = gdalRead(ds, fx, fy, fs, fs, SIZE, SIZE); break;
                    default: sum1 = gdalRead(ds1, fx, fy, fs, fs, SIZE, SIZE); break;
                }
                long t = System.nanoTime() - t0;
                if (round >= 0) times[k][round] = t / 1e6;
            }
            if (status != 0 || floor == null || after == null || sum < 0 || sum1 != sum || result.mWindowNumColumns != SIZE)
                throw new IllegalStateException("read failed at magnification " + mag + ", " + x + "," + y);
            // The bridge's scene is GDAL's.
            if (round == 0 && !(Arrays.equals(floor[0], result.band1) && Arrays.equals(floor[1], result.band2)
                    && Arrays.equals(floor[2], result.band3)))
                throw new IllegalStateException("the bridge's scene is not GDAL's at magnification " + mag);
            sink += sum + result.band2[SIZE * SIZE / 2] + floor[1][SIZE] + after[2][SIZE];
        }
        double[] m = new double[READERS];
        for (int k = 0; k < READERS; k++) {
            Arrays.sort(times[k]);
            m[k] = times[k][ROUNDS / 2];
        }
        System.out.printf("%-17s %4.2f %6s %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f%n", name, mag,
                moving ? "moving" : "same", m[0], m[1], m[2], m[3], m[4], m[0] / m[1], m[0] / m[2], m[0] / m[3],
                m[4] / m[3]);
    }
}
