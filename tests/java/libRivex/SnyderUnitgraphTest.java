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

class SnyderUnitgraphTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    /** Peak time in intervals, refined by the slopes beside the peak, as Snyder's lag is measured. */
    static double peakTime(double[] u, int n) {
        int k = 0;
        for (int i = 1; i < n; i++) if (u[i] > u[k]) k = i;
        double before = u[k - 1], after = k + 1 < n ? u[k + 1] : 0.0;
        if (before < after) return k + 0.5 - 0.5 * (u[k] - after) / (u[k] - before);
        if (before > after) return k - 0.5 + 0.5 * (u[k] - before) / (u[k] - after);
        return k;
    }

    @Test
    void graphHasTheRequestedLagAndCp() {
        double[] u = new double[500];
        int[] n = {0};
        double[] tc = {-1};
        double[] r = {-1};
        int[] err = {-1};
        StringBuffer msg = new StringBuffer();
        double tp = 3.0, cp = 0.6, area = 100.0;
        SnyderUnitgraph.jniUnitgraphSnyder(60, tp, cp, area, 1, 0, new double[0], 500, n, u, tc, r, err, msg);
        assertEquals(0, err[0], msg.toString());
        double alag = peakTime(u, n[0]);
        double vol = area / 3.5999999046325684;
        double qmax = Arrays.stream(u, 0, n[0]).max().getAsDouble();
        assertEquals(1.0, (alag - 0.75) * 1.0479999780654907 / tp, 0.0101);
        assertEquals(1.0, qmax * (alag - 0.5) / vol / cp, 0.0101);
        assertEquals(vol, Arrays.stream(u, 0, n[0]).sum(), 1e-9);
        // The Clark parameters found rebuild the graph.
        double[] clark = new double[500];
        int[] m = {0};
        ClarkUnitgraph.jniUnitgraphClark(60, tc[0], r[0], area, 1, 0, new double[0], 500, m, clark, new int[1],
                new StringBuffer());
        assertEquals(n[0], m[0]);
        assertArrayEquals(Arrays.copyOf(u, n[0]), Arrays.copyOf(clark, m[0]), 0.0);
    }

    record Case(String what, double tp, double cp, int max, int code, String start) {}

    @Test
    void warningsAndErrors() {
        Case[] cases = {
            new Case("no convergence", 3.0, 0.9, 500, code(9, 6, 2),
                    "Clark unit hydrograph does not converge to Snyder parameters\n     Estimated Snyder Lag = "),
            new Case("Cp 0", 3.0, 0.0, 500, code(9, 14, 4), "Snyder Cp is less than or equal to zero: 0.0"),
            new Case("Cp NaN", 3.0, Double.NaN, 500, code(9, 20, 4), "Invalid Snyder Cp: NaN"),
            new Case("Clark array too short", 3.0, 0.6, 4, code(9, 12, 4),
                    "Unit hydrograph is longer than available array size: 4 4"),
        };
        for (Case c : cases) {
            double[] u = new double[c.max];
            Arrays.fill(u, 42);
            int[] n = {-1};
            double[] tc = {42};
            double[] r = {42};
            int[] err = {0};
            StringBuffer msg = new StringBuffer();
            SnyderUnitgraph.jniUnitgraphSnyder(60, c.tp, c.cp, 100.0, 1, 0, new double[0], c.max, n, u, tc, r, err,
                    msg);
            assertEquals(c.code, err[0], c.what);
            assertTrue(msg.toString().startsWith(c.start), c.what + ": " + msg);
            if ((c.code & 7) == 4) {
                assertEquals(1, n[0], c.what);
                assertEquals(UNDEF, u[0], 0.0, c.what);
            }
            if (c.cp <= 0 || Double.isNaN(c.cp)) {
                assertEquals(42, tc[0], 0.0, c.what);
                assertEquals(42, r[0], 0.0, c.what);
            }
        }
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] u = {42, 42};
        double[] tc = {42};
        int[] err = {42};
        double[] none = new double[0];
        assertThrows(IllegalArgumentException.class, () -> SnyderUnitgraph.jniUnitgraphSnyder(60, 3, 0.6, 100, 1, 0,
                none, 2, new int[1], u, tc, new double[0], err, new StringBuffer()));
        assertThrows(IllegalArgumentException.class, () -> SnyderUnitgraph.jniUnitgraphSnyder(60, 3, 0.6, 100, 0, 3,
                new double[2], 2, new int[1], u, tc, new double[1], err, new StringBuffer()));
        assertThrows(NullPointerException.class, () -> SnyderUnitgraph.jniUnitgraphSnyder(60, 3, 0.6, 100, 1, 0, none,
                2, new int[1], u, null, new double[1], err, new StringBuffer()));
        assertArrayEquals(new double[] {42, 42}, u, 0.0);
        assertEquals(42, tc[0], 0.0);
        assertEquals(42, err[0]);
    }
}
