package libRivex;

import static libRivex.Codes.UNDEF;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class PulsReservoirTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    static double[] storm() {
        double[] q = new double[60];
        for (int i = 0; i < q.length; i++) q[i] = 10 + (i <= 6 ? 50.0 * i : Math.max(0, 300 - 25.0 * (i - 6)));
        return q;
    }

    @ParameterizedTest(name = "interval {0} min, K {1} h")
    @CsvSource({"30, 2.0", "60, 5.0"})
    void linearReservoirRoutesLikeMuskingumWithoutWedge(int interval, double kHours) {
        // Storage = K x outflow: the storage-indication step is Muskingum's recursion with x = 0.
        double k = kHours * 3600;
        double[] s = new double[11], o = new double[11];
        for (int i = 0; i <= 10; i++) {
            o[i] = 100.0 * i;
            s[i] = k * o[i];
        }
        double[] in = storm();
        double[] out = new double[in.length], storage = new double[in.length];
        int[] err = {42};
        StringBuffer msg = new StringBuffer();
        PulsReservoir.jniRoutePulsReservoir(interval, 11, s, o, k * 10, in.length, in, out, storage, err, msg);
        assertEquals(0, err[0]);
        assertEquals("", msg.toString());
        double[] musk = new double[in.length];
        RouteMuskingum.jniRouteMuskingum(interval, kHours, 0.0, 1, new double[] {10}, new double[1], in.length, in,
                musk, new int[1], new StringBuffer());
        for (int i = 0; i < in.length; i++) {
            assertEquals(musk[i], out[i], 1e-9 * musk[i], "outflow " + (i + 1));
            assertEquals(k * out[i], storage[i], 1e-9 * storage[i], "storage " + (i + 1));
        }
        assertEquals(k * 10, storage[0], 0.0);
    }

    @Test
    void intervalMustBePositive() {
        double[] in = storm();
        double[] out = new double[in.length], storage = new double[in.length];
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        PulsReservoir.jniRoutePulsReservoir(0, 2, new double[] {0, 1e6}, new double[] {0, 100}, 0, in.length, in, out,
                storage, err, msg);
        assertEquals(19 * 512 + 13 * 8 + 4, err[0]);
        assertEquals("Invalid time interval for modified Puls routing: 0", msg.toString());
        for (int i = 0; i < in.length; i++) {
            assertEquals(UNDEF, out[i], 0.0);
            assertEquals(UNDEF, storage[i], 0.0);
        }
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] in = storm();
        double[] out = new double[in.length];
        Arrays.fill(out, 42);
        int[] err = {42};
        assertThrows(IllegalArgumentException.class,
                () -> PulsReservoir.jniRoutePulsReservoir(60, 2, new double[] {0, 1e6}, new double[] {0, 100}, 0,
                        in.length, in, out, new double[in.length - 1], err, new StringBuffer()));
        assertThrows(NullPointerException.class,
                () -> PulsReservoir.jniRoutePulsReservoir(60, 2, new double[] {0, 1e6}, new double[] {0, 100}, 0,
                        in.length, null, out, new double[in.length], err, new StringBuffer()));
        for (double q : out) assertEquals(42, q, 0.0);
        assertEquals(42, err[0]);
    }
}
