package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class UnitgraphTest {
    static final int UNDEF_INT = Integer.MIN_VALUE;

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    // --- sizes -------------------------------------------------------------------------

    record Size(String type, double tp, double sp, int size, int code, String message) {}

    @Test
    void sizesOfEachType() {
        Size[] cases = {
            new Size("CLARK", 2.0, 1.0, 9, 0, ""),
            new Size("SNYDER", 2.0, 0.8, 10, 0, ""),
            new Size("SCS", 1.0, 0.0, 9, 0, ""),
            new Size("SCS  ", 1.0, 0.0, 9, 0, ""),
            new Size("clark", 2.0, 1.0, UNDEF_INT, code(11, 11, 4), "Invalid unitgraph type: clark"),
            new Size("CLARK", 2.0, 0.0, UNDEF_INT, code(11, 12, 4), "Invalid unitgraph storage parameter: 0.0"),
            new Size("SCS", Double.NaN, 0.0, UNDEF_INT, code(11, 14, 4),
                    "Unitgraph size is too large or undefined: NaN"),
            // Text beyond ASCII comes back as the characters it was, beyond U+FFFF too (the
            // routine sees the text as UTF-8, not as the VM's two surrogate halves).
            new Size("Kl\u00e4rung", 2.0, 1.0, UNDEF_INT, code(11, 11, 4), "Invalid unitgraph type: Kl\u00e4rung"),
            new Size("CLARK\uD83C\uDF0A", 2.0, 1.0, UNDEF_INT, code(11, 11, 4),
                    "Invalid unitgraph type: CLARK\uD83C\uDF0A"),
            new Size("\uD835\uDC12CS", 1.0, 0.0, UNDEF_INT, code(11, 11, 4), "Invalid unitgraph type: \uD835\uDC12CS"),
            // A size the graph needs, for a tc below one interval and for a Snyder Cp the graph
            // refuses.
            new Size("CLARK", -100.0, 1.0, 8, 0, ""),
            new Size("SNYDER", 2.0, 0.0, UNDEF_INT, code(11, 12, 4), "Snyder Cp is less than or equal to zero: 0.0"),
        };
        for (Size c : cases) {
            int[] size = {-7};
            int[] err = {-7};
            StringBuffer msg = new StringBuffer();
            Unitgraph.jniUnitgraphSize(60, c.type, c.tp, c.sp, size, err, msg);
            assertEquals(c.size, size[0], c.type);
            assertEquals(c.code, err[0], c.type);
            assertEquals(c.message, msg.toString(), c.type);
        }
    }

    @Test
    void scsSizeHoldsTheScsGraph() {
        int[] size = {0};
        Unitgraph.jniUnitgraphSize(15, "SCS", 2.3, 0.0, size, new int[1], new StringBuffer());
        double[] u = new double[size[0]];
        int[] n = {0};
        int[] err = {-1};
        ScsUnitgraph.jniUnitgraphScs(15, 2.3, 50.0, size[0], n, u, err, new StringBuffer());
        assertEquals(0, err[0]);
        assertEquals(size[0], n[0]);
    }

    @Test
    void sizeRejectsBadArguments() {
        int[] size = {5};
        assertThrows(NullPointerException.class,
                () -> Unitgraph.jniUnitgraphSize(60, null, 1, 1, size, new int[1], new StringBuffer()));
        assertThrows(IllegalArgumentException.class,
                () -> Unitgraph.jniUnitgraphSize(60, "SCS", 1, 1, new int[0], new int[1], new StringBuffer()));
        assertThrows(NullPointerException.class, () -> Unitgraph.jniUnitgraphSize(60, "SCS", 1, 1, size, new int[1],
                null));
        assertEquals(5, size[0]);
    }

    // --- convolution -------------------------------------------------------------------

    @Test
    void workedBlockAndItsResidual() {
        double[] q = new double[4];
        Arrays.fill(q, 42);
        double[] res = new double[3];
        int[] err = {-1};
        StringBuffer msg = new StringBuffer();
        Unitgraph.jniConvoluteUnitgraph2(3, new double[] {0, 0.6, 0.4}, new double[3], res, 2, new double[] {10, 5}, 4,
                q, err, msg);
        assertEquals(0, err[0]);
        assertEquals("", msg.toString());
        assertArrayEquals(new double[] {0, 6, 7, 42}, q, 1e-12);
        assertArrayEquals(new double[] {7, 2, 0}, res, 1e-12);
    }

    record Refused(String what, int nu, int nx, int capacity, int code, String message) {}

    @Test
    void refusedCountsGiveTheirCodeAndMessage() {
        Refused[] cases = {
            new Refused("runoff array one short", 3, 2, 2, code(39, 11, 4),
                    "Programmer Error: Runoff array is too small"),
            new Refused("negative excess count", 3, -2, 3, code(39, 12, 4), "Number of excess values is negative: -2"),
            new Refused("no unit graph", 0, 2, 3, code(39, 13, 4), "Unit hydrograph has no ordinates: 0"),
        };
        for (Refused c : cases) {
            double[] q = {42, 42, 42};
            double[] res = {42, 42, 42};
            int[] err = {0};
            StringBuffer msg = new StringBuffer();
            Unitgraph.jniConvoluteUnitgraph2(c.nu, new double[3], new double[3], res, c.nx, new double[2], c.capacity,
                    q, err, msg);
            assertEquals(c.code, err[0], c.what);
            assertEquals(c.message, msg.toString(), c.what);
            assertArrayEquals(new double[] {UNDEF, 42, 42}, q, 0.0, c.what);
            assertArrayEquals(new double[] {UNDEF, 42, 42}, res, 0.0, c.what);
            // The routine's number has no name of its own.
            StringBuffer name = new StringBuffer();
            Util.jniDecodeErrorCode(err[0], name, new int[1], new int[1]);
            assertEquals("Unknown Subroutine", name.toString());
        }
    }

    @Test
    void convolutionRejectsBadArguments() {
        double[] q = {42, 42, 42};
        double[] u = {0, 0.6, 0.4};
        double[] x = {10, 5};
        int[] err = {42};
        Runnable[] calls = {
            () -> Unitgraph.jniConvoluteUnitgraph2(4, u, new double[4], new double[4], 2, x, 3, q, err,
                    new StringBuffer()),
            () -> Unitgraph.jniConvoluteUnitgraph2(3, u, new double[2], new double[3], 2, x, 3, q, err,
                    new StringBuffer()),
            () -> Unitgraph.jniConvoluteUnitgraph2(3, u, new double[3], new double[3], 3, x, 4, q, err,
                    new StringBuffer()),
            // A capacity that claims room the array does not have.
            () -> Unitgraph.jniConvoluteUnitgraph2(3, u, new double[3], new double[3], 2, x, 3, new double[2], err,
                    new StringBuffer()),
        };
        for (Runnable call : calls) assertThrows(IllegalArgumentException.class, call::run);
        assertThrows(NullPointerException.class,
                () -> Unitgraph.jniConvoluteUnitgraph2(3, u, null, new double[3], 2, x, 3, q, err, new StringBuffer()));
        assertArrayEquals(new double[] {42, 42, 42}, q, 0.0);
        assertEquals(42, err[0]);
        // A capacity too small for the block needs no runoff array beyond what it has.
        Unitgraph.jniConvoluteUnitgraph2(3, u, new double[3], new double[3], 2, x, 1, new double[0], err,
                new StringBuffer());
        assertEquals(code(39, 11, 4), err[0]);
    }
}
