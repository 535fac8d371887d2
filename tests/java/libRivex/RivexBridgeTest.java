package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import hydtest.LocaleProbe;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class RivexBridgeTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
        System.loadLibrary("jniBridgeProbe");
    }

    /** Textbook Muskingum recursion through n subreaches of K/n each, for comparison. */
    static double[] muskingum(double dtHours, double k, double x, double[] init, double[] in) {
        double[] flow = in.clone();
        double kp = k / init.length;
        double d = 2 * kp * (1 - x) + dtHours;
        double c0 = (dtHours - 2 * kp * x) / d;
        double c1 = (dtHours + 2 * kp * x) / d;
        double c2 = (2 * kp * (1 - x) - dtHours) / d;
        for (int j = 0; j < init.length; j++) {
            double[] out = new double[flow.length];
            out[0] = init[j];
            for (int i = 1; i < flow.length; i++) out[i] = c0 * flow[i] + c1 * flow[i - 1] + c2 * out[i - 1];
            flow = out;
        }
        return flow;
    }

    static double[] storm() {
        double[] q = new double[40];
        for (int i = 0; i < q.length; i++) q[i] = 10 + (i < 10 ? 30 * i : Math.max(0, 300 - 20 * (i - 10)));
        return q;
    }

    // --- error codes -------------------------------------------------------------------

    @Test
    void encodePacksAndClamps() {
        assertEquals(7268, Util.jniEncodeErrorCode(14, 12, 4));
        assertEquals(0, Util.jniEncodeErrorCode(14, 0, 4));
        assertEquals(1018, Util.jniEncodeErrorCode(1, 64, 2));
        assertEquals(1023, Util.jniEncodeErrorCode(1, -1, 9));
    }

    @Test
    void decodeAppendsNameAfterExistingText() {
        StringBuffer name = new StringBuffer("routine: ");
        int[] number = {-5};
        int[] severity = {-5};
        Util.jniDecodeErrorCode(7268, name, number, severity);
        assertEquals("routine: RouteMuskingum", name.toString());
        assertEquals(12, number[0]);
        assertEquals(4, severity[0]);
    }

    @Test
    void decodeOfSuccessStillAppendsUnknown() {
        StringBuffer name = new StringBuffer();
        int[] number = {9};
        int[] severity = {9};
        Util.jniDecodeErrorCode(0, name, number, severity);
        assertEquals("Unknown Subroutine", name.toString());
        assertEquals(0, number[0]);
        assertEquals(0, severity[0]);
        Util.jniDecodeErrorCode(-1, name, number, severity);
        assertEquals("Unknown SubroutineUnknown Subroutine", name.toString());
        assertEquals(63, number[0]);
        assertEquals(7, severity[0]);
    }

    @Test
    void decodeRejectsBadHolders() {
        assertThrows(NullPointerException.class, () -> Util.jniDecodeErrorCode(7268, null, new int[1], new int[1]));
        int[] sev = {3};
        StringBuffer sb = new StringBuffer("x");
        assertThrows(IllegalArgumentException.class, () -> Util.jniDecodeErrorCode(7268, sb, new int[0], sev));
        assertEquals(3, sev[0]);
        assertEquals("x", sb.toString());
    }

    // --- earth distance ----------------------------------------------------------------

    /** Haversine formula on the 6370 km sphere: an independent route to the same arc. */
    static double haversine(double lat1, double long1, double lat2, double long2) {
        double s1 = Math.sin((lat2 - lat1) / 2), s2 = Math.sin((long2 - long1) / 2);
        return 2 * 6370.0 * Math.asin(Math.sqrt(s1 * s1 + Math.cos(lat1) * Math.cos(lat2) * s2 * s2));
    }

    @Test
    void earthDistanceAgreesWithHaversine() {
        double[][] pairs = {
            {0, 0, 0, Math.PI / 2}, {0.6981, -1.6232, 0.7156, -1.5708}, {-0.4, 2.9, 0.3, -3.0},
            {Math.PI / 2, 0, -Math.PI / 2, 0},
        };
        for (double[] p : pairs) {
            double h = haversine(p[0], p[1], p[2], p[3]);
            assertEquals(h, Util.jniEarthDistance(p[0], p[1], p[2], p[3]), 1e-7 + 1e-12 * h, Arrays.toString(p));
        }
        assertEquals(0.0, Util.jniEarthDistance(0.7, -1.6, 0.7, -1.6), 0.0);
        // Points 8 mm apart whose rounded cosine exceeds 1: a distance, not NaN.
        double d = Util.jniEarthDistance(-1.44, 0.0, -1.44, 1e-8);
        assertTrue(d >= 0 && d < 1e-5, String.valueOf(d));
    }

    // --- Muskingum ---------------------------------------------------------------------

    @Test
    void muskingumRoutesLikeTheTextbookRecursion() {
        double[] in = storm();
        double[] init = {10, 10, 10};
        double[] fin = new double[3];
        double[] out = new double[in.length];
        int[] err = {77};
        StringBuffer msg = new StringBuffer("unchanged");
        RouteMuskingum.jniRouteMuskingum(60, 3.0, 0.2, 3, init, fin, in.length, in, out, err, msg);
        assertEquals(0, err[0]);
        assertEquals("unchanged", msg.toString());
        double[] expect = muskingum(1.0, 3.0, 0.2, init, in);
        for (int i = 0; i < in.length; i++) assertEquals(expect[i], out[i], 1e-9 * Math.abs(expect[i]));
        assertEquals(out[in.length - 1], fin[2], 0.0);
        assertArrayEquals(new double[] {10, 10, 10}, init, 0.0);
    }

    @Test
    void muskingumInvalidParametersGiveTheDocumentedCodeAndMessage() {
        double[] in = storm();
        double[] fin = {1, 2, 3};
        double[] out = new double[in.length];
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        RouteMuskingum.jniRouteMuskingum(60, 0.5, 0.6, 3, new double[] {0, 0, 0}, fin, in.length, in, out, err, msg);
        assertEquals(7268, err[0]);
        assertEquals("Invalid Muskingum parameters: K = 0.5, x = 0.6, Number of reaches = 3", msg.toString());
        for (double v : out) assertEquals(UNDEF, v, 0.0);
        for (double v : fin) assertEquals(UNDEF, v, 0.0);
    }

    @Test
    void muskingumRejectsNaNParameters() {
        double[] in = storm();
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        RouteMuskingum.jniRouteMuskingum(60, Double.NaN, 0.2, 1, new double[1], new double[1], in.length, in,
                new double[in.length], err, msg);
        assertEquals(7268, err[0]);
        assertEquals("Invalid Muskingum parameters: K = NaN, x = 0.2, Number of reaches = 1", msg.toString());
    }

    @Test
    void muskingumRejectsKWithoutFiniteCoefficients() {
        // An infinite K, or one whose denominator overflows, would route into NaN outflows.
        Object[][] cases = {
            {Double.POSITIVE_INFINITY, "Invalid Muskingum parameters: K = Infinity, x = 0.2, Number of reaches = 1"},
            {1e308, "Invalid Muskingum parameters: K = 1.0000+308, x = 0.2, Number of reaches = 1"},
        };
        for (Object[] c : cases) {
            double[] in = storm();
            double[] out = new double[in.length];
            int[] err = {0};
            StringBuffer msg = new StringBuffer();
            RouteMuskingum.jniRouteMuskingum(60, (Double) c[0], 0.2, 1, new double[1], new double[1], in.length, in,
                    out, err, msg);
            assertEquals(7268, err[0], msg.toString());
            assertEquals(c[1], msg.toString());
            for (double v : out) assertEquals(UNDEF, v, 0.0);
        }
    }

    @Test
    void messageNumbersIgnoreTheUsersLocale() {
        // Run once more under a comma-decimal locale (hyd.locale): the JVM hands that locale to
        // the C library at start-up, and the numbers must read as in any other run.
        LocaleProbe.assertCommaDecimalOnLocaleRun();
        double[] in = storm();
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        RouteMuskingum.jniRouteMuskingum(60, 1.23456789e8, 0.625, 3, new double[3], new double[3], in.length, in,
                new double[in.length], err, msg);
        assertEquals(7268, err[0]);
        assertEquals("Invalid Muskingum parameters: K = 1.2346E+08, x = 0.625, Number of reaches = 3",
                msg.toString());
    }

    @Test
    void muskingumWarningKeepsResultsAndAppendsAfterExistingText() {
        double[] in = storm();
        double[] init = {10};
        double[] out = new double[in.length];
        int[] err = {0};
        StringBuffer msg = new StringBuffer("before|");
        // Interval much longer than 2K(1-x): C2 < 0.
        RouteMuskingum.jniRouteMuskingum(600, 1.0, 0.2, 1, init, new double[1], in.length, in, out, err, msg);
        assertEquals(code(14, 1, 2), err[0]);
        assertEquals("before|Muskingum routing is unstable with the given parameters.", msg.toString());
        double[] expect = muskingum(10.0, 1.0, 0.2, init, in);
        for (int i = 0; i < in.length; i++) assertEquals(expect[i], out[i], 1e-9 * Math.abs(expect[i]) + 1e-12);
    }

    @Test
    void muskingumEmptySeriesKeepsSubreachOutflows() {
        double[] fin = {0, 0};
        int[] err = {5};
        RouteMuskingum.jniRouteMuskingum(60, 2, 0.2, 2, new double[] {4, 6}, fin, 0, new double[0], new double[0], err,
                new StringBuffer());
        assertEquals(0, err[0]);
        assertArrayEquals(new double[] {4, 6}, fin, 0.0);
    }

    @Test
    void arraysReleaseInPinningOrderSoTheLastPinnedWins() {
        // One array as both initial and final subreach outflows: the final outflows are pinned
        // after the initial ones, so their copy-back is the one that remains.
        double[] in = storm();
        double[] shared = {10};
        RouteMuskingum.jniRouteMuskingum(60, 3.0, 0.2, 1, shared, shared, in.length, in, new double[in.length],
                new int[1], new StringBuffer());
        double[] expect = muskingum(1.0, 3.0, 0.2, new double[] {10}, in);
        assertEquals(expect[in.length - 1], shared[0], 1e-9 * expect[in.length - 1]);

        // One array as inflow and outflow: the outflow is released last.
        double[] both = storm();
        RouteMuskingum.jniRouteMuskingum(60, 3.0, 0.2, 1, new double[] {10}, new double[1], both.length, both, both,
                new int[1], new StringBuffer());
        for (int i = 0; i < both.length; i++) assertEquals(expect[i], both[i], 1e-9 * expect[i]);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] in = storm();
        double[] out = new double[in.length];
        Arrays.fill(out, 42);
        double[] fin = {42};
        int[] err = {42};
        StringBuffer msg = new StringBuffer("keep");

        assertThrows(NullPointerException.class,
                () -> RouteMuskingum.jniRouteMuskingum(60, 3, 0.2, 1, new double[1], fin, in.length, null, out, err, msg));
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> RouteMuskingum.jniRouteMuskingum(60, 3, 0.2, 1, new double[1], fin, in.length + 1, in, out, err,
                        msg));
        assertTrue(e.getMessage().contains("jInflow") && e.getMessage().contains(String.valueOf(in.length + 1)),
                e.getMessage());
        assertThrows(IllegalArgumentException.class,
                () -> RouteMuskingum.jniRouteMuskingum(60, 3, 0.2, 2, new double[2], fin, in.length, in, out, err, msg));
        assertThrows(IllegalArgumentException.class,
                () -> RouteMuskingum.jniRouteMuskingum(60, 3, 0.2, 1, new double[1], fin, in.length, in, out, new int[0],
                        msg));
        assertThrows(NullPointerException.class,
                () -> RouteMuskingum.jniRouteMuskingum(60, 3, 0.2, 1, new double[1], fin, in.length, in, out, err, null));
        for (double v : out) assertEquals(42, v, 0.0);
        assertEquals(42, fin[0], 0.0);
        assertEquals(42, err[0]);
        assertEquals("keep", msg.toString());
    }

    // --- losses ------------------------------------------------------------------------

    @Test
    void initialConstantWorkedExample() {
        double[] end = {-1};
        double[] excess = new double[3];
        int[] err = {9};
        LossInitialConstant.jniLossInitialConstant(60, 5.0, end, 2.0, 0.0, 3, new double[] {3, 4, 1}, excess, err,
                new StringBuffer());
        assertEquals(0, err[0]);
        assertArrayEquals(new double[] {0.0, 1.0, 0.0}, excess, 1e-12);
        assertEquals(0.0, end[0], 0.0);
    }

    @Test
    void invalidImperviousRatioIsReportedUnderItsOwnRoutine() {
        double[] excess = new double[3];
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        double[] end = {0};
        LossInitialConstant.jniLossInitialConstant(60, 5.0, end, 2.0, 1.5, 3, new double[] {3, 4, 1}, excess, err, msg);
        assertEquals(code(4, 15, 4), err[0]);
        assertEquals("Invalid value for impervious area ratio: 1.5", msg.toString());
        for (double v : excess) assertEquals(UNDEF, v, 0.0);
        assertEquals(0.0, end[0], 0.0);
    }

    @Test
    void curveNumberMatchesTheCumulativeRunoffEquation() {
        double cn = 75, s = 25400 / cn - 254, ia = 0.2 * s;
        double[] precip = new double[24];
        for (int i = 0; i < precip.length; i++) precip[i] = i < 6 ? 2 : (i < 12 ? 12 : 3);
        double[] excess = new double[24];
        double[] fin = {0};
        int[] err = {1};
        LossScs.jniLossScsCurveNumber(cn, ia, 0.0, fin, 0.0, 24, precip, excess, err, new StringBuffer());
        assertEquals(0, err[0]);
        double p = Arrays.stream(precip).sum();
        assertEquals(p, fin[0], 1e-12);
        double q = (p - ia) * (p - ia) / (p - ia + s);
        assertEquals(q, Arrays.stream(excess).sum(), 1e-9);
    }

    @Test
    void curveNumberOutOfRangeOrNaNIsRejected() {
        for (double cn : new double[] {0.0, 100.5, Double.NaN}) {
            double[] excess = {5, 5};
            double[] fin = {0};
            int[] err = {0};
            StringBuffer msg = new StringBuffer();
            LossScs.jniLossScsCurveNumber(cn, 5, 12.5, fin, 0.0, 2, new double[] {1, 2}, excess, err, msg);
            assertEquals(code(7, 11, 4), err[0]);
            String shown = Double.isNaN(cn) ? "NaN" : (cn == 0.0 ? "0.0" : "100.5");
            assertEquals("Invalid curve number: " + shown, msg.toString());
            assertArrayEquals(new double[] {UNDEF, UNDEF}, excess, 0.0);
            assertEquals(12.5, fin[0], 0.0);
        }
    }

    /** One loss bridge call on a block whose carried state, precipitation and excess arrays are given. */
    interface LossCall {
        void run(double[] state, double[] precip, double[] excess, int[] err);
    }

    @Test
    void lossBridgesReleaseInPinningOrderSoTheLastPinnedWins() {
        // Pinned as: carried state, error code, precipitation, excess. With one array in two
        // places, what remains is the copy of the later one. Initial-constant block: 2 mm of
        // loss left, 2.9 mm/h; SCS block: CN 80, Ia 5 mm, 4 mm fallen before.
        LossCall ic = (state, precip, excess, err) -> LossInitialConstant.jniLossInitialConstant(60, 2.0, state, 2.9,
                0.0, 3, precip, excess, err, new StringBuffer());
        LossCall scs = (state, precip, excess, err) -> LossScs.jniLossScsCurveNumber(80, 5.0, 4.0, state, 0.0, 3,
                precip, excess, err, new StringBuffer());
        for (LossCall bridge : new LossCall[] {ic, scs}) {
            double[] rain = {3, 11, 6};
            double[] excess = new double[3];
            double[] state = {0};
            int[] err = {9};
            bridge.run(state, rain.clone(), excess, err);
            assertEquals(0, err[0]);

            // state and excess: the excess is released last.
            double[] a = {-7, -8, -9};
            bridge.run(a, rain.clone(), a, new int[1]);
            assertArrayEquals(excess, a, 0.0);

            // precipitation and excess: the excess again.
            double[] b = rain.clone();
            bridge.run(new double[1], b, b, new int[1]);
            assertArrayEquals(excess, b, 0.0);

            // state and precipitation: the precipitation, released after the state, as it came in.
            double[] c = rain.clone();
            bridge.run(c, c, new double[3], new int[1]);
            assertArrayEquals(rain, c, 0.0);
            assertTrue(state[0] != rain[0], "the state would show through");
        }
    }

    @Test
    void decodeReleasesTheSeverityLast() {
        // One array for the error number and the severity: the severity, pinned second, remains.
        int[] both = {-1};
        Util.jniDecodeErrorCode(7268, new StringBuffer(), both, both);
        assertEquals(4, both[0]);
    }

    @Test
    void lossBridgesRejectShortArrays() {
        double[] excess = {7};
        int[] err = {7};
        assertThrows(IllegalArgumentException.class, () -> LossScs.jniLossScsCurveNumber(80, 5, 0, new double[1], 0, 2,
                new double[2], excess, err, new StringBuffer()));
        assertThrows(IllegalArgumentException.class, () -> LossInitialConstant.jniLossInitialConstant(60, 1,
                new double[0], 1, 0, 1, new double[1], excess, err, new StringBuffer()));
        assertEquals(7, excess[0], 0.0);
        assertEquals(7, err[0]);
    }

    // --- message hand-back -------------------------------------------------------------

    @Test
    void fullLengthMessageIsAppendedWhole() {
        StringBuffer sb = new StringBuffer(">");
        BridgeProbe.appendMessage(1, 199, (byte) 'm', sb);
        assertEquals(">" + "m".repeat(199), sb.toString());
    }

    @Test
    void codeZeroAppendsNothingAndBytesBeyondAsciiStayValid() {
        StringBuffer sb = new StringBuffer();
        BridgeProbe.appendMessage(0, 20, (byte) 'm', sb);
        assertEquals("", sb.toString());
        // 0xE9 is no character of its own in UTF-8: two are ill-formed, and the last, a lead
        // byte cut off by the end of the message, is left out.
        BridgeProbe.appendMessage(1, 3, (byte) 0xE9, sb);
        assertEquals("\ufffd\ufffd", sb.toString());
    }

    @Test
    void utf8MessagesArriveAsTheirCharacters() {
        String[] texts = {
            "\u00dcberlauf \u00d8 1200 mm", "Kanal 12 \u20ac", "Pegel \ud834\udd1e", "\u6cb3\u5ddd K = 0.5",
        };
        for (String t : texts) {
            StringBuffer sb = new StringBuffer(">");
            BridgeProbe.appendBytes(1, t.getBytes(StandardCharsets.UTF_8), sb);
            assertEquals(">" + t, sb.toString());
        }
    }

    @Test
    void illFormedBytesBecomeReplacementCharactersAsJavaDecodesThem() {
        // Java's own UTF-8 decoder is the reference: one U+FFFD per maximal ill-formed part.
        // (An encoded surrogate, ED A0 80, is left out: Java replaces it by one U+FFFD, the
        // Unicode Standard's practice, which the library follows, by three.)
        int[][] cases = {
            {0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
            {0x63, 0x61, 0x66, 0xE9, 0x20, 0x61, 0x75},
            {0xC0, 0xAF, 0x20}, {0xE0, 0x80, 0xAF, 0x20}, {0xF4, 0x90, 0x80, 0x80, 0x20}, {0xF5, 0xFF, 0xC3, 0x41},
        };
        for (int[] c : cases) {
            byte[] bytes = new byte[c.length];
            for (int i = 0; i < c.length; i++) bytes[i] = (byte) c[i];
            StringBuffer sb = new StringBuffer();
            BridgeProbe.appendBytes(1, bytes, sb);
            assertEquals(new String(bytes, StandardCharsets.UTF_8).stripTrailing(), sb.toString(),
                    Arrays.toString(c));
        }
    }

    @Test
    void messagesEndAtAZeroByteAndOnACharacterBoundary() {
        StringBuffer z = new StringBuffer();
        BridgeProbe.appendBytes(1, new byte[] {'a', 'b', 0, 'c'}, z);
        assertEquals("ab", z.toString());

        // A character whose bytes run past the 199 of the message is left out whole.
        for (String last : new String[] {"\u00e9", "\u20ac", "\ud834\udd1e"}) {
            String head = "a".repeat(198);
            StringBuffer sb = new StringBuffer();
            BridgeProbe.appendBytes(1, (head + last).getBytes(StandardCharsets.UTF_8), sb);
            assertEquals(head, sb.toString());
        }
        // One that ends at 199 stays.
        StringBuffer fits = new StringBuffer();
        BridgeProbe.appendBytes(1, ("a".repeat(197) + "\u00e9").getBytes(StandardCharsets.UTF_8), fits);
        assertEquals("a".repeat(197) + "\u00e9", fits.toString());
    }
}
