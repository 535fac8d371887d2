package libRivex;

import static libRivex.Codes.UNDEF;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class PulsChannelTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    static double[] storm() {
        double[] q = new double[48];
        for (int i = 0; i < q.length; i++) q[i] = 10 + (i <= 6 ? 50.0 * i : Math.max(0, 300 - 25.0 * (i - 6)));
        return q;
    }

    /** Storage = k seconds x outflow, outflows 0 to top. */
    static double[][] linearTable(double k, double top) {
        double[] s = new double[11], o = new double[11];
        for (int i = 0; i <= 10; i++) {
            o[i] = top * i / 10;
            s[i] = k * o[i];
        }
        return new double[][] {s, o};
    }

    @ParameterizedTest(name = "{0} subreaches")
    @ValueSource(ints = {1, 3})
    void linearStorageRoutesLikeMuskingumWithoutWedge(int reaches) {
        double[] in = storm();
        double[][] t = linearTable(3 * 3600.0, 1000);
        double[] init = new double[reaches];
        Arrays.fill(init, 10);
        double[] fin = new double[reaches], out = new double[in.length];
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
        PulsChannel.jniRoutePulsChannel(60, 11, t[0], t[1], reaches, init, fin, in.length, in, out, err, msg);
        assertEquals(0, err[0]);
        assertEquals("", msg.toString());

        double[] musk = new double[in.length];
        int[] merr = {42};
        RouteMuskingum.jniRouteMuskingum(60, 3.0, 0.0, reaches, init, new double[reaches], in.length, in, musk, merr,
                new StringBuffer());
        assertEquals(0, merr[0]);
        for (int i = 0; i < in.length; i++) assertEquals(musk[i], out[i], 1e-9 * musk[i], "time " + (i + 1));
        assertEquals(out[in.length - 1], fin[reaches - 1], 0.0);
    }

    @Test
    void storageIndicationAboveTheTableIsReported() {
        double[] in = storm();
        double[][] t = linearTable(3600.0, 100);
        double[] out = new double[in.length];
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        PulsChannel.jniRoutePulsChannel(60, 11, t[0], t[1], 1, new double[] {10}, new double[1], in.length, in, out,
                err, msg);
        assertEquals(17 * 512 + 12 * 8 + 4, err[0]);
        assertTrue(msg.toString().startsWith("Error in Storage-Outflow interpolation.\nIndependent variable,"),
                msg.toString());
        assertEquals(UNDEF, out[in.length - 1], 0.0);
    }

    @ParameterizedTest(name = "interval {0}")
    @ValueSource(ints = {0, -15})
    void intervalMustBePositive(int interval) {
        double[] in = storm();
        double[][] t = linearTable(3600.0, 1000);
        double[] out = new double[in.length], fin = {42, 42};
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        PulsChannel.jniRoutePulsChannel(interval, 11, t[0], t[1], 2, new double[] {10, 10}, fin, in.length, in, out,
                err, msg);
        assertEquals(17 * 512 + 13 * 8 + 4, err[0]);
        assertEquals("Invalid time interval for modified Puls routing: " + interval, msg.toString());
        for (double q : out) assertEquals(UNDEF, q, 0.0);
        assertArrayEquals(new double[] {UNDEF, UNDEF}, fin, 0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] in = storm();
        double[][] t = linearTable(3600.0, 1000);
        double[] out = new double[in.length];
        Arrays.fill(out, 42);
        int[] err = {42};
        assertThrows(IllegalArgumentException.class,
                () -> PulsChannel.jniRoutePulsChannel(60, 12, t[0], t[1], 1, new double[1], new double[1], in.length,
                        in, out, err, new StringBuffer()));
        assertThrows(IllegalArgumentException.class,
                () -> PulsChannel.jniRoutePulsChannel(60, 11, t[0], t[1], 2, new double[1], new double[2], in.length,
                        in, out, err, new StringBuffer()));
        assertThrows(NullPointerException.class,
                () -> PulsChannel.jniRoutePulsChannel(60, 11, t[0], null, 1, new double[1], new double[1], in.length,
                        in, out, err, new StringBuffer()));
        for (double q : out) assertEquals(42, q, 0.0);
        assertEquals(42, err[0]);
    }
}
