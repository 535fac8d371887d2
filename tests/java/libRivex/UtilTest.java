package libRivex;

import static libRivex.Codes.UNDEF;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class UtilTest {
    static final double MISSING = -3.4028234663852886E38;

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    // --- interval change ---------------------------------------------------------------

    @ParameterizedTest(name = "{0} to {1}")
    @CsvSource(delimiter = '|', value = {"60|30|0 10 20|0 5 10 15 20", "30|60|0 5 10 15 20|0 10 20"})
    void changeTimeIntervalResamples(double dtIn, double dtOut, String in, String expect) {
        double[] values = parse(in), want = parse(expect);
        double[] out = new double[want.length];
        Util.jniChangeTimeInterval(dtIn, dtOut, values.length, out.length, values, out);
        assertArrayEquals(want, out, 1e-12);
    }

    @Test
    void changeTimeIntervalChecksItsArrays() {
        double[] out = {42, 42};
        assertThrows(IllegalArgumentException.class,
                () -> Util.jniChangeTimeInterval(60, 30, 3, 2, new double[2], out));
        assertThrows(IllegalArgumentException.class,
                () -> Util.jniChangeTimeInterval(60, 30, 2, 3, new double[2], out));
        assertThrows(NullPointerException.class, () -> Util.jniChangeTimeInterval(60, 30, 2, 2, null, out));
        assertArrayEquals(new double[] {42, 42}, out, 0.0);
    }

    // --- irregular to regular ----------------------------------------------------------

    static final class Regular {
        double[] data;
        int[] count = {-1};
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
    }

    static Regular regular(String type, int[] times, double[] values, int interval, int start, int desired) {
        Regular r = new Regular();
        r.data = new double[desired];
        Util.jniIrregularToRegular(type, 100, times.length, times, values, interval, 100, start, desired, r.count,
                r.data, r.err, r.msg);
        return r;
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {"INST-VAL|0 60|0 6|15|0|0 1.5 3 4.5 6 U",
            "PER-CUM|0 60 120|U 6 12|30|60|3 6", "PER-CUM|0 60 120|U 6 12|30|90|6 6 U",
            "PER-AVER|0 60 120|2 2 4|60|90|3"})
    void irregularToRegularConverts(String type, String times, String values, int interval, int start,
            String expect) {
        double[] want = parse(expect);
        Regular r = regular(type, ints(times), parse(values), interval, start, want.length);
        assertEquals(0, r.err[0]);
        assertEquals(want.length, r.count[0]);
        // Undefined results reach Java as its own missing value.
        for (int i = 0; i < want.length; i++)
            assertEquals(want[i] == UNDEF ? MISSING : want[i], r.data[i], 1e-12, "value " + (i + 1));
    }

    @Test
    void valuesBelowTheUndefinedThresholdBecomeMissingToo() {
        Regular r = regular("INST-VAL", new int[] {0, 60}, new double[] {-1.0E39, 4}, 60, 0, 2);
        assertArrayEquals(new double[] {MISSING, 4}, r.data, 0.0);
    }

    @Test
    void unrecognisedTypeIsAnError() {
        Regular r = regular("per-cum", new int[] {0, 60}, new double[] {1, 2}, 30, 0, 3);
        assertEquals(28 * 512 + 11 * 8 + 4, r.err[0]);
        assertEquals("Unrecognized data type for time series: per-cum", r.msg.toString());
        assertEquals(1, r.count[0]);
        assertArrayEquals(new double[] {MISSING, 0, 0}, r.data, 0.0);
    }

    @Test
    void irregularToRegularChecksItsArguments() {
        int[] count = {42};
        double[] data = {42};
        assertThrows(NullPointerException.class, () -> Util.jniIrregularToRegular(null, 0, 1, new int[1],
                new double[1], 60, 0, 0, 1, count, data, new int[1], new StringBuffer()));
        assertThrows(IllegalArgumentException.class, () -> Util.jniIrregularToRegular("INST-VAL", 0, 2, new int[1],
                new double[2], 60, 0, 0, 1, count, data, new int[1], new StringBuffer()));
        assertThrows(IllegalArgumentException.class, () -> Util.jniIrregularToRegular("INST-VAL", 0, 1, new int[1],
                new double[1], 60, 0, 0, 2, count, data, new int[1], new StringBuffer()));
        assertEquals(42, count[0]);
        assertEquals(42, data[0], 0.0);
    }

    // --- reservoir capacity ------------------------------------------------------------

    @Test
    void coneCapacityIsAThirdOfItsCylinder() {
        double r = 40;
        double[] e = new double[6], a = new double[6], c = new double[6];
        for (int i = 0; i < 6; i++) {
            e[i] = 250 + 2.0 * i;
            a[i] = Math.PI * (r * 2.0 * i) * (r * 2.0 * i);
        }
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
        Util.jniReservoirCapacity(6, e, a, c, err, msg);
        assertEquals(0, err[0]);
        for (int i = 0; i < 6; i++) {
            double h = 2.0 * i;
            assertEquals(Math.PI * r * r * h * h * h / 3, c[i], 1e-9 * (1 + c[i]), "row " + (i + 1));
        }
    }

    @Test
    void negativeAreaIsAnError() {
        double[] c = new double[3];
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        Util.jniReservoirCapacity(3, new double[] {0, 1, 2}, new double[] {-5, 10, 20}, c, err, msg);
        assertEquals(32 * 512 + 11 * 8 + 4, err[0]);
        assertEquals("Reservoir area is negative: -5.", msg.toString());
        assertArrayEquals(new double[] {0, UNDEF, UNDEF}, c, 0.0);
        assertThrows(IllegalArgumentException.class,
                () -> Util.jniReservoirCapacity(4, new double[4], new double[4], new double[3], new int[1],
                        new StringBuffer()));
    }

    static double[] parse(String s) {
        String[] f = s.trim().split("\\s+");
        double[] v = new double[f.length];
        for (int i = 0; i < f.length; i++) v[i] = f[i].equals("U") ? UNDEF : Double.parseDouble(f[i]);
        return v;
    }

    static int[] ints(String s) {
        String[] f = s.trim().split("\\s+");
        int[] v = new int[f.length];
        for (int i = 0; i < f.length; i++) v[i] = Integer.parseInt(f[i]);
        return v;
    }
}
