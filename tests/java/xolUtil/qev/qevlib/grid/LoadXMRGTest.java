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

class LoadXMRGTest {
    static final String VALID = "2003-07-14 12:45:00 ";
    static final String SAVE = "2003-07-15 01:02:03 ";

    @TempDir
    static Path dir;

    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
    }

    /** A 3-column, 2-row grid at HRAP (350, 120) with the given product description (or none). */
    static Fixtures.Xmrg grid(byte[] productInfo) {
        Fixtures.Xmrg x = new Fixtures.Xmrg().grid(350, 120, 3, 2);
        if (productInfo != null) {
            x.record(productInfo);
        }
        return x.row(0, -1, 12345).row(100, 32767, -32768);
    }

    static final float[] VALUES = {0.0f, -0.01f, 123.45f, 1.0f, 327.67f, -327.68f};

    static final class Call {
        String fileName;
        Object[] holders = {new intContainer(-1), new intContainer(-1), new intContainer(-1), new intContainer(-1)};
        Object time = new QevTime();
        Object data = new FloatArrayContainer();

        Call(Path file) {
            fileName = file.toString();
        }

        int run() {
            return LoadXMRG.jniGetXMRG(fileName, holders[0], holders[1], holders[2], holders[3], time, null, data);
        }

        int holder(int i) {
            return ((intContainer) holders[i]).value;
        }

        QevTime qevTime() {
            return (QevTime) time;
        }

        float[] values() {
            return ((FloatArrayContainer) data).array;
        }
    }

    static Stream<Arguments> scanTimes() {
        byte[] p38 = Fixtures.productInfo(38, SAVE, null);
        byte[] p66 = Fixtures.productInfo(66, SAVE, VALID);
        byte[] p200 = Arrays.copyOf(p66, 200);
        return Stream.of(
                // The valid time of a full product description; the minute is not used.
                Arguments.of("xmrg-valid", grid(p66), "14jul2003", "1200"),
                Arguments.of("xmrg-long-description", grid(p200), "14jul2003", "1200"),
                // Without a valid time, the file name comes before the save time.
                Arguments.of("xmrg0714200312z", grid(p38), "14jul2003", "1200"),
                Arguments.of("xmrg-saved", grid(p38), "15jul2003", "0100"),
                // Without a description, only the name; the short form passes its year on as it is.
                Arguments.of("xmrg07140312z", grid(null), "14jul03", "1200"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("scanTimes")
    void readsGridAndScanTime(String name, Fixtures.Xmrg file, String date, String time) {
        Call c = new Call(file.write(dir.resolve(name)));
        assertEquals(0, c.run());
        assertEquals(date, c.qevTime().date);
        assertEquals(time, c.qevTime().time);
        assertEquals(6, ((FloatArrayContainer) c.data).sizeAsked);
        assertArrayEquals(VALUES, c.values());
        int[] want = {350, 120, 3, 2};
        for (int i = 0; i < 4; ++i) {
            assertEquals(want[i], c.holder(i));
        }
    }

    @Test
    void namesBeyondTheBasicPlaneReachTheFileAndGiveTheScanTime() {
        // Characters beyond U+FFFF travel as surrogate pairs in the VM's modified UTF-8; the scan
        // time is found in the name that follows them.
        assumeTrue("UTF-8".equalsIgnoreCase(System.getProperty("sun.jnu.encoding")));
        Call c = new Call(grid(null).write(dir.resolve("\u6cb3\u5ddd-\ud83c\udf27-xmrg0714200312z")));
        assertEquals(0, c.run());
        assertEquals("14jul2003", c.qevTime().date);
        assertArrayEquals(VALUES, c.values());
        assertEquals(350, c.holder(0));
    }

    @Test
    void nameHoldingNulIsRefused() {
        // Cut at the NUL, the name would open the file before it.
        Path file = grid(null).write(dir.resolve("xmrg0714200312z-nul"));
        Call c = new Call(file);
        c.fileName = file + "\0.other";
        assertEquals(-1, c.run());
        assertEquals(0, c.qevTime().sets);
        assertNull(c.values());
        assertEquals(-1, c.holder(0));
    }

    @Test
    void withoutAScanTimeNothingIsHandedOver() {
        // A month the application does not know ("13") leaves the time undefined.
        Call c = new Call(grid(null).write(dir.resolve("xmrg1314200312z")));
        assertEquals(1, c.run());
        assertEquals("14xxx2003", c.qevTime().date);
        assertNull(c.values());
        assertEquals(-1, ((FloatArrayContainer) c.data).sizeAsked);
        assertEquals(-1, c.holder(0));
        Call d = new Call(grid(null).write(dir.resolve("plain")));
        assertEquals(1, d.run());
        assertEquals(0, d.qevTime().sets);
    }

    @Test
    void aTimeAlreadyDefinedIsKeptUnlessTheFileHasAValidTime() {
        QevTime before = new QevTime();
        before.set("01jan1999", "0600");
        Call c = new Call(grid(Fixtures.productInfo(38, SAVE, null)).write(dir.resolve("xmrg0714200312z-kept")));
        c.time = before;
        assertEquals(0, c.run());
        assertEquals("01jan1999", before.date);
        assertEquals(1, before.sets);
        assertArrayEquals(VALUES, c.values());

        QevTime replaced = new QevTime();
        replaced.set("01jan1999", "0600");
        Call d = new Call(grid(Fixtures.productInfo(66, SAVE, VALID)).write(dir.resolve("xmrg-replaced")));
        d.time = replaced;
        assertEquals(0, d.run());
        assertEquals("14jul2003", replaced.date);
    }

    @Test
    void holdersOfDifferentClassesAreEachWritten() {
        Call c = new Call(grid(null).write(dir.resolve("xmrg0714200312z")));
        c.holders[1] = new LoadHDPTest.OtherInt();
        assertEquals(0, c.run());
        assertEquals(120, ((LoadHDPTest.OtherInt) c.holders[1]).value);
        assertEquals(2, c.holder(3));
    }

    static Stream<Arguments> badFiles() {
        byte[] whole = grid(null).bytes();
        Fixtures.Xmrg outOfFrame = new Fixtures.Xmrg().grid(350, 120, 3, 2).row(1, 2, 3).record(new byte[8]);
        return Stream.of(
                Arguments.of("missing", null),
                Arguments.of("ends-inside-a-row", Arrays.copyOf(whole, whole.length - 6)),
                Arguments.of("ends-before-the-last-row", new Fixtures.Xmrg().grid(350, 120, 3, 2).row(1, 2, 3).bytes()),
                Arguments.of("row-out-of-frame", outOfFrame.bytes()),
                Arguments.of("negative-columns", new Fixtures.Xmrg().grid(350, 120, -3, 2).row(1, 2, 3).bytes()),
                // 46340 x 46340 values the file cannot hold: no holder is sized for them.
                Arguments.of("grid-larger-than-the-file",
                        concat(new Fixtures.Xmrg().grid(350, 120, 46340, 46340).bytes(), Fixtures.ints(2 * 46340, 0))),
                Arguments.of("grid-header-of-12", new Fixtures.Xmrg().record(new byte[12]).row(1, 2, 3).bytes()),
                Arguments.of("description-of-50",
                        new Fixtures.Xmrg().grid(1, 1, 3, 2).record(new byte[50]).row(1, 2, 3).row(4, 5, 6).bytes()));
    }

    static byte[] concat(byte[] a, byte[] b) {
        byte[] c = Arrays.copyOf(a, a.length + b.length);
        System.arraycopy(b, 0, c, a.length, b.length);
        return c;
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badFiles")
    void badFilesFailAndLeaveTheHoldersAlone(String what, byte[] bytes) {
        String name = "xmrg0714200312z-" + what;
        Path file = bytes == null ? dir.resolve(name) : Fixtures.write(dir.resolve(name), bytes);
        Call c = new Call(file);
        FloatArrayContainer data = (FloatArrayContainer) c.data;
        data.array = new float[] {42, 42, 42, 42, 42, 42};
        assertEquals(-1, c.run(), what);
        for (int i = 0; i < 4; ++i) {
            assertEquals(-1, c.holder(i), what);
        }
        // A grid that could not be read whole is not handed over.
        if (what.equals("grid-larger-than-the-file")) {
            assertEquals(-1, data.sizeAsked, what);
        }
        if (data.sizeAsked == 6) {
            assertArrayEquals(new float[6], data.array, what);
        } else {
            assertArrayEquals(new float[] {42, 42, 42, 42, 42, 42}, data.array, what);
        }
    }

    /** A float-array holder whose setSize gives an array shorter than asked. */
    public static final class ShortArray extends FloatArrayContainer {
        @Override
        public int setSize(int n) {
            array = new float[n - 1];
            return n - 1;
        }
    }

    /** A float-array holder whose setSize fails. */
    public static final class FailingArray extends FloatArrayContainer {
        @Override
        public int setSize(int n) {
            throw new IllegalStateException("no room for " + n);
        }
    }

    /** A time whose set fails. */
    public static final class FailingTime extends QevTime {
        @Override
        public int set(String date, String time) {
            throw new IllegalStateException("time refused: " + date + " " + time);
        }
    }

    @Test
    void arrayShorterThanTheGridIsRefused() {
        Call c = new Call(grid(null).write(dir.resolve("xmrg0714200312z-short")));
        c.data = new ShortArray();
        assertEquals(-1, c.run());
        assertArrayEquals(new float[5], c.values());
        assertEquals(-1, c.holder(2));
    }

    @Test
    void exceptionsOfTheApplicationsMethodsReachTheCaller() {
        Path file = grid(Fixtures.productInfo(66, SAVE, VALID)).write(dir.resolve("xmrg-exceptions"));
        Call c = new Call(file);
        c.data = new FailingArray();
        assertEquals("no room for 6", assertThrows(IllegalStateException.class, c::run).getMessage());
        assertEquals(-1, c.holder(0));

        // The scan time's conversion failing ends the call there: no further source is tried.
        Call d = new Call(file);
        d.time = new FailingTime();
        assertEquals("time refused: 14jul2003 1200",
                assertThrows(IllegalStateException.class, d::run).getMessage());
        assertEquals(-1, ((FloatArrayContainer) d.data).sizeAsked);

        Call e = new Call(file);
        e.time = new Object();
        assertThrows(NoSuchMethodError.class, e::run);
        Call f = new Call(file);
        f.holders[0] = new Object();
        assertThrows(NoSuchFieldError.class, f::run);
        assertArrayEquals(VALUES, f.values());
        assertEquals(-1, f.holder(1));
    }

    static List<Integer> nullArguments() {
        return List.of(0, 1, 2, 3, 4, 5, 6);
    }

    @ParameterizedTest(name = "null argument {0}")
    @MethodSource("nullArguments")
    void nullArgumentsTheReaderNeedsFailWithNothingWritten(int which) {
        Call c = new Call(grid(Fixtures.productInfo(66, SAVE, VALID)).write(dir.resolve("xmrg-nulls")));
        switch (which) {
            case 0 -> c.fileName = null;
            case 5 -> c.time = null;
            case 6 -> c.data = null;
            default -> c.holders[which - 1] = null;
        }
        assertEquals(-1, c.run());
        if (c.time != null) {
            assertEquals(0, c.qevTime().sets);
        }
        if (c.data != null) {
            assertNull(c.values());
        }
        for (int i = 0; i < 4; ++i) {
            if (c.holders[i] != null) {
                assertEquals(-1, c.holder(i));
            }
        }
    }
}
