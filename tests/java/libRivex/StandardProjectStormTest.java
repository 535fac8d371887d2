package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class StandardProjectStormTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    record Storm(int interval, boolean regional, int count, int peakIndex, double peak) {}

    @Test
    void workedStorms() {
        // 10 inches of index precipitation, shape factor 1, storm area 0.
        Storm[] cases = {
            new Storm(60, false, 97, 64, 91.027043),
            new Storm(30, false, 193, 128, 69.180552),
            new Storm(360, false, 17, 11, -1),
            new Storm(60, true, 97, 64, -1),
        };
        for (Storm c : cases) {
            double[] p = new double[c.count + 1];
            Arrays.fill(p, 42);
            int[] n = {-1};
            int[] err = {-1};
            StringBuffer msg = new StringBuffer();
            StandardProjectStorm.jniStandardProjectStorm(c.interval, 254.0, 1.0, 0.0, c.regional, c.count, n, p, err,
                    msg);
            String what = c.interval + (c.regional ? " regional" : "");
            assertEquals(0, err[0], what);
            assertEquals("", msg.toString(), what);
            assertEquals(c.count, n[0], what);
            assertEquals(0.0, p[0], 0.0, what);
            assertEquals(42.0, p[c.count], 0.0, what);
            assertEquals(366.3993, Arrays.stream(p, 0, c.count).sum(), 5e-5, what);
            int k = 0;
            for (int i = 1; i < c.count; i++) if (p[i] > p[k]) k = i;
            assertEquals(c.peakIndex, k, what);
            if (c.peak > 0) assertEquals(c.peak, p[k], 5e-7, what);
        }
    }

    @Test
    void theRegionalDistributionPeaksHarder() {
        double[] standard = new double[97];
        double[] regional = new double[97];
        StandardProjectStorm.jniStandardProjectStorm(60, 254.0, 1.0, 0.0, false, 97, new int[1], standard, new int[1],
                new StringBuffer());
        StandardProjectStorm.jniStandardProjectStorm(60, 254.0, 1.0, 0.0, true, 97, new int[1], regional, new int[1],
                new StringBuffer());
        // Hour 4 of the peak period: 0.50 of it against 0.38.
        assertEquals(0.50 / 0.38, regional[64] / standard[64], 1e-6);
    }

    record Refused(String what, int interval, double index, double area, int max, int error, String message) {}

    @Test
    void refusals() {
        Refused[] cases = {
            new Refused("array one short", 60, 254.0, 0.0, 96, 11,
                    "Number of precipitation ordinates, 97, for SPS\nis greater than array dimension, 96"),
            new Refused("72 minutes", 72, 254.0, 0.0, 200, 12, "Invalid time interval for SPS: 72 minutes"),
            new Refused("5.9 inches", 60, 150.0, 0.0, 200, 13,
                    "Index precipitation is less than 6 inches for SPS: 5.906 inches"),
            new Refused("NaN index", 60, Double.NaN, 0.0, 200, 14, "Invalid index precipitation for SPS: NaN inches"),
            new Refused("area -80 square miles", 60, 254.0, -207.2, 200, 15, "Invalid storm area for SPS: -207.2 km2"),
        };
        for (Refused c : cases) {
            double[] p = {42, 42, 42};
            int[] n = {-1};
            int[] err = {0};
            StringBuffer msg = new StringBuffer();
            StandardProjectStorm.jniStandardProjectStorm(c.interval, c.index, 1.0, c.area, false, c.max, n,
                    Arrays.copyOf(p, Math.max(c.max, 3)), err, msg);
            assertEquals(code(3, c.error, 4), err[0], c.what);
            assertEquals(c.message, msg.toString(), c.what);
            assertEquals(2, n[0], c.what);
        }
        double[] p = {42, 42, 42};
        StandardProjectStorm.jniStandardProjectStorm(72, 254.0, 1.0, 0.0, false, 3, new int[1], p, new int[1],
                new StringBuffer());
        assertArrayEquals(new double[] {0.0, UNDEF, 42}, p, 0.0);
        // One element is all an error needs; it receives the start of the storm.
        double[] one = {42};
        int[] err = {0};
        StandardProjectStorm.jniStandardProjectStorm(60, 254.0, 1.0, 0.0, false, 1, new int[1], one, err,
                new StringBuffer());
        assertEquals(code(3, 11, 4), err[0]);
        assertArrayEquals(new double[] {0.0}, one, 0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] p = new double[96];
        Arrays.fill(p, 42);
        int[] n = {42};
        int[] err = {42};
        assertThrows(IllegalArgumentException.class, () -> StandardProjectStorm.jniStandardProjectStorm(60, 254, 1, 0,
                false, 97, n, p, err, new StringBuffer()));
        assertThrows(IllegalArgumentException.class, () -> StandardProjectStorm.jniStandardProjectStorm(60, 254, 1, 0,
                false, 0, n, new double[0], err, new StringBuffer()));
        assertThrows(NullPointerException.class, () -> StandardProjectStorm.jniStandardProjectStorm(60, 254, 1, 0,
                false, 96, null, p, err, new StringBuffer()));
        assertThrows(NullPointerException.class, () -> StandardProjectStorm.jniStandardProjectStorm(60, 254, 1, 0,
                false, 96, n, p, err, null));
        assertEquals(42.0, p[0], 0.0);
        assertEquals(42, n[0]);
        assertEquals(42, err[0]);
    }
}
