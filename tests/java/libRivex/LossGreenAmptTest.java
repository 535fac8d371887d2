package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class LossGreenAmptTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    @Test
    void workedStormAndMassBalance() {
        double[] precip = {5, 20, 20, 5};
        double[] excess = new double[4];
        double[] end = {-1};
        double[] fin = {-1};
        int[] err = {99};
        StringBuffer msg = new StringBuffer("kept");
        LossGreenAmpt.jniLossGreenAmpt(60, 0.0, end, 0.3, 100.0, 10.0, 0.0, fin, 0.0, 4, precip, excess, err, msg);
        assertEquals(0, err[0]);
        assertEquals("kept", msg.toString());
        assertArrayEquals(new double[] {0.0, 0.0, 1.351497, 0.0}, excess, 5e-7);
        assertEquals(48.648503, fin[0], 5e-7);
        assertEquals(0.0, end[0], 0.0);
        assertEquals(50.0, Arrays.stream(excess).sum() + fin[0], 1e-9);
        assertArrayEquals(new double[] {5, 20, 20, 5}, precip, 0.0);
    }

    record Refused(String what, int interval, double deficit, double suction, double conductivity, double ratio,
            int code, String message) {}

    @Test
    void refusedParametersGiveTheirCodeAndMessage() {
        Refused[] cases = {
            new Refused("no suction", 60, 0.3, 0.0, 10.0, 0.0, code(5, 11, 4),
                    "Suction or conductivity is zero\n or negative: 0.0, 10."),
            new Refused("NaN deficit", 60, Double.NaN, 100.0, 10.0, 0.0, code(5, 11, 4),
                    "Suction or conductivity is zero\n or negative: 100., 10."),
            new Refused("no interval", 0, 0.3, 100.0, 10.0, 0.0, code(5, 12, 4), "Invalid time interval: 0 minutes"),
            new Refused("impervious ratio", 60, 0.3, 100.0, 10.0, 1.5, code(4, 15, 4),
                    "Invalid value for impervious area ratio: 1.5"),
        };
        for (Refused c : cases) {
            double[] excess = {7, 7};
            double[] end = {-1};
            double[] fin = {-1};
            int[] err = {0};
            StringBuffer msg = new StringBuffer(">");
            LossGreenAmpt.jniLossGreenAmpt(c.interval, 2.0, end, c.deficit, c.suction, c.conductivity, 4.0, fin,
                    c.ratio, 2, new double[] {5, 20}, excess, err, msg);
            assertEquals(c.code, err[0], c.what);
            assertEquals(">" + c.message, msg.toString(), c.what);
            assertArrayEquals(new double[] {UNDEF, UNDEF}, excess, 0.0, c.what);
            if (c.code == code(5, 11, 4) || c.code == code(5, 12, 4)) {
                assertEquals(2.0, end[0], 0.0, c.what);
                assertEquals(4.0, fin[0], 0.0, c.what);
            }
        }
    }

    @Test
    void noDeficitLeavesTheFinalInfiltrationAsItWas() {
        double[] excess = new double[3];
        double[] end = {-1};
        double[] fin = {123.0};
        int[] err = {9};
        LossGreenAmpt.jniLossGreenAmpt(60, 5.0, end, 0.0, 100.0, 2.0, 0.0, fin, 0.0, 3, new double[] {3, 4, 1}, excess,
                err, new StringBuffer());
        assertEquals(0, err[0]);
        assertArrayEquals(new double[] {0.0, 1.0, 0.0}, excess, 1e-12);
        assertEquals(0.0, end[0], 0.0);
        assertEquals(123.0, fin[0], 0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] excess = {7, 7};
        double[] end = {7};
        double[] fin = {7};
        int[] err = {7};
        StringBuffer msg = new StringBuffer("x");
        double[] precip = {5, 20};
        Runnable[] calls = {
            () -> LossGreenAmpt.jniLossGreenAmpt(60, 0, end, 0.3, 100, 10, 0, fin, 0, 3, precip, excess, err, msg),
            () -> LossGreenAmpt.jniLossGreenAmpt(60, 0, new double[0], 0.3, 100, 10, 0, fin, 0, 2, precip, excess,
                    err, msg),
            () -> LossGreenAmpt.jniLossGreenAmpt(60, 0, end, 0.3, 100, 10, 0, new double[0], 0, 2, precip, excess,
                    err, msg),
            () -> LossGreenAmpt.jniLossGreenAmpt(60, 0, end, 0.3, 100, 10, 0, fin, 0, 2, precip, excess, new int[0],
                    msg),
        };
        for (Runnable call : calls) assertThrows(IllegalArgumentException.class, call::run);
        assertThrows(NullPointerException.class,
                () -> LossGreenAmpt.jniLossGreenAmpt(60, 0, end, 0.3, 100, 10, 0, null, 0, 2, precip, excess, err, msg));
        assertThrows(NullPointerException.class,
                () -> LossGreenAmpt.jniLossGreenAmpt(60, 0, end, 0.3, 100, 10, 0, fin, 0, 2, precip, excess, err, null));
        assertArrayEquals(new double[] {7, 7}, excess, 0.0);
        assertEquals(7, end[0], 0.0);
        assertEquals(7, fin[0], 0.0);
        assertEquals(7, err[0]);
        assertEquals("x", msg.toString());
    }
}
