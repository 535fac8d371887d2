package qev.qevlib.grid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class LoadHDPTest {
    static final int CELLS = 131 * 131;
    static final float UNTOUCHED = 42.0f;
    static final float MISSING = -3.4028235E38f;

    @TempDir
    static Path dir;

    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
    }

    /** A call's arguments; tests change what they need. */
    static final class Call {
        float[] data = filled(CELLS);
        String fileName;
        Object time = new QevTime();
        String site = "KMPX";
        Object[] holders = {new intContainer(-1), new intContainer(-1), new intContainer(-1), new intContainer(-1)};

        Call(Path file) {
            fileName = file.toString();
        }

        int run() {
            return LoadHDP.jni_LoadHDP(data, fileName, time, site, holders[0], holders[1], holders[2], holders[3]);
        }

        int holder(int i) {
            return ((intContainer) holders[i]).value;
        }
    }

    static float[] filled(int n) {
        float[] a = new float[n];
        Arrays.fill(a, UNTOUCHED);
        return a;
    }

    static Path product(String name, byte[] bytes) {
        return Fixtures.write(dir.resolve(name), bytes);
    }

    @Test
    void readsGridScanTimeAndPlacement() {
        Call c = new Call(product("kmpx", Fixtures.hdp("44.85", "-93.57", "256", 255, 20, 0, 10)));
        c.site = null; // never read
        assertEquals(0, c.run());
        // Level 255 is missing, level 20 of 1 dBA steps is 10^2, level 10 is 10^1.
        float[] want = {MISSING, 100.0f, 0.0f, 10.0f};
        for (int j = 0; j < 131; ++j) {
            assertEquals(want[j % 4], c.data[131 * j], "row " + j);
            assertEquals(want[j % 4], c.data[131 * j + 64], "row " + j);
            assertEquals(0.0f, c.data[131 * j + 65], "row " + j);
        }
        assertEquals("07-14-03;12:45", ((QevTime) c.time).text);
        // The radar at 44.85 N 93.57 W lies at HRAP (606.67, 583.73): the window starts 65 cells
        // west and south of its cell.
        assertEquals(541, c.holder(0));
        assertEquals(518, c.holder(1));
        assertEquals(131, c.holder(2));
        assertEquals(131, c.holder(3));
    }

    @Test
    void namesBeyondTheBasicPlaneReachTheFile() {
        // Characters beyond U+FFFF travel as surrogate pairs in the VM's modified UTF-8.
        assumeTrue("UTF-8".equalsIgnoreCase(System.getProperty("sun.jnu.encoding")));
        Call c = new Call(product("\u6cb3\u5ddd-\ud83c\udf27-kmpx", Fixtures.hdp("44.85", "-93.57", "256", 20)));
        assertEquals(0, c.run());
        assertEquals(100.0f, c.data[0]);
        assertEquals("07-14-03;12:45", ((QevTime) c.time).text);
        assertEquals(541, c.holder(0));
    }

    @Test
    void westOfColumnZeroTheOriginIsTheCellThatHoldsTheCorner() {
        // 40.5 N 124.3 W is at HRAP column 20.63: the corner at -44.37 lies in column -45.
        Call c = new Call(product("kbhx", Fixtures.hdp("40.5", "-124.3", "256", 0)));
        c.time = null;
        assertEquals(0, c.run());
        assertEquals(-45, c.holder(0));
        assertEquals(449, c.holder(1));
    }

    @Test
    void holdersOfDifferentClassesAreEachWritten() {
        Call c = new Call(product("kmpx2", Fixtures.hdp("44.85", "-93.57", "256", 0)));
        c.holders[2] = new OtherInt();
        assertEquals(0, c.run());
        assertEquals(131, ((OtherInt) c.holders[2]).value);
        assertEquals(131, c.holder(3));
    }

    /** An int holder of another class, its field "value" not the first. */
    public static final class OtherInt {
        public long padding = 7;
        public int value = -1;
    }

    static Stream<Arguments> failures() {
        Path ok = product("ok", Fixtures.hdp("44.85", "-93.57", "256", 0));
        Path levels = product("levels100", Fixtures.hdp("44.85", "-93.57", "100", 0));
        Path levels99 = product("levels99", Fixtures.hdp("44.85", "-93.57", "99", 0));
        byte[] cutBytes = Fixtures.hdp("44.85", "-93.57", "256", 0);
        Path cut = product("cut", Arrays.copyOf(cutBytes, cutBytes.length - 3));
        return Stream.of(
                Arguments.of("missing file", dir.resolve("absent").toString(), CELLS, -1, false),
                Arguments.of("empty name", "", CELLS, -1, false),
                // Cut at the NUL, the name would open the product "ok".
                Arguments.of("name holding U+0000", ok + "\0.hdp", CELLS, -1, false),
                Arguments.of("100 levels", levels.toString(), CELLS, 1, false),
                Arguments.of("99 levels", levels99.toString(), CELLS, -1, false),
                Arguments.of("rows cut short", cut.toString(), CELLS, 1, false),
                // The time is set before the array's length is found wrong.
                Arguments.of("array too short", ok.toString(), CELLS - 1, -1, true),
                Arguments.of("array too long", ok.toString(), CELLS + 1, -1, true));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("failures")
    void failuresLeaveArrayAndHoldersAlone(String what, String file, int length, int status, boolean timeSet) {
        Call c = new Call(Path.of("x"));
        c.fileName = file;
        c.data = filled(length);
        assertEquals(status, c.run(), what);
        assertArrayEquals(filled(length), c.data, what);
        for (int i = 0; i < 4; ++i) {
            assertEquals(-1, c.holder(i), what);
        }
        assertEquals(timeSet ? "07-14-03;12:45" : null, ((QevTime) c.time).text, what);
    }

    static List<Integer> nullArguments() {
        return List.of(0, 1, 2, 3, 4, 5);
    }

    @ParameterizedTest(name = "null argument {0}")
    @MethodSource("nullArguments")
    void nullArgumentsTheLoaderReadsFailWithNothingWritten(int which) {
        Call c = new Call(product("ok-null", Fixtures.hdp("44.85", "-93.57", "256", 20)));
        float[] data = c.data;
        switch (which) {
            case 0 -> c.data = null;
            case 1 -> c.fileName = null;
            default -> c.holders[which - 2] = null;
        }
        assertEquals(-1, c.run());
        assertArrayEquals(filled(CELLS), data);
        assertNull(((QevTime) c.time).text);
        for (int i = 0; i < 4; ++i) {
            if (c.holders[i] != null) {
                assertEquals(-1, c.holder(i));
            }
        }
    }

    /** A time whose set fails. */
    public static final class FailingTime extends QevTime {
        @Override
        public int set(String text) {
            throw new IllegalStateException("time refused: " + text);
        }
    }

    @Test
    void exceptionsOfTheApplicationsMethodsReachTheCaller() {
        Path ok = product("ok-exc", Fixtures.hdp("44.85", "-93.57", "256", 20));
        Call c = new Call(ok);
        c.time = new FailingTime();
        IllegalStateException e = assertThrows(IllegalStateException.class, c::run);
        assertEquals("time refused: 07-14-03;12:45", e.getMessage());
        assertArrayEquals(filled(CELLS), c.data);
        assertEquals(-1, c.holder(0));

        // An object without set(String) as the time, and a holder without "value".
        Call d = new Call(ok);
        d.time = new Object();
        assertThrows(NoSuchMethodError.class, d::run);
        assertArrayEquals(filled(CELLS), d.data);
        Call h = new Call(ok);
        h.holders[3] = new Object();
        assertThrows(NoSuchFieldError.class, h::run);
        // The grid was already handed over; no holder is written before all are found.
        assertEquals(100.0f, h.data[0]);
        assertEquals(-1, h.holder(0));
    }
}
