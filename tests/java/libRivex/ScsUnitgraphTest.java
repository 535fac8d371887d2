package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ScsUnitgraphTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    record Case(String what, int interval, double lag, double area, int max, int code, String message, int count) {}

    @Test
    void graphsWarningsAndErrors() {
        String lagWarning = "Control specifications time interval is greater than 0.29 * subbasin lag; reduce time"
                + " interval";
        Case[] cases = {
            new Case("worked graph", 60, 1.0, 36.0, 50, code(10, 4, 2), lagWarning, 9),
            new Case("no warning", 60, 4.0, 36.0, 50, 0, "", 24),
            new Case("truncated", 60, 4.0, 36.0, 20, code(10, 5, 2),
                    "Unitgraph truncated from 24 ordinates to 20 ordinates.", 20),
            new Case("no area", 60, 1.0, -1.0, 50, code(10, 12, 4), "Invalid subbasin area: -1.", 1),
            new Case("NaN lag", 60, Double.NaN, 36.0, 50, code(10, 13, 4), "Invalid subbasin lag: NaN", 1),
            new Case("no interval", 0, 1.0, 36.0, 50, code(10, 11, 4), "Invalid time interval: 0 minutes", 1),
        };
        for (Case c : cases) {
            double[] u = new double[c.max + 1];
            Arrays.fill(u, 42);
            int[] n = {-1};
            int[] err = {-1};
            StringBuffer msg = new StringBuffer();
            ScsUnitgraph.jniUnitgraphScs(c.interval, c.lag, c.area, c.max, n, u, err, msg);
            assertEquals(c.code, err[0], c.what);
            assertEquals(c.message, msg.toString(), c.what);
            assertEquals(c.count, n[0], c.what);
            assertEquals(42.0, u[c.max], 0.0, c.what);
            if ((c.code & 7) == 4) {
                assertEquals(UNDEF, u[0], 0.0, c.what);
            } else {
                assertEquals(c.area / (3.5999999046325684 * 1.0), Arrays.stream(u, 0, n[0]).sum(), 1e-9, c.what);
            }
        }
    }

    @Test
    void workedOrdinates() {
        double[] u = new double[9];
        int[] n = {0};
        ScsUnitgraph.jniUnitgraphScs(60, 1.0, 36.0, 9, n, u, new int[1], new StringBuffer());
        assertEquals(9, n[0]);
        assertArrayEquals(new double[] {0.0, 3.787879, 4.117260, 1.383399, 0.479249, 0.161397, 0.054348, 0.016469,
            0.0}, u, 5e-7);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] u = {42, 42};
        int[] n = {42};
        int[] err = {42};
        assertThrows(IllegalArgumentException.class,
                () -> ScsUnitgraph.jniUnitgraphScs(60, 1, 36, 3, n, u, err, new StringBuffer()));
        assertThrows(IllegalArgumentException.class,
                () -> ScsUnitgraph.jniUnitgraphScs(60, 1, 36, 2, n, u, new int[0], new StringBuffer()));
        assertThrows(NullPointerException.class, () -> ScsUnitgraph.jniUnitgraphScs(60, 1, 36, 2, null, u, err,
                new StringBuffer()));
        assertThrows(NullPointerException.class, () -> ScsUnitgraph.jniUnitgraphScs(60, 1, 36, 2, n, u, err, null));
        assertArrayEquals(new double[] {42, 42}, u, 0.0);
        assertEquals(42, n[0]);
        assertEquals(42, err[0]);
    }
}
