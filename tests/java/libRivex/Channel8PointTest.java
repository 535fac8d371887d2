package libRivex;

import static libRivex.Codes.UNDEF;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class Channel8PointTest {
    /** A rectangle 10 wide drawn with 8 points: vertical walls at the bank stations. */
    static final double[] RECT_X = {0, 0, 0, 0, 10, 10, 10, 10};
    static final double[] RECT_Y = {10, 10, 10, 0, 0, 10, 10, 10};
    /** A trapezoid, bottom 10 wide, side slopes 2:1, banks 5 high, flat overbanks. */
    static final double[] TRAP_X = {-40, -20, 0, 10, 20, 30, 50, 70};
    static final double[] TRAP_Y = {6, 5, 5, 0, 0, 5, 5, 6};
    static final double[] N = {0.035, 0.035, 0.035};

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    static final class Result {
        double[] depth = {42}, area = {42}, topWidth = {42}, celerity = {42};
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
    }

    static Result section(double s, double[] x, double[] y, double[] n, double q) {
        Result r = new Result();
        Channel8Point.jniChannelDepth8Point(s, x, y, n, q, 0.0, r.depth, r.area, r.topWidth, r.celerity, r.err, r.msg);
        return r;
    }

    @ParameterizedTest(name = "flow {0}")
    @ValueSource(doubles = {5, 40, 150})
    void rectangleAgreesWithThePrism(double q) {
        Result r = section(0.001, RECT_X, RECT_Y, N, q);
        double[] depth = {0}, area = {0}, width = {0}, celerity = {0};
        int[] err = {1};
        ChannelPrism.jniChannelDepthPrism(0.001, 0.035, 10, 0, q, 0, depth, area, width, celerity, err,
                new StringBuffer());
        assertEquals(0, r.err[0]);
        assertEquals(0, err[0]);
        assertEquals(depth[0], r.depth[0], 0.01);
        assertEquals(10.0, r.topWidth[0], 1e-12);
        assertEquals(celerity[0], r.celerity[0], 0.02 * celerity[0]);
    }

    @ParameterizedTest(name = "flow {0}")
    @ValueSource(doubles = {10, 60, 400})
    void stationsRightToLeftGiveTheSameDepth(double q) {
        double[] mirrored = new double[8];
        for (int i = 0; i < 8; i++) mirrored[i] = -TRAP_X[i];
        Result a = section(0.0005, TRAP_X, TRAP_Y, N, q);
        Result b = section(0.0005, mirrored, TRAP_Y, N, q);
        assertEquals(0, a.err[0]);
        assertEquals(0, b.err[0]);
        assertEquals(a.depth[0], b.depth[0], 0.01);
    }

    @Test
    void sectionErrorsKeepTheirRoutineAndMessage() {
        double[] back = TRAP_X.clone();
        back[4] = 5;
        Result order = section(0.001, back, TRAP_Y, N, 10);
        assertEquals(24 * 512 + 12 * 8 + 4, order.err[0]);
        assertEquals("Cross-section stations are out of order: 10., 5.", order.msg.toString());
        Result flat = section(0.0, TRAP_X, TRAP_Y, N, 10);
        assertEquals(23 * 512 + 13 * 8 + 4, flat.err[0]);
        assertEquals("Channel slope is zero or negative: 0.0", flat.msg.toString());
        for (Result r : new Result[] {order, flat})
            assertArrayEquals(new double[] {UNDEF, UNDEF, UNDEF, UNDEF},
                    new double[] {r.depth[0], r.area[0], r.topWidth[0], r.celerity[0]}, 0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] keep = {42};
        int[] err = {42};
        assertThrows(IllegalArgumentException.class,
                () -> Channel8Point.jniChannelDepth8Point(0.001, new double[7], TRAP_Y, N, 10, 0, keep, keep, keep,
                        keep, err, new StringBuffer()));
        assertThrows(IllegalArgumentException.class,
                () -> Channel8Point.jniChannelDepth8Point(0.001, TRAP_X, TRAP_Y, new double[2], 10, 0, keep, keep,
                        keep, keep, err, new StringBuffer()));
        assertThrows(NullPointerException.class,
                () -> Channel8Point.jniChannelDepth8Point(0.001, TRAP_X, null, N, 10, 0, keep, keep, keep, keep, err,
                        new StringBuffer()));
        assertEquals(42, keep[0], 0.0);
        assertEquals(42, err[0]);
    }
}
