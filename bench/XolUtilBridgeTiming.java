import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Locale;

import qev.map.transform.CoordinateTransform;
import qev.qevlib.grid.LoadXMRG;
import qev.qevlib.grid.RadarData;

/**
 * Times the utility library's bridges as the application calls them: 10^5 points through the GCTP
 * bridge (points per second), and the 1,000 x 1,000 XMRG and netCDF grids of the C++ benchmark
 * (bench_xolutil_grid writes them) through their readers (cells per second). Result lines start
 * with "result" so that the readers' trace lines can be told apart.
 */
public final class XolUtilBridgeTiming {
    private XolUtilBridgeTiming() {}

    private static final int POINTS = 100000;
    private static final int CELLS = 1000 * 1000;
    private static final int ROUNDS = 5;
    private static final long WARM_UP_NANOS = 300_000_000L;

    /** Holders the bridges read by member name, whatever their class. */
    public static final class IntHolder {
        public int value;
    }

    public static final class LongHolder {
        public long _value;
    }

    public static final class StringHolder {
        public String string;
    }

    public static final class FloatArrayHolder {
        public float[] array;

        public int setSize(int n) {
            if (array == null || array.length != n) {
                array = new float[n];
            }
            return n;
        }

        public void set(int i, float v) {
            if (array == null || array.length <= i) {
                array = Arrays.copyOf(array == null ? new float[0] : array, i + 1);
            }
            array[i] = v;
        }
    }

    public static final class ShortArrayHolder {
        public short[] array;

        public int setSize(int n) {
            if (array == null || array.length != n) {
                array = new short[n];
            }
            return n;
        }
    }

    public static final class TimeHolder {
        private boolean defined;

        public int set(String date, String time) {
            defined = true;
            return 0;
        }

        public boolean isDefined() {
            return defined;
        }
    }

    private interface Work {
        void run();
    }

    /** Median seconds per call over ROUNDS rounds of `calls` calls, after a warm-up. */
    private static double secondsPerCall(int calls, Work w) {
        long start = System.nanoTime();
        while (System.nanoTime() - start < WARM_UP_NANOS) {
            w.run();
        }
        double[] s = new double[ROUNDS];
        for (int r = 0; r < ROUNDS; ++r) {
            long t0 = System.nanoTime();
            for (int c = 0; c < calls; ++c) {
                w.run();
            }
            s[r] = (System.nanoTime() - t0) / 1e9 / calls;
        }
        Arrays.sort(s);
        return s[ROUNDS / 2];
    }

    public static void main(String[] args) {
        Locale.setDefault(Locale.ROOT);
        System.loadLibrary("xolUtil");
        Path gctpData = Path.of(System.getProperty("hyd.gctpdata"));
        Path data = Path.of(System.getProperty("hyd.benchdata"));
        Path xmrg = data.resolve("xmrg0714200312z");
        Path netcdf = data.resolve("precip.nc");
        if (!Files.exists(xmrg) || !Files.exists(netcdf)) {
            throw new IllegalStateException("grids missing in " + data + ": run bench_xolutil_grid first");
        }

        // The C++ benchmark's points: geographic degrees on WGS 84 to UTM zone 15.
        double[] lon = new double[POINTS];
        double[] lat = new double[POINTS];
        for (int i = 0; i < POINTS; ++i) {
            lon[i] = -96.0 + 6.0 * (i % 317) / 317.0;
            lat[i] = 25.0 + 24.0 * (i / 317) / (POINTS / 317.0);
        }
        double[] x = new double[POINTS];
        double[] y = new double[POINTS];
        double[] noParameters = new double[15];
        String fn27 = gctpData.resolve("nad27sp").toString();
        String fn83 = gctpData.resolve("nad83sp").toString();
        long[] status = new long[1];
        double gctpSeconds = secondsPerCall(3, () -> status[0] |= CoordinateTransform.gctp(lon, lat, 0, 0,
                noParameters, 4, 12, -1, "", -1, "", x, y, 1, 15, noParameters, 2, 12, fn27, fn83));
        if (status[0] != 0) {
            throw new IllegalStateException("GCTP bridge returned " + status[0]);
        }

        IntHolder[] ints = {new IntHolder(), new IntHolder(), new IntHolder(), new IntHolder()};
        TimeHolder time = new TimeHolder();
        FloatArrayHolder floats = new FloatArrayHolder();
        int[] xmrgStatus = new int[1];
        double xmrgSeconds = secondsPerCall(20, () -> xmrgStatus[0] |= LoadXMRG.jniGetXMRG(xmrg.toString(), ints[0],
                ints[1], ints[2], ints[3], time, null, floats));

        ShortArrayHolder shorts = new ShortArrayHolder();
        FloatArrayHolder lats = new FloatArrayHolder();
        FloatArrayHolder lons = new FloatArrayHolder();
        LongHolder nx = new LongHolder();
        LongHolder ny = new LongHolder();
        StringHolder when = new StringHolder();
        int[] netcdfStatus = new int[1];
        double netcdfSeconds = secondsPerCall(20, () -> netcdfStatus[0] |= RadarData.read2Array(netcdf.toString(),
                shorts, lats, lons, nx, ny, when));
        if (xmrgStatus[0] != 0 || netcdfStatus[0] != 0 || floats.array.length != CELLS || nx._value * ny._value != CELLS) {
            throw new IllegalStateException("a reader failed: XMRG " + xmrgStatus[0] + ", netCDF " + netcdfStatus[0]);
        }

        // The readers' trace may have left a line unfinished on the shared standard output.
        System.out.println();
        System.out.println("# bridges: median of " + ROUNDS + " rounds");
        System.out.printf("result gctp_bridge points_per_s %.6e%n", POINTS / gctpSeconds);
        System.out.printf("result xmrg_bridge cells_per_s %.6e%n", CELLS / xmrgSeconds);
        System.out.printf("result netcdf_bridge cells_per_s %.6e%n", CELLS / netcdfSeconds);
    }
}
