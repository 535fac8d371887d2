package qev.qevlib.grid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

class RadarDataTest {
    @TempDir
    static Path dir;

    static Path precip;

    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
        precip = Fixtures.ncgen(dir, "precip", cdl("short amountofprecip(hrapy, hrapx);"));
    }

    /** hrapx 10, hrapy 20, the grid value at row r, column c 10 r + c; 4 corners; 12 time characters. */
    static String cdl(String precipDeclaration) {
        StringBuilder grid = new StringBuilder();
        for (int k = 0; k < 200; ++k) {
            grid.append(k == 0 ? "" : ", ").append(k);
        }
        return "netcdf precip {\ndimensions:\n hrapx = 10;\n hrapy = 20;\n corners = 4;\n timelen = 12;\n"
                + "variables:\n " + precipDeclaration + "\n float lat(corners);\n float lon(corners);\n"
                + " char timeofdata(timelen);\ndata:\n amountofprecip = " + grid + ";\n"
                + " lat = 35.5, 36.5, 37.5, 38.5;\n lon = -101.25, -102.25, -103.25, -104.25;\n"
                + " timeofdata = \"200307141230\";\n}\n";
    }

    static final class Call {
        String fileName;
        Object grid = new ShortArrayContainer();
        Object lat = new FloatArrayContainer();
        Object lon = new FloatArrayContainer();
        Object nx = new LongContainer(-1);
        Object ny = new LongContainer(-1);
        Object time = new stringContainer();

        Call(Path file) {
            fileName = file.toString();
        }

        int run() {
            return RadarData.read2Array(fileName, grid, lat, lon, nx, ny, time);
        }

        short[] values() {
            return ((ShortArrayContainer) grid).array;
        }
    }

    @Test
    void readsGridCornersSizesAndTime() {
        Call c = new Call(precip);
        assertEquals(0, c.run());
        assertEquals(200, ((ShortArrayContainer) c.grid).sizeAsked);
        for (int r = 0; r < 20; ++r) {
            for (int col = 0; col < 10; ++col) {
                assertEquals(10 * r + col, c.values()[10 * r + col]);
            }
        }
        // The first three of the four corners.
        assertArrayEquals(new float[] {35.5f, 36.5f, 37.5f}, ((FloatArrayContainer) c.lat).array);
        assertArrayEquals(new float[] {-101.25f, -102.25f, -103.25f}, ((FloatArrayContainer) c.lon).array);
        assertEquals(10L, ((LongContainer) c.nx)._value);
        assertEquals(20L, ((LongContainer) c.ny)._value);
        assertEquals("2003071412", ((stringContainer) c.time).string);
    }

    @Test
    void namesBeyondTheBasicPlaneReachTheFile() throws IOException {
        // Characters beyond U+FFFF travel as surrogate pairs in the VM's modified UTF-8.
        assumeTrue("UTF-8".equalsIgnoreCase(System.getProperty("sun.jnu.encoding")));
        Path named = Files.copy(precip, dir.resolve("\u6cb3\u5ddd-\ud83c\udf27.nc"));
        Call c = new Call(named);
        assertEquals(0, c.run());
        assertEquals(199, c.values()[199]);
        assertEquals("2003071412", ((stringContainer) c.time).string);
    }

    /** A float-array holder of another class, its method the same. */
    public static final class OtherFloats {
        public final float[] got = new float[3];

        public void set(int i, float v) {
            got[i] = v;
        }
    }

    @Test
    void holdersOfDifferentClassesAreEachWritten() {
        Call c = new Call(precip);
        c.lon = new OtherFloats();
        c.ny = new OtherLong();
        assertEquals(0, c.run());
        assertArrayEquals(new float[] {-101.25f, -102.25f, -103.25f}, ((OtherFloats) c.lon).got);
        assertEquals(20L, ((OtherLong) c.ny)._value);
    }

    /** A long holder of another class. */
    public static final class OtherLong {
        public int before = 3;
        public long _value = -1;
    }

    @ParameterizedTest
    @ValueSource(strings = {"absent.nc", "float grid", "three-dimensional grid", "name holding U+0000", "cut short"})
    void filesThatCannotBeReadLeaveEveryHolderAlone(String what) throws IOException {
        Path file = switch (what) {
            // Cut inside the grid: the library alone would read the rest as zeros.
            case "cut short" -> Files.write(dir.resolve("cut.nc"),
                    Arrays.copyOf(Files.readAllBytes(precip), (int) Files.size(precip) - 60));
            case "float grid" -> Fixtures.ncgen(dir, "floats", cdl("float amountofprecip(hrapy, hrapx);"));
            case "three-dimensional grid" -> Fixtures.ncgen(dir, "cube",
                    cdl("short amountofprecip(one, hrapy, hrapx);").replace("timelen = 12;", "timelen = 12;\n one = 1;"));
            default -> dir.resolve(what);
        };
        Call c = new Call(file);
        // Cut at the NUL, the name would open the grid file.
        if (what.endsWith("U+0000")) c.fileName = precip + "\0.other";
        assertEquals(-1, c.run());
        assertNull(c.values());
        assertNull(((FloatArrayContainer) c.lat).array);
        assertEquals(-1L, ((LongContainer) c.nx)._value);
        assertNull(((stringContainer) c.time).string);
    }

    /** A short-array holder whose setSize gives an array shorter than asked. */
    public static final class ShortGrid extends ShortArrayContainer {
        @Override
        public int setSize(int n) {
            array = new short[n - 1];
            return n - 1;
        }
    }

    /** A float-array holder whose set fails. */
    public static final class FailingFloats extends FloatArrayContainer {
        @Override
        public void set(int i, float v) {
            throw new IllegalStateException("no corner " + i);
        }
    }

    @Test
    void shortArrayShorterThanTheGridIsRefused() {
        Call c = new Call(precip);
        c.grid = new ShortGrid();
        assertEquals(-1, c.run());
        assertArrayEquals(new short[199], c.values());
        assertNull(((FloatArrayContainer) c.lat).array);
    }

    @Test
    void exceptionsAndMissingMembersReachTheCaller() {
        Call c = new Call(precip);
        c.lon = new FailingFloats();
        assertEquals("no corner 0", assertThrows(IllegalStateException.class, c::run).getMessage());
        // Holders written before the failure keep what they received.
        assertEquals(35.5f, ((FloatArrayContainer) c.lat).array[0]);
        assertEquals(-1L, ((LongContainer) c.nx)._value);

        Call d = new Call(precip);
        d.ny = new Object();
        assertThrows(NoSuchFieldError.class, d::run);
        assertEquals(-1L, ((LongContainer) d.nx)._value);
        Call e = new Call(precip);
        e.lat = new Object();
        assertThrows(NoSuchMethodError.class, e::run);
        Call f = new Call(precip);
        f.time = new Object();
        assertThrows(NoSuchFieldError.class, f::run);
        assertEquals(20L, ((LongContainer) f.ny)._value);
    }

    static List<Integer> nullArguments() {
        return List.of(0, 1, 2, 3, 4, 5, 6);
    }

    @ParameterizedTest(name = "null argument {0}")
    @MethodSource("nullArguments")
    void nullArgumentsFailWithNothingWritten(int which) {
        Call c = new Call(precip);
        switch (which) {
            case 0 -> c.fileName = null;
            case 1 -> c.grid = null;
            case 2 -> c.lat = null;
            case 3 -> c.lon = null;
            case 4 -> c.nx = null;
            case 5 -> c.ny = null;
            default -> c.time = null;
        }
        assertEquals(-1, c.run());
        if (c.grid != null) {
            assertNull(c.values());
        }
        if (c.nx != null) {
            assertEquals(-1L, ((LongContainer) c.nx)._value);
        }
    }

    @Test
    void entriesWithoutWork() {
        assertEquals(0, RadarData.jni_Initialize());
        assertEquals(0, RadarData.jni_delete());
        assertEquals(-1, RadarData.jni_getAFOS_HDP());
    }
}
