package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ClarkUnitgraphTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    @Test
    void workedGraphThroughTheBridge() {
        double[] u = new double[50];
        Arrays.fill(u, 42);
        int[] n = {-1};
        int[] err = {-1};
        StringBuffer msg = new StringBuffer();
        ClarkUnitgraph.jniUnitgraphClark(60, 2.0, 1.0, 36.0, 1, 0, new double[0], 50, n, u, err, msg);
        assertEquals(0, err[0]);
        assertEquals("", msg.toString());
        assertEquals(8, n[0]);
        assertArrayEquals(new double[] {0.0, 1.669721, 3.896015, 2.968392, 0.989464, 0.329821, 0.109940, 0.036647},
                Arrays.copyOf(u, 8), 5e-7);
        assertEquals(0.0, u[8], 0.0);
        assertEquals(42.0, u[9], 0.0);
        // One basin-mm: 36 km2 / (3.6 x 1 h).
        assertEquals(36.0 / 3.5999999046325684, Arrays.stream(u, 0, 8).sum(), 1e-12);
    }

    record Case(String what, double tc, double r, double area, int shape, double[] table, int max, int code,
            String message) {}

    @Test
    void warningsAndErrors() {
        Case[] cases = {
            new Case("short tc", 0.4, 2.0, 36.0, 1, new double[0], 50, code(8, 1, 2),
                    "Time of Concentration increased to one time interval: 1. hr"),
            new Case("R 0", 2.0, 0.0, 36.0, 1, new double[0], 50, code(8, 2, 2),
                    "Clark storage parameter increased to 0.5 time interval: 0.5 hr"),
            new Case("array as long as the curve", 2.0, 1.0, 36.0, 1, new double[0], 3, code(8, 12, 4),
                    "Unit hydrograph is longer than available array size: 3 3"),
            new Case("no table", 2.0, 1.0, 36.0, 0, new double[0], 50, code(8, 13, 4),
                    "Accumulated time vs. basin area was not specified"),
            new Case("basin shape 2", 2.0, 1.0, 36.0, 2, new double[0], 50, code(13, 12, 4),
                    "Invalid value for basin shape: 2"),
            new Case("no area", 2.0, 1.0, 0.0, 1, new double[0], 50, code(8, 16, 4), "Invalid subbasin area: 0.0"),
            new Case("NaN R", 2.0, Double.NaN, 36.0, 1, new double[0], 50, code(8, 17, 4),
                    "Invalid Clark storage parameter: NaN"),
            new Case("table ending at 0", 2.0, 1.0, 36.0, 0, new double[] {0.0, 0.5, 0.0}, 50, code(8, 19, 4),
                    "Accumulated basin area at time of concentration is zero or negative: 0.0"),
        };
        for (Case c : cases) {
            double[] u = new double[Math.max(c.max, 1)];
            Arrays.fill(u, 42);
            int[] n = {-1};
            int[] err = {0};
            StringBuffer msg = new StringBuffer();
            ClarkUnitgraph.jniUnitgraphClark(60, c.tc, c.r, c.area, c.shape, c.table.length, c.table, c.max, n, u, err,
                    msg);
            assertEquals(c.code, err[0], c.what);
            assertEquals(c.message, msg.toString(), c.what);
            if ((c.code & 7) == 4) {
                assertEquals(1, n[0], c.what);
                assertEquals(UNDEF, u[0], 0.0, c.what);
                assertEquals(42.0, u[1], 0.0, c.what);
            } else {
                assertEquals(36.0 / 3.5999999046325684, Arrays.stream(u, 0, n[0]).sum(), 1e-9, c.what);
            }
        }
    }

    @Test
    void userTableIsReadOnlyForShapeZeroOrLess() {
        // With the synthetic curve the table is not read: an empty one with a count is fine, and
        // so is none at all.
        for (double[] table : new double[][] {new double[0], null}) {
            int[] err = {-1};
            ClarkUnitgraph.jniUnitgraphClark(60, 2.0, 1.0, 36.0, 1, 5, table, 50, new int[1], new double[50], err,
                    new StringBuffer());
            assertEquals(0, err[0]);
        }
        // For a user table the count must be backed by the array.
        assertThrows(IllegalArgumentException.class, () -> ClarkUnitgraph.jniUnitgraphClark(60, 2.0, 1.0, 36.0, 0, 5,
                new double[4], 50, new int[1], new double[50], new int[1], new StringBuffer()));
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] u = {42, 42, 42};
        int[] n = {42};
        int[] err = {42};
        StringBuffer msg = new StringBuffer("x");
        double[] none = new double[0];
        assertThrows(IllegalArgumentException.class,
                () -> ClarkUnitgraph.jniUnitgraphClark(60, 2, 1, 36, 1, 0, none, 4, n, u, err, msg));
        assertThrows(IllegalArgumentException.class,
                () -> ClarkUnitgraph.jniUnitgraphClark(60, 2, 1, 36, 1, 0, none, 3, new int[0], u, err, msg));
        assertThrows(NullPointerException.class,
                () -> ClarkUnitgraph.jniUnitgraphClark(60, 2, 1, 36, 0, 2, null, 3, n, u, err, msg));
        assertThrows(NullPointerException.class,
                () -> ClarkUnitgraph.jniUnitgraphClark(60, 2, 1, 36, 1, 0, none, 3, n, null, err, msg));
        assertArrayEquals(new double[] {42, 42, 42}, u, 0.0);
        assertEquals(42, n[0]);
        assertEquals(42, err[0]);
        assertEquals("x", msg.toString());
    }
}
