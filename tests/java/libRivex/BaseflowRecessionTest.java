package libRivex;

import static libRivex.Codes.UNDEF;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class BaseflowRecessionTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    record Case(String what, int interval, double ratio, double initial, double peakRatio, double threshold,
            double[] direct, double[] base, double[] total, double fin, double peak) {}

    @Test
    void recessions() {
        double k = Math.pow(1.05, -0.0416666679084301);
        double crossing = 10.0 * Math.pow(0.5, 7.0 / 9.0);
        Case[] cases = {
            // Above the threshold the baseflow decays by k each hour.
            new Case("exponential decay", 60, 1.05, 10.0, 0.0, 0.0, new double[] {5, 8, 3},
                    new double[] {10, 10 * k, 10 * k * k}, new double[] {15, 10 * k + 8, 10 * k * k + 3}, 10 * k * k,
                    0.0),
            // Daily steps, ratio 2: the total crosses 10 two ninths into day 3 and recedes from there.
            new Case("total recession", 1440, 2.0, 4.0, 0.0, 10.0, new double[] {20, 10, 2, 0},
                    new double[] {4, 2, crossing - 2, crossing / 2}, new double[] {24, 12, crossing, crossing / 2},
                    crossing / 2, 0.0),
            // Half the peak: a dry point starts a new event.
            new Case("ratio to peak", 60, 1.0, 2.0, 0.5, 0.0, new double[] {10, 30, 20, 5, 0, 20},
                    new double[] {2, 2, 2, 11, 11, 11}, new double[] {12, 32, 22, 16, 11, 31}, 11, 31),
            new Case("undefined runoff", 60, 1.05, 10.0, 0.0, 0.0, new double[] {5, UNDEF, 5},
                    new double[] {10, UNDEF, UNDEF}, new double[] {15, UNDEF, UNDEF}, 10 * k * k, 0.0),
            new Case("no recession ratio", 60, 0.0, 10.0, 0.0, 0.0, new double[] {5, 5},
                    new double[] {UNDEF, UNDEF}, new double[] {UNDEF, UNDEF}, UNDEF, 0.0),
        };
        for (Case c : cases) {
            int n = c.direct.length;
            double[] base = new double[n];
            double[] total = new double[n];
            double[] fin = {42};
            double[] peak = {0};
            BaseflowRecession.jniBaseflowQev1(c.interval, c.ratio, c.initial, fin, c.peakRatio, peak, c.threshold, n,
                    c.direct, base, total);
            assertArrayEquals(c.base, base, 1e-12, c.what);
            assertArrayEquals(c.total, total, 1e-12, c.what);
            assertEquals(c.fin, fin[0], 1e-12, c.what);
            assertEquals(c.peak, peak[0], 0.0, c.what);
        }
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] base = {42, 42};
        double[] fin = {42};
        assertThrows(IllegalArgumentException.class, () -> BaseflowRecession.jniBaseflowQev1(60, 1.05, 10, fin, 0,
                new double[1], 0, 3, new double[3], base, new double[3]));
        assertThrows(IllegalArgumentException.class, () -> BaseflowRecession.jniBaseflowQev1(60, 1.05, 10, fin, 0,
                new double[0], 0, 2, new double[2], base, new double[2]));
        assertThrows(NullPointerException.class, () -> BaseflowRecession.jniBaseflowQev1(60, 1.05, 10, fin, 0,
                new double[1], 0, 2, null, base, new double[2]));
        assertArrayEquals(new double[] {42, 42}, base, 0.0);
        assertEquals(42, fin[0], 0.0);
        // No flows: only the final baseflow is written.
        BaseflowRecession.jniBaseflowQev1(60, 1.05, 10, fin, 0, new double[1], 0, 0, new double[0], new double[0],
                new double[0]);
        assertEquals(10, fin[0], 0.0);
    }
}
