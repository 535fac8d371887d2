package libRivex;

import static libRivex.Codes.UNDEF;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class ChannelCircleTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    static final class Result {
        double[] depth = {42}, area = {42}, topWidth = {42}, celerity = {42};
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
    }

    static Result circle(double s, double n, double d, double q) {
        Result r = new Result();
        ChannelCircle.jniChannelDepthCircle(s, n, d, q, r.depth, r.area, r.topWidth, r.celerity, r.err, r.msg);
        return r;
    }

    @ParameterizedTest(name = "diameter {0}")
    @CsvSource({"0.6", "1.5", "3.0"})
    void halfFullPipeCarriesManningsHalfFullFlow(double dia) {
        // Half full: area pi D^2 / 8, hydraulic radius D / 4.
        double n = 0.013, s = 0.004, a = Math.PI * dia * dia / 8;
        double q = a * Math.pow(dia / 4, 2.0 / 3.0) * Math.sqrt(s) / n;
        Result r = circle(s, n, dia, q);
        assertEquals(0, r.err[0]);
        assertEquals(0.5 * dia, r.depth[0], 0.01);
        assertEquals(a, r.area[0], 0.005 * a);
        assertEquals(dia, r.topWidth[0], 0.01 * dia);
        // Celerity of the conduit's power law Q = alpha A^1.25.
        assertEquals(1.25 * q / r.area[0], r.celerity[0], 1e-6 * r.celerity[0]);
    }

    @Test
    void nearlyFullPipeHoldsItsDepthWithAWarning() {
        Result r = circle(0.002, 0.015, 2.0, 50);
        assertEquals(22 * 512 + 2 * 8 + 2, r.err[0]);
        assertEquals("Flow area is greater than 0.65 * diameter-squared.\n"
                + "Depth and top width are assumed to be constant.", r.msg.toString());
        // 0.771 in single precision times the diameter.
        assertEquals(2.0 * (double) 0.771f, r.depth[0], 0.0);
    }

    @ParameterizedTest(name = "{4}")
    @CsvSource(delimiter = '|', value = {"0.001|0.0|1|11|Manning's n is zero or negative: 0.0",
            "0.001|0.013|-1|12|Channel diameter is zero or negative: -1.",
            "0.0|0.013|1|13|Channel slope is zero or negative: 0.0"})
    void rejectedConduitsGiveUndefinedResults(double s, double n, double d, int error, String message) {
        Result r = circle(s, n, d, 1.0);
        assertEquals(22 * 512 + error * 8 + 4, r.err[0]);
        assertEquals(message, r.msg.toString());
        assertArrayEquals(new double[] {UNDEF, UNDEF, UNDEF, UNDEF},
                new double[] {r.depth[0], r.area[0], r.topWidth[0], r.celerity[0]}, 0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] keep = {42};
        int[] err = {42};
        assertThrows(NullPointerException.class,
                () -> ChannelCircle.jniChannelDepthCircle(0.001, 0.013, 1, 1, keep, keep, keep, null, err,
                        new StringBuffer()));
        assertThrows(IllegalArgumentException.class,
                () -> ChannelCircle.jniChannelDepthCircle(0.001, 0.013, 1, 1, keep, keep, keep, keep, new int[0],
                        new StringBuffer()));
        assertEquals(42, keep[0], 0.0);
        assertEquals(42, err[0]);
    }
}
