import java.util.Arrays;
import java.util.Locale;

import libRivex.RouteMuskingum;

/**
 * Times Muskingum routing through the bridge, as the application calls it, in nanoseconds per
 * flow and subreach, for the same series lengths, subreach counts and parameters as the routine's
 * own benchmark, so the two can be set side by side.
 */
public final class BridgeTiming {
    private BridgeTiming() {}

    private static final int INTERVAL_MINUTES = 60;
    private static final double X = 0.2;
    /** K' of every subreach, hours: stable for a one-hour interval at x = 0.2. */
    private static final double SUBREACH_K = 2.0;
    private static final int[] FLOWS = {1000, 10000, 100000, 1000000};
    private static final int[] SUBREACHES = {1, 10};
    /** Elements (flows x subreaches) routed per timing round. */
    private static final double ELEMENTS_PER_ROUND = 1e8;
    private static final int ROUNDS = 5;
    private static final long WARM_UP_NANOS = 300_000_000L;

    public static void main(String[] args) {
        Locale.setDefault(Locale.ROOT);
        System.loadLibrary("jniLibRivex");
        System.out.println("# jniRouteMuskingum through the bridge: median of " + ROUNDS + " rounds");
        System.out.printf("%10s %11s %9s %21s%n", "flows", "subreaches", "calls", "ns_per_flow_subreach");
        for (int reaches : SUBREACHES) {
            for (int flows : FLOWS) {
                time(flows, reaches);
            }
        }
    }

    /** Storm hydrograph on a base flow, repeated along the series like the routine's benchmark. */
    private static double[] stormSeries(int n) {
        double[] q = new double[n];
        for (int i = 0; i < n; ++i) {
            double r = (i % 48) / 6.0;
            q[i] = 10.0 + 140.0 * r * r * r * Math.exp(3.0 * (1.0 - r));
        }
        return q;
    }

    private static void time(int flows, int reaches) {
        double[] inflow = stormSeries(flows);
        double[] outflow = new double[flows];
        double[] initial = new double[reaches];
        Arrays.fill(initial, inflow[0]);
        double[] fin = new double[reaches];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();
        double k = SUBREACH_K * reaches;

        long start = System.nanoTime();
        while (System.nanoTime() - start < WARM_UP_NANOS) {
            RouteMuskingum.jniRouteMuskingum(INTERVAL_MINUTES, k, X, reaches, initial, fin, flows, inflow, outflow,
                    code, message);
        }

        int calls = (int) Math.max(10, Math.round(ELEMENTS_PER_ROUND / ((double) flows * reaches)));
        double[] nsPerElement = new double[ROUNDS];
        for (int round = 0; round < ROUNDS; ++round) {
            long t0 = System.nanoTime();
            for (int c = 0; c < calls; ++c) {
                RouteMuskingum.jniRouteMuskingum(INTERVAL_MINUTES, k, X, reaches, initial, fin, flows, inflow,
                        outflow, code, message);
            }
            long elapsed = System.nanoTime() - t0;
            nsPerElement[round] = elapsed / ((double) calls * flows * reaches);
        }
        if (code[0] != 0) {
            throw new IllegalStateException("routing reported code " + code[0] + ": " + message);
        }
        Arrays.sort(nsPerElement);
        System.out.printf("%10d %11d %9d %21.4f%n", flows, reaches, calls, nsPerElement[ROUNDS / 2]);
    }
}
