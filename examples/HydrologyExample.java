import java.util.Arrays;
import java.util.Locale;

import libRivex.LossScs;
import libRivex.RouteMuskingum;
import libRivex.Util;

/**
 * A small client of the hydrology library: routes a storm hydrograph through a reach by
 * Muskingum, computes curve-number excess for a storm, and shows how a warning comes back.
 */
public final class HydrologyExample {
    private HydrologyExample() {}

    private static final int INTERVAL_MINUTES = 60;
    private static final double UNDEFINED = -1.0E38;

    public static void main(String[] args) {
        Locale.setDefault(Locale.ROOT);
        System.loadLibrary("jniLibRivex");
        routeStorm();
        System.out.println();
        routeUnstable();
        System.out.println();
        curveNumberExcess();
    }

    /** Gamma-shaped storm hydrograph on a base flow, one ordinate per hour (m3/s). */
    private static double[] stormInflow(int ordinates) {
        final double baseFlow = 10.0;
        final double peakFlow = 150.0;
        final double hoursToPeak = 6.0;
        final double shape = 3.0;
        double[] q = new double[ordinates];
        for (int i = 0; i < ordinates; ++i) {
            double r = i / hoursToPeak;
            q[i] = baseFlow + (peakFlow - baseFlow) * Math.pow(r, shape) * Math.exp(shape * (1.0 - r));
        }
        return q;
    }

    private static void routeStorm() {
        final double k = 3.0;  // hours, travel time of the whole reach
        final double x = 0.2;
        final int subreaches = 3;
        double[] inflow = stormInflow(30);
        // The reach carries the base flow before the storm.
        double[] initial = {inflow[0], inflow[0], inflow[0]};
        double[] fin = new double[subreaches];
        double[] outflow = new double[inflow.length];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        RouteMuskingum.jniRouteMuskingum(INTERVAL_MINUTES, k, x, subreaches, initial, fin, inflow.length, inflow,
                outflow, code, message);

        System.out.printf("Muskingum routing: K = %.1f h, x = %.2f, %d subreaches, interval %d min%n", k, x,
                subreaches, INTERVAL_MINUTES);
        report(code[0], message);
        System.out.println("  hour   inflow (m3/s)  outflow (m3/s)");
        for (int i = 0; i < inflow.length; ++i) {
            System.out.printf("  %4d  %14.3f  %14s%n", i, inflow[i], flow(outflow[i]));
        }
        int peakIn = peakIndex(inflow);
        int peakOut = peakIndex(outflow);
        System.out.printf("  peak inflow %.3f at hour %d, peak outflow %.3f at hour %d%n", inflow[peakIn], peakIn,
                outflow[peakOut], peakOut);
        // What a caller hands to the next block of the same event.
        System.out.printf("  final subreach outflows: %s, %s, %s%n", flow(fin[0]), flow(fin[1]), flow(fin[2]));
    }

    /**
     * Ten subreaches of 0.3 h each are too short for a one-hour interval: the coefficient on the
     * previous outflow turns negative. The routine warns and still routes.
     */
    private static void routeUnstable() {
        final double k = 3.0;
        final double x = 0.2;
        final int subreaches = 10;
        double[] inflow = stormInflow(30);
        double[] initial = new double[subreaches];
        Arrays.fill(initial, inflow[0]);
        double[] fin = new double[subreaches];
        double[] outflow = new double[inflow.length];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        RouteMuskingum.jniRouteMuskingum(INTERVAL_MINUTES, k, x, subreaches, initial, fin, inflow.length, inflow,
                outflow, code, message);

        System.out.printf("Muskingum routing, deliberately unstable: K = %.1f h, x = %.2f, %d subreaches, "
                + "interval %d min%n", k, x, subreaches, INTERVAL_MINUTES);
        report(code[0], message);
        int peakOut = peakIndex(outflow);
        System.out.printf("  results are kept: peak outflow %.3f at hour %d%n", outflow[peakOut], peakOut);
    }

    private static void curveNumberExcess() {
        final double curveNumber = 75.0;
        final double retention = 25400.0 / curveNumber - 254.0;  // S, mm
        final double initialAbstraction = 0.2 * retention;      // Ia, mm
        final double imperviousRatio = 0.1;
        // 24 hourly depths (mm) of a storm peaking in the twelfth hour.
        double[] precip = {1.0, 1.2, 1.5, 1.8, 2.2, 2.8, 3.6, 4.8, 6.5, 9.5, 15.0, 22.0,
                           12.0, 7.5, 5.2, 4.0, 3.2, 2.6, 2.1, 1.8, 1.5, 1.3, 1.1, 1.0};
        double[] excess = new double[precip.length];
        double[] finalCumulative = new double[1];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        LossScs.jniLossScsCurveNumber(curveNumber, initialAbstraction, 0.0, finalCumulative, imperviousRatio,
                precip.length, precip, excess, code, message);

        System.out.printf("SCS curve number: CN = %.0f, S = %.2f mm, Ia = %.2f mm, impervious ratio %.2f%n",
                curveNumber, retention, initialAbstraction, imperviousRatio);
        report(code[0], message);
        System.out.println("  hour  precip (mm)  excess (mm)  cum. precip (mm)  cum. excess (mm)");
        double cumPrecip = 0.0;
        double cumExcess = 0.0;
        for (int i = 0; i < precip.length; ++i) {
            cumPrecip += precip[i];
            cumExcess += excess[i];
            System.out.printf("  %4d  %11.2f  %11.3f  %16.2f  %16.3f%n", i + 1, precip[i], excess[i], cumPrecip,
                    cumExcess);
        }
        System.out.printf("  cumulative precipitation carried to the next block: %.2f mm%n", finalCumulative[0]);
    }

    /** Prints the packed error code, what it decodes to, and the message appended by the bridge. */
    private static void report(int code, StringBuffer message) {
        if (code == 0) {
            System.out.println("  error code 0: no error");
            return;
        }
        StringBuffer routine = new StringBuffer();
        int[] number = new int[1];
        int[] severity = new int[1];
        Util.jniDecodeErrorCode(code, routine, number, severity);
        String meaning = severity[0] == 2 ? "warning, results kept" : "error, results undefined";
        System.out.printf("  error code %d: %s, error %d, severity %d (%s)%n", code, routine, number[0],
                severity[0], meaning);
        System.out.printf("  message: %s%n", message);
    }

    private static String flow(double q) {
        return q <= UNDEFINED ? "undefined" : String.format("%.3f", q);
    }

    private static int peakIndex(double[] q) {
        int k = 0;
        for (int i = 1; i < q.length; ++i) {
            if (q[i] > q[k]) k = i;
        }
        return k;
    }
}
