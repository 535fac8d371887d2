package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class FreqBasedHypStormTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    interface Storm {
        void call(int interval, int returnPeriod, double area, int numberDepths, double[] depth, int percent, int max,
                int[] n, double[] precip, int[] err, StringBuffer msg);
    }

    static final Storm LINEAR = FreqBasedHypStorm::jniFreqBasedHypStormLinear;
    static final Storm SMOOTH = FreqBasedHypStorm::jniFreqBasedHypStormSmooth;

    @Test
    void workedStormByBothCurves() {
        for (Storm storm : new Storm[] {LINEAR, SMOOTH}) {
            double[] p = new double[10];
            Arrays.fill(p, 42);
            int[] n = {-1};
            int[] err = {-1};
            StringBuffer msg = new StringBuffer();
            storm.call(15, 100, 0.0, 3, new double[] {10, 20, 40}, 50, 10, n, p, err, msg);
            assertEquals(0, err[0]);
            assertEquals("", msg.toString());
            assertEquals(5, n[0]);
            assertEquals(42.0, p[5], 0.0);
            assertEquals(0.0, p[0], 0.0);
            // The peak at slot 4; the whole storm close to the 60-minute depth.
            assertEquals(3, indexOfMax(p, 5));
            assertEquals(40.0, Arrays.stream(p, 0, 5).sum(), storm == LINEAR ? 1e-6 : 1.0);
            if (storm == LINEAR) {
                assertArrayEquals(new double[] {0.0, 4.600262, 9.8, 20.0, 5.599738}, Arrays.copyOf(p, 5), 5e-7);
            }
        }
    }

    static int indexOfMax(double[] p, int n) {
        int k = 0;
        for (int i = 1; i < n; i++) if (p[i] > p[k]) k = i;
        return k;
    }

    record Case(String what, int interval, double area, double[] depth, int percent, int max, int error, int severity,
            String message, int count) {}

    @Test
    void warningsAndRefusals() {
        double[] d = {10, 20, 40};
        Case[] cases = {
            new Case("truncated", 5, 0.0, d, 50, 6, 1, 2, "Storm is truncated from 12 periods to 5 periods", 6),
            new Case("negative area", 15, -1.0, d, 50, 10, 13, 4, "Storm area is less than zero: -1.", 1),
            new Case("no positive depth", 15, 0.0, new double[] {0, 0}, 50, 10, 11, 4,
                    "No positive depths for depth-duration data", 1),
            new Case("decreasing depth", 15, 0.0, new double[] {0, 20, 10}, 50, 10, 12, 4,
                    "Depth decreases with duration: 20. 10.", 1),
            new Case("thirteen depths", 15, 0.0, new double[13], 50, 10, 15, 4,
                    "Number of depths is greater than 12: 13", 1),
            new Case("percent above 100", 15, 0.0, d, 101, 10, 16, 4,
                    "Invalid percent of duration before peak: 101", 1),
            new Case("no interval", 0, 0.0, d, 50, 10, 14, 4, "Invalid time interval: 0 minutes", 1),
            new Case("interval beyond the storm", 121, 0.0, d, 50, 10, 14, 4, "Invalid time interval: 121 minutes", 1),
        };
        for (int routine = 1; routine <= 2; routine++) {
            Storm storm = routine == 2 ? LINEAR : SMOOTH;
            for (Case c : cases) {
                double[] p = new double[c.max + 1];
                Arrays.fill(p, 42);
                int[] n = {-1};
                int[] err = {0};
                StringBuffer msg = new StringBuffer();
                storm.call(c.interval, 100, c.area, c.depth.length, c.depth, c.percent, c.max, n, p, err, msg);
                assertEquals(code(routine, c.error, c.severity), err[0], routine + " " + c.what);
                assertEquals(c.message, msg.toString(), c.what);
                assertEquals(c.count, n[0], c.what);
                assertEquals(42.0, p[c.max], 0.0, c.what);
                if (c.severity == 4) assertEquals(UNDEF, p[0], 0.0, c.what);
            }
        }
    }

    @Test
    void smoothCurveWithOnePointReportsTheFit() {
        double[] p = {42, 42};
        int[] n = {-1};
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        SMOOTH.call(15, 100, 0.0, 3, new double[] {0, 0, 25.4}, 50, 1, n, p, err, msg);
        assertEquals(code(29, 12, 4), err[0]);
        assertEquals("Insufficient data for least-square fit line.", msg.toString());
        assertEquals(1, n[0]);
        assertArrayEquals(new double[] {UNDEF, 42}, p, 0.0);
    }

    @Test
    void smoothBlocksAreNeverNegative() {
        double[] p = new double[241];
        int[] n = {0};
        int[] err = {-1};
        SMOOTH.call(60, 100, 0.0, 12, new double[] {10, 20, 40, 50, 55, 60, 66, 75, 85, 95, 100, 104}, 50, 241, n, p,
                err, new StringBuffer());
        assertEquals(0, err[0]);
        assertEquals(241, n[0]);
        assertTrue(Arrays.stream(p).allMatch(v -> v >= 0.0));
        assertTrue(Arrays.stream(p).anyMatch(v -> v == 0.0));
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        for (Storm storm : new Storm[] {LINEAR, SMOOTH}) {
            double[] p = {42, 42};
            int[] n = {42};
            int[] err = {42};
            double[] d = {10, 20, 40};
            assertThrows(IllegalArgumentException.class,
                    () -> storm.call(15, 100, 0, 4, d, 50, 2, n, p, err, new StringBuffer()));
            assertThrows(IllegalArgumentException.class,
                    () -> storm.call(15, 100, 0, 3, d, 50, 3, n, p, err, new StringBuffer()));
            // The start of the storm is written whatever the capacity: one element is needed.
            assertThrows(IllegalArgumentException.class,
                    () -> storm.call(15, 100, 0, 3, d, 50, 0, n, new double[0], err, new StringBuffer()));
            assertThrows(NullPointerException.class,
                    () -> storm.call(15, 100, 0, 3, null, 50, 2, n, p, err, new StringBuffer()));
            assertThrows(NullPointerException.class, () -> storm.call(15, 100, 0, 3, d, 50, 2, n, p, err, null));
            assertArrayEquals(new double[] {42, 42}, p, 0.0);
            assertEquals(42, n[0]);
            assertEquals(42, err[0]);
            // More than twelve depths are refused before any is read.
            storm.call(15, 100, 0, 13, new double[0], 50, 2, n, p, err, new StringBuffer());
            assertEquals(15, (err[0] >> 3) & 63);
        }
    }
}
