package libRivex;

import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

class InterpolationTest {
    // Akima's own example data (his 1970 paper on local interpolation).
    static final double[] X = {0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15};
    static final double[] Y = {10, 10, 10, 10, 10, 10, 10.5, 15, 50, 60, 85};
    // SciPy 1.10 Akima1DInterpolator on the same data: slopes at the breakpoints, printed with repr.
    static final double[] T = {0, 0, 0, 0, 0, 0, 0.5263157894736842, 4.05511811023622, 16.37440758293839, 17.0,
        35.0};

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    @Test
    void slopesOfAkimasExample() {
        double[] t = new double[X.length];
        int[] err = {99};
        StringBuffer msg = new StringBuffer("kept");
        Interpolation.jniAkimaCoefficients(X.length, X, Y, t, err, msg);
        assertEquals(0, err[0]);
        assertEquals("kept", msg.toString());
        for (int i = 0; i < T.length; i++) assertEquals(T[i], t[i], 1e-13 * (1 + T[i]), "slope " + i);
    }

    @Test
    void valuesOfAkimasExampleInsideAndBeyond() {
        // SciPy 1.10 CubicHermiteSpline with the slopes above, extrapolate=True, printed with repr.
        double[][] expect = {{8.5, 10.18421052631579}, {11.5, 30.960088815912233}, {13.0, 54.843601895734594},
            {14.5, 70.25}, {9.0, 10.5}, {-1.0, 10.0}, {16.0, 134.0}};
        for (double[] p : expect) {
            double[] y = {-7};
            int[] err = {99};
            StringBuffer msg = new StringBuffer();
            Interpolation.jniAkimaInterpolate(X.length, X, Y, T, p[0], y, err, msg);
            assertEquals(p[1], y[0], 1e-12 * p[1], "x = " + p[0]);
            assertEquals(0, err[0]);
            // Extrapolation is no error: nothing is appended.
            assertEquals("", msg.toString());
        }
    }

    @Test
    void twoPointsAreAStraightLineWithoutSlopes() {
        double[] y = {0};
        int[] err = {5};
        Interpolation.jniAkimaInterpolate(2, new double[] {1, 3}, new double[] {10, 20}, new double[0], 7.0, y, err,
                new StringBuffer());
        assertEquals(40.0, y[0], 0.0);
        assertEquals(0, err[0]);
    }

    @Test
    void failuresGiveCodeAndMessageAndLeaveResults() {
        // Each failing call leaves its output at -7.
        record Failure(int routine, int error, String message, Executable call) {}
        double[] t = {-7, -7, -7, -7};
        double[] y = {-7};
        int[] err = {0};
        StringBuffer msg = new StringBuffer();
        Failure[] cases = {
            new Failure(37, 12, "Independent variable is not unique and increasing.",
                    () -> Interpolation.jniAkimaCoefficients(4, new double[] {0, 1, 1, 2}, new double[4], t, err, msg)),
            new Failure(38, 11, "Only one data point for interpolation",
                    () -> Interpolation.jniAkimaInterpolate(1, new double[] {1}, new double[] {2}, new double[1], 1.0,
                            y, err, msg)),
            new Failure(38, 12, "Independent variable is not unique and increasing.",
                    () -> Interpolation.jniAkimaInterpolate(2, new double[] {2, 2}, new double[] {1, 3}, new double[0],
                            2.0, y, err, msg)),
        };
        for (Failure f : cases) {
            msg.setLength(0);
            msg.append("before|");
            err[0] = 0;
            assertDoesNotThrow(f.call);
            assertEquals(code(f.routine, f.error, 4), err[0], f.message);
            assertEquals("before|" + f.message, msg.toString());
            assertArrayEquals(new double[] {-7, -7, -7, -7}, t, 0.0);
            assertEquals(-7, y[0], 0.0);
        }
        // 37 x 512 + 12 x 8 + 4.
        assertEquals(19044, code(37, 12, 4));
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        double[] t = new double[X.length];
        Arrays.fill(t, 42);
        double[] y = {42};
        int[] err = {42};
        StringBuffer msg = new StringBuffer("keep");
        int n = X.length;
        Executable[] calls = {
            () -> Interpolation.jniAkimaCoefficients(n, null, Y, t, err, msg),
            () -> Interpolation.jniAkimaCoefficients(n + 1, X, Y, t, err, msg),
            () -> Interpolation.jniAkimaCoefficients(n, X, Y, new double[3], err, msg),
            () -> Interpolation.jniAkimaCoefficients(n, X, Y, t, new int[0], msg),
            () -> Interpolation.jniAkimaCoefficients(n, X, Y, t, err, null),
            () -> Interpolation.jniAkimaInterpolate(n, X, Y, null, 1.0, y, err, msg),
            () -> Interpolation.jniAkimaInterpolate(n, X, Y, new double[n - 1], 1.0, y, err, msg),
            () -> Interpolation.jniAkimaInterpolate(n, X, new double[2], T, 1.0, y, err, msg),
            () -> Interpolation.jniAkimaInterpolate(n, X, Y, T, 1.0, new double[0], err, msg),
            () -> Interpolation.jniAkimaInterpolate(n, X, Y, T, 1.0, y, err, null),
        };
        for (Executable c : calls) {
            Throwable e = assertThrows(RuntimeException.class, c);
            assertTrue(e instanceof NullPointerException || e instanceof IllegalArgumentException, e.toString());
        }
        for (double v : t) assertEquals(42, v, 0.0);
        assertEquals(42, y[0], 0.0);
        assertEquals(42, err[0]);
        assertEquals("keep", msg.toString());
    }
}
