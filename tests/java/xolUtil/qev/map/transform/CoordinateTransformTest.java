package qev.map.transform;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import xol.util.StdoutCapture;
import xol.util.StdoutCapture.Captured;

/**
 * The GCTP bridge against PROJ's cs2cs on the same points, and its refusals. GCTP's codes: system
 * 0 geographic, 1 UTM, 2 State Plane, 3 Albers, 5 Mercator, 9 transverse Mercator; unit 2 metres, 4
 * degrees; spheroid 0 Clarke 1866, 8 GRS 1980, 12 WGS 84. Angles in parameter arrays are packed
 * degrees, minutes and seconds (DDDMMMSSS.SS).
 */
class CoordinateTransformTest {
    static final double UNTOUCHED = 42.0;
    static String fn27;
    static String fn83;

    @TempDir
    static Path dir;

    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
        // The State Plane files must be there: their absence fails these tests.
        String data = System.getProperty("hyd.gctpdata");
        assertTrue(data != null && Files.isDirectory(Path.of(data)), "GCTP data folder missing: " + data);
        fn27 = Path.of(data, "nad27sp").toString();
        fn83 = Path.of(data, "nad83sp").toString();
        assertTrue(Files.isReadable(Path.of(fn27)), fn27);
        assertTrue(Files.isReadable(Path.of(fn83)), fn83);
    }

    /** One side of a transformation. */
    record Side(long sys, long zone, double[] parm, long unit, long datum) {}

    static Side geographic(long datum) {
        return new Side(0, 0, new double[15], 4, datum);
    }

    static final class Call {
        double[] inX;
        double[] inY;
        Side in;
        long errorPrint = -1;
        String errorFile = "";
        long parmPrint = -1;
        String parmFile = "";
        double[] outX;
        double[] outY;
        Side out;
        String f27 = fn27;
        String f83 = fn83;

        Call(Side in, Side out, double[] x, double[] y) {
            this.in = in;
            this.out = out;
            inX = x;
            inY = y;
            outX = filled(x.length);
            outY = filled(x.length);
        }

        long run() {
            return CoordinateTransform.gctp(inX, inY, in.sys, in.zone, in.parm, in.unit, in.datum, errorPrint,
                    errorFile, parmPrint, parmFile, outX, outY, out.sys, out.zone, out.parm, out.unit, out.datum,
                    f27, f83);
        }
    }

    static double[] filled(int n) {
        double[] a = new double[n];
        Arrays.fill(a, UNTOUCHED);
        return a;
    }

    static double[] parm(double... leading) {
        return Arrays.copyOf(leading, 15);
    }

    /** cs2cs's results (x, y pairs) for the points, with the from and to definitions given. */
    static double[][] cs2cs(String from, String to, double[] x, double[] y) throws IOException, InterruptedException {
        List<String> cmd = new ArrayList<>(List.of("cs2cs", "-f", "%.6f"));
        cmd.addAll(List.of(from.split(" ")));
        cmd.add("+to");
        cmd.addAll(List.of(to.split(" ")));
        ProcessBuilder pb = new ProcessBuilder(cmd).redirectErrorStream(true);
        pb.environment().put("LC_ALL", "C");
        Process p = pb.start();
        try (OutputStream in = p.getOutputStream()) {
            StringBuilder s = new StringBuilder();
            for (int i = 0; i < x.length; ++i) {
                s.append(String.format(Locale.ROOT, "%.10f %.10f%n", x[i], y[i]));
            }
            in.write(s.toString().getBytes(StandardCharsets.US_ASCII));
        }
        String[] lines = new String(p.getInputStream().readAllBytes(), StandardCharsets.US_ASCII).split("\n");
        assertEquals(0, p.waitFor(), String.join("\n", lines));
        double[][] r = new double[2][x.length];
        for (int i = 0; i < x.length; ++i) {
            String[] f = lines[i].trim().split("\\s+");
            r[0][i] = Double.parseDouble(f[0]);
            r[1][i] = Double.parseDouble(f[1]);
        }
        return r;
    }

    static final double US_FOOT = 1200.0 / 3937.0;

    static Stream<Arguments> projections() {
        double[] lon = {-94.5, -93.0, -91.7, -96.2, -92.25};
        double[] lat = {29.8, 36.1, 44.0, 47.3, 40.0};
        double[] ncLon = {-79.0, -80.5, -77.2, -83.9, -76.0};
        double[] ncLat = {35.5, 35.2, 36.3, 35.0, 34.9};
        String wgs84 = "+proj=longlat +datum=WGS84";
        String grs80 = "+proj=longlat +ellps=GRS80";
        return Stream.of(
                Arguments.of("UTM zone 15", geographic(12), new Side(1, 15, new double[15], 2, 12), lon, lat,
                        wgs84, "+proj=utm +zone=15 +datum=WGS84", 1.0),
                // A scale factor of 0.9996 on the output side reaches GCTP as it stands.
                Arguments.of("transverse Mercator k 0.9996", geographic(12),
                        new Side(9, 0, parm(0, 0, 0.9996, 0, -93000000.0, 0, 500000.0, 2.5), 2, 12), lon, lat,
                        wgs84, "+proj=tmerc +lon_0=-93 +k=0.9996 +x_0=500000 +y_0=2.5 +datum=WGS84", 1.0),
                Arguments.of("Albers conterminous US", geographic(8),
                        new Side(3, 0, parm(0, 0, 29030000.0, 45030000.0, -96000000.0, 23000000.0), 2, 8), lon,
                        lat, grs80, "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +ellps=GRS80", 1.0),
                Arguments.of("State Plane NAD83 North Carolina", geographic(8), new Side(2, 3200, new double[15], 2, 8),
                        ncLon, ncLat, "EPSG:4269", "EPSG:32119", 1.0),
                // NAD27 zones are in US survey feet in PROJ; GCTP gives metres.
                Arguments.of("State Plane NAD27 North Carolina", geographic(0), new Side(2, 3200, new double[15], 2, 0),
                        ncLon, ncLat, "EPSG:4267", "EPSG:32019", US_FOOT));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("projections")
    void matchesProjWithinAMillimetre(String what, Side in, Side out, double[] lon, double[] lat, String from,
            String to, double unit) throws Exception {
        Call c = new Call(in, out, lon, lat);
        assertEquals(0L, c.run(), what);
        // EPSG geographic systems take latitude first.
        boolean latFirst = from.startsWith("EPSG");
        double[][] ref = latFirst ? cs2cs(from, to, lat, lon) : cs2cs(from, to, lon, lat);
        for (int i = 0; i < lon.length; ++i) {
            assertEquals(ref[0][i] * unit, c.outX[i], 1e-3, what + " x of point " + i);
            assertEquals(ref[1][i] * unit, c.outY[i], 1e-3, what + " y of point " + i);
        }
        assertArrayEquals(new double[] {lon[0], lon[1]}, Arrays.copyOf(c.inX, 2), "inputs kept");

        // And back: the same parameters on the input side (0.9996 among them) return the points.
        Call back = new Call(out, in, c.outX.clone(), c.outY.clone());
        assertEquals(0L, back.run(), what + " inverse");
        for (int i = 0; i < lon.length; ++i) {
            assertEquals(lon[i], back.outX[i], 1e-8, what + " longitude of point " + i);
            assertEquals(lat[i], back.outY[i], 1e-8, what + " latitude of point " + i);
        }
    }

    @Test
    void parameterArraysShorterThanFifteenAreFilledWithZeros() {
        double[] x = {-92.0};
        double[] y = {45.0};
        Call full = new Call(geographic(12), new Side(9, 0, parm(0, 0, 0.9996, 0, -93000000.0, 0, 500000.0), 2, 12),
                x, y);
        Call brief = new Call(new Side(0, 0, new double[0], 4, 12),
                new Side(9, 0, new double[] {0, 0, 0.9996, 0, -93000000.0, 0, 500000.0}, 2, 12), x, y);
        assertEquals(0L, full.run());
        assertEquals(0L, brief.run());
        assertArrayEquals(full.outX, brief.outX);
        assertArrayEquals(full.outY, brief.outY);
    }

    @Test
    void outputArraysMayBeTheInputArrays() {
        double[] x = {-93.0, -92.0};
        double[] y = {45.0, 46.0};
        Side utm = new Side(1, 15, new double[15], 2, 12);
        Call copy = new Call(geographic(12), utm, x.clone(), y.clone());
        assertEquals(0L, copy.run());
        Call inPlace = new Call(geographic(12), utm, x, y);
        inPlace.outX = x;
        inPlace.outY = y;
        assertEquals(0L, inPlace.run());
        assertArrayEquals(copy.outX, x);
        assertArrayEquals(copy.outY, y);
    }

    @Test
    void stopsAtTheFirstPointInError() {
        // Mercator cannot project the pole (GCTP error 53): the points before it are transformed,
        // it gets NaN (GCTP writes nothing for it), those after are untouched.
        double[] lon = {-93.0, -92.0, -93.0, -91.0, -90.0};
        double[] lat = {10.0, 20.0, 90.0, 30.0, 40.0};
        Call c = new Call(geographic(12), new Side(5, 0, parm(0, 0, 0, 0, -93000000.0), 2, 12), lon, lat);
        assertEquals(53L, c.run());
        assertEquals(0.0, c.outX[0], 1e-6);
        assertEquals(6378137.0 * Math.PI / 180.0, c.outX[1], 1e-6);
        assertTrue(Double.isNaN(c.outX[2]) && Double.isNaN(c.outY[2]));
        assertArrayEquals(new double[] {UNTOUCHED, UNTOUCHED}, Arrays.copyOfRange(c.outX, 3, 5));
        assertArrayEquals(new double[] {UNTOUCHED, UNTOUCHED}, Arrays.copyOfRange(c.outY, 3, 5));
    }

    @Test
    void gctpErrorCodesComeBackAsTheResult() {
        // An illegal unit code (5) and an illegal State Plane zone (21) at the first point.
        Call unit = new Call(geographic(12), new Side(1, 15, new double[15], 9, 12), new double[] {-93}, new double[] {45});
        assertEquals(5L, unit.run());
        Call zone = new Call(geographic(8), new Side(2, 9999, new double[15], 2, 8), new double[] {-79}, new double[] {35});
        assertEquals(21L, zone.run());
    }

    static Stream<Arguments> refusals() {
        return Stream.of(
                Arguments.of("input arrays of 3, output arrays of 2", (Change) c -> {
                    c.inX = new double[] {-93, -92, -91};
                    c.inY = new double[] {45, 45, 45};
                }),
                Arguments.of("empty arrays", (Change) c -> {
                    c.inX = new double[0];
                    c.inY = new double[0];
                    c.outX = new double[0];
                    c.outY = new double[0];
                }),
                Arguments.of("output y shorter", (Change) c -> c.outY = filled(1)),
                Arguments.of("null input x", (Change) c -> c.inX = null),
                Arguments.of("null output y", (Change) c -> c.outY = null),
                Arguments.of("null input parameters", (Change) c -> c.in = new Side(0, 0, null, 4, 12)),
                Arguments.of("null output parameters", (Change) c -> c.out = new Side(1, 15, null, 2, 12)),
                Arguments.of("null error file name", (Change) c -> c.errorFile = null),
                // GCTP lets system 31 past its range check but has no projection for it.
                Arguments.of("output system 31", (Change) c -> c.out = new Side(31, 0, new double[15], 2, 12)),
                Arguments.of("input system 31", (Change) c -> c.in = new Side(31, 0, new double[15], 2, 12)),
                Arguments.of("null fn27 name", (Change) c -> c.f27 = null),
                // Both State Plane files are required, whatever the projections.
                Arguments.of("missing fn83 file", (Change) c -> c.f83 = fn83 + ".absent"),
                Arguments.of("missing fn27 file", (Change) c -> c.f27 = "/nonexistent/nad27sp"));
    }

    interface Change {
        void apply(Call c);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusals")
    void refusedCallsTransformNothing(String what, Change change) {
        Call c = new Call(geographic(12), new Side(1, 15, new double[15], 2, 12), new double[] {-93, -92},
                new double[] {45, 46});
        c.outX = filled(2);
        c.outY = filled(2);
        change.apply(c);
        double[] x = c.outX == null ? null : c.outX.clone();
        double[] y = c.outY == null ? null : c.outY.clone();
        assertEquals(-1L, c.run(), what);
        assertArrayEquals(x, c.outX, what);
        assertArrayEquals(y, c.outY, what);
    }

    static Call utm() {
        return new Call(geographic(12), new Side(1, 15, new double[15], 2, 12), new double[] {-93, -92},
                new double[] {45, 46});
    }

    static Stream<Arguments> codesGctpCannotTake() {
        long beyondInt = (1L << 33) + 14;
        return Stream.of(
                // GCTP would read zone 2^33 + 14 as zone 14, and fall back to Clarke 1866 for 9999.
                Arguments.of("output zone 2^33 + 14", (Change) c -> c.out = new Side(1, beyondInt, new double[15], 2, 12),
                        "gctp: output zone 8589934606 is beyond the range of GCTP's codes\n"),
                Arguments.of("input zone below the int range",
                        (Change) c -> c.in = new Side(0, -beyondInt, new double[15], 4, 12),
                        "gctp: input zone -8589934606 is beyond the range of GCTP's codes\n"),
                Arguments.of("output system beyond the int range",
                        (Change) c -> c.out = new Side(1L << 32 | 1, 15, new double[15], 2, 12),
                        "gctp: output system 4294967297 is beyond the range of GCTP's codes\n"),
                Arguments.of("input unit beyond the int range",
                        (Change) c -> c.in = new Side(0, 0, new double[15], 1L << 32 | 4, 12),
                        "gctp: input unit 4294967300 is beyond the range of GCTP's codes\n"),
                Arguments.of("output datum beyond the int range",
                        (Change) c -> c.out = new Side(1, 15, new double[15], 2, Long.MIN_VALUE),
                        "gctp: output datum -9223372036854775808 is beyond the range of GCTP's codes\n"),
                Arguments.of("error print flag beyond the int range", (Change) c -> c.errorPrint = 1L << 40,
                        "gctp: error print flag 1099511627776 is beyond the range of GCTP's codes\n"),
                Arguments.of("parameter print flag beyond the int range", (Change) c -> c.parmPrint = -(1L << 40),
                        "gctp: parameter print flag -1099511627776 is beyond the range of GCTP's codes\n"),
                Arguments.of("output spheroid 9999", (Change) c -> c.out = new Side(1, 15, new double[15], 2, 9999),
                        "gctp: GCTP has no spheroid 9999\n"),
                Arguments.of("input spheroid 31, one past the table",
                        (Change) c -> c.in = new Side(0, 0, new double[15], 4, 31), "gctp: GCTP has no spheroid 31\n"),
                Arguments.of("error report file in a missing folder", (Change) c -> {
                    c.errorPrint = 1;
                    c.errorFile = "/nonexistent/dir/e.txt";
                }, "can't open error report file [/nonexistent/dir/e.txt] for appending error 2\n"),
                Arguments.of("error report file, terminal too", (Change) c -> {
                    c.errorPrint = 2;
                    c.errorFile = "/nonexistent/dir/e.txt";
                }, "can't open error report file [/nonexistent/dir/e.txt] for appending error 2\n"),
                Arguments.of("parameter report file in a missing folder", (Change) c -> {
                    c.parmPrint = 1;
                    c.parmFile = "/nonexistent/dir/p.txt";
                }, "can't open parameter report file [/nonexistent/dir/p.txt] for appending error 2\n"),
                Arguments.of("parameter report file that is a folder", (Change) c -> {
                    c.parmPrint = 2;
                    c.parmFile = dir.toString();
                }, "can't open parameter report file [" + dir + "] for appending error 21\n"),
                // GCTP copies the name into 256 bytes and the C library ends the process on the overflow.
                Arguments.of("error report file name of 256 bytes", (Change) c -> {
                    c.errorPrint = 1;
                    c.errorFile = dir + "/" + "e".repeat(255 - dir.toString().length()) + ".txt";
                }, "gctp: error report file name [" + dir + "/" + "e".repeat(255 - dir.toString().length())
                        + ".txt] is longer than GCTP's 255 bytes\n"),
                Arguments.of("file name holding U+0000", (Change) c -> c.f83 = fn83 + "\0.absent",
                        "gctp: file name holds a NUL character\n"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("codesGctpCannotTake")
    void codesAndReportFilesGctpCannotTakeAreRefused(String what, Change change, String message) {
        Call c = utm();
        change.apply(c);
        Captured<Long> r = StdoutCapture.of(c::run);
        assertEquals(-1L, r.value(), what);
        assertTrue(r.out().contains(message), r.out());
        assertArrayEquals(filled(2), c.outX, what);
        assertArrayEquals(filled(2), c.outY, what);
    }

    @Test
    void codesAtTheEdgesOfWhatGctpTakesAreTransformed() {
        // Spheroid 30, the table's last, and a negative code, whose axes come from the parameters
        // (a sphere of 6370997 m here); both on the Mercator meridian give x 0 and y 0 at the equator.
        for (long datum : new long[] {30, -1}) {
            double[] p = parm(6370997.0, 6370997.0, 0, 0, -93000000.0);
            Call c = new Call(geographic(12), new Side(5, 0, p, 2, datum), new double[] {-93, -92},
                    new double[] {0, 0});
            assertEquals(0L, c.run(), "spheroid " + datum);
            assertEquals(0.0, c.outX[0], 1e-6);
            assertTrue(c.outX[1] > 100_000, "spheroid " + datum);
        }
        // A sphere of 6370997 m: one degree of the equator is 6370997 pi / 180 m.
        Call sphere = new Call(geographic(12), new Side(5, 0, parm(6370997.0, 6370997.0, 0, 0, -93000000.0), 2, -1),
                new double[] {-92}, new double[] {0});
        assertEquals(0L, sphere.run());
        assertEquals(6370997.0 * Math.PI / 180.0, sphere.outX[0], 1e-6);
    }

    @Test
    void reportFilesThatCanBeOpenedGetGctpsReports() throws IOException {
        // The pole in Mercator is GCTP's error 53, which it writes into the error report file.
        Path report = dir.resolve("errors.txt");
        Call c = new Call(geographic(12), new Side(5, 0, parm(0, 0, 0, 0, -93000000.0), 2, 12), new double[] {-93},
                new double[] {90});
        c.errorPrint = 1;
        c.errorFile = report.toString();
        assertEquals(53L, c.run());
        assertTrue(Files.readString(report).contains("Transformation cannot be computed at the poles"),
                Files.readString(report));
        // Asked for a report without a name: GCTP's own error 6.
        Call unnamed = utm();
        unnamed.errorPrint = 1;
        assertEquals(6L, unnamed.run());
    }

    @Test
    void namesBeyondTheBasicPlaneReachTheFiles() throws IOException {
        // Characters beyond U+FFFF travel as surrogate pairs in the VM's modified UTF-8.
        assumeTrue("UTF-8".equalsIgnoreCase(System.getProperty("sun.jnu.encoding")));
        Path folder = Files.createDirectories(dir.resolve("\u6cb3\u5ddd-\ud83c\udf0a"));
        Path f27 = Files.copy(Path.of(fn27), folder.resolve("nad27sp-\ud83c\udf27"));
        Path f83 = Files.copy(Path.of(fn83), folder.resolve("nad83sp-\ud83c\udf27"));
        Path report = folder.resolve("errors-\ud83c\udf0a.txt");
        Call c = new Call(geographic(8), new Side(2, 3200, new double[15], 2, 8), new double[] {-79},
                new double[] {35.5});
        c.f27 = f27.toString();
        c.f83 = f83.toString();
        c.errorPrint = 1;
        c.errorFile = report.toString();
        Call plain = new Call(geographic(8), new Side(2, 3200, new double[15], 2, 8), new double[] {-79},
                new double[] {35.5});
        assertEquals(0L, c.run());
        assertEquals(0L, plain.run());
        assertArrayEquals(plain.outX, c.outX);
        assertArrayEquals(plain.outY, c.outY);
        assertTrue(Files.exists(report), "error report file");
    }
}
