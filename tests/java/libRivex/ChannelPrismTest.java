package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class ChannelPrismTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    /** Manning's flow of a trapezoid at depth d. */
    static double manning(double n, double s, double b, double z, double d) {
        double a = (b + z * d) * d, p = b + 2 * d * Math.sqrt(z * z + 1);
        return a * Math.pow(a / p, 2.0 / 3.0) * Math.sqrt(s) / n;
    }

    /** Normal depth by bisection. */
    static double normalDepth(double n, double s, double b, double z, double q) {
        double lo = 0, hi = 1;
        while (manning(n, s, b, z, hi) < q) hi *= 2;
        for (int i = 0; i < 200; i++) {
            double mid = 0.5 * (lo + hi);
            if (manning(n, s, b, z, mid) < q) lo = mid;
            else hi = mid;
        }
        return 0.5 * (lo + hi);
    }

    static final class Result {
        double[] depth = {42}, area = {42}, topWidth = {42}, celerity = {42};
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
    }

    static Result prism(double s, double n, double b, double z, double q, double estimate) {
        Result r = new Result();
        ChannelPrism.jniChannelDepthPrism(s, n, b, z, q, estimate, r.depth, r.area, r.topWidth, r.celerity, r.err,
                r.msg);
        return r;
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"rectangle, 0.03, 0.001, 10, 0, 50, 0", "trapezoid, 0.035, 0.0005, 6, 2, 120, 3",
            "triangle, 0.025, 0.002, 0, 1.5, 8, 0"})
    void normalDepthAgreesWithManning(String shape, double n, double s, double b, double z, double q,
            double estimate) {
        Result r = prism(s, n, b, z, q, estimate);
        assertEquals(0, r.err[0]);
        assertEquals("", r.msg.toString());
        double d = normalDepth(n, s, b, z, q);
        assertEquals(d, r.depth[0], 0.01);
        assertEquals((b + z * r.depth[0]) * r.depth[0], r.area[0], 1e-9 * r.area[0]);
        assertEquals(b + 2 * z * r.depth[0], r.topWidth[0], 1e-9 * r.topWidth[0]);
        double h = 1e-6 * d, dq = manning(n, s, b, z, d + h) - manning(n, s, b, z, d - h);
        double da = (b + z * (d + h)) * (d + h) - (b + z * (d - h)) * (d - h);
        assertEquals(dq / da, r.celerity[0], 0.01 * r.celerity[0]);
    }

    @ParameterizedTest(name = "{5}")
    @CsvSource(delimiter = '|', value = {"0.0|0.001|5|1|11|Manning's n is zero or negative: 0.0",
            "0.03|0.001|5|-1|12|Channel side slope is negative: -1.",
            "0.03|0.0|5|1|13|Channel slope is zero or negative: 0.0",
            // No bottom and vertical sides: no area, and no depth rather than an infinite one.
            "0.03|0.001|0|0|14|Channel depth cannot be computed for flow: 25."})
    void rejectedSectionsGiveUndefinedResults(double n, double s, double b, double z, int error, String message) {
        Result r = prism(s, n, b, z, 25, 0);
        // The prism reports under the routine number callers have always decoded for it.
        assertEquals(code(21, error, 4), r.err[0]);
        assertEquals(message, r.msg.toString());
        assertArrayEquals(new double[] {UNDEF, UNDEF, UNDEF, UNDEF},
                new double[] {r.depth[0], r.area[0], r.topWidth[0], r.celerity[0]}, 0.0);
    }

    @Test
    void noFlowIsDry() {
        Result r = prism(-1, 0, 7, 1, 0, 0);
        assertEquals(0, r.err[0]);
        assertArrayEquals(new double[] {0, 0, 7, 0}, new double[] {r.depth[0], r.area[0], r.topWidth[0], r.celerity[0]},
                0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] keep = {42};
        int[] err = {42};
        assertThrows(NullPointerException.class,
                () -> ChannelPrism.jniChannelDepthPrism(0.001, 0.03, 10, 0, 50, 0, null, keep, keep, keep, err,
                        new StringBuffer()));
        assertThrows(IllegalArgumentException.class,
                () -> ChannelPrism.jniChannelDepthPrism(0.001, 0.03, 10, 0, 50, 0, keep, new double[0], keep, keep,
                        err, new StringBuffer()));
        assertThrows(NullPointerException.class,
                () -> ChannelPrism.jniChannelDepthPrism(0.001, 0.03, 10, 0, 50, 0, keep, keep, keep, keep, err, null));
        assertEquals(42, keep[0], 0.0);
        assertEquals(42, err[0]);
    }
}
