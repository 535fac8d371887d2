import java.util.Arrays;
import java.util.Locale;

import libSluice.Culvert;
import libSluice.PuxCulvert;

/**
 * Times culvert computations through the bridge, as the application calls it, in microseconds per
 * call, for the same culverts and rating curve as the solver's own benchmark, so the two can be set
 * side by side.
 */
public final class CulvertBridgeTiming {
    private CulvertBridgeTiming() {}

    /** One barrel of n 0.013 with the common losses, solved to 0.001 ft under the governing control. */
    static Culvert culvert(int type, int chart, int scale, double rise, double span, double length, double up,
            double dn) {
        Culvert c = new Culvert();
        c.typeNumber = type;
        c.chartNumber = chart;
        c.scaleNumber = scale;
        c.rise = rise;
        c.span = span;
        c.length = length;
        c.inletInvertElev = up;
        c.outletInvertElev = dn;
        c.entranceLossCoefficient = 0.5;
        c.manningsN = 0.013;
        return c;
    }

    /** A culvert with its boundary energies. */
    record Case(String name, Culvert culvert, double upstreamEG, double downstreamEG, double downstreamWSEL) {}

    private static final Case[] CASES = {
        new Case("inlet_pipe", culvert(1, 1, 1, 4.0, 4.0, 100.0, 100.0, 98.0), 107.0, 96.0, 96.0),
        new Case("full_box", culvert(2, 8, 1, 4.0, 5.0, 100.0, 100.0, 99.0), 107.0, 106.0, 106.0),
        new Case("mild_profile", culvert(1, 1, 1, 5.0, 5.0, 1500.0, 100.0, 99.25), 104.0, 99.5, 99.5),
        new Case("ellipse", culvert(4, 29, 1, 3.5, 5.5, 120.0, 100.0, 99.4), 104.5, 101.2, 101.2),
        new Case("pipe_arch", culvert(3, 34, 1, 4.083, 6.0, 120.0, 100.0, 99.4), 105.0, 101.4, 101.4),
    };

    private static final int RATING_POINTS = 1000;
    private static final int ROUNDS = 5;
    private static final long WARM_UP_NANOS = 500_000_000L;
    private static final long ROUND_NANOS = 300_000_000L;

    public static void main(String[] args) {
        Locale.setDefault(Locale.ROOT);
        System.loadLibrary("jniLibSluice");
        System.out.println("# jniPuxCulvert through the bridge: median of " + ROUNDS + " rounds");
        System.out.printf("%-14s %9s %12s %12s%n", "case", "calls", "us_per_call", "discharge");
        for (Case c : CASES) {
            time(c.name(), c, false);
        }
        time("rating_curve", CASES[0], true);
    }

    /** One call, or a whole rating curve of the culvert of c (then timed per point). */
    private static double run(Case c, boolean rating, double[] out) {
        if (!rating) {
            PuxCulvert.jniPuxCulvert(c.culvert(), null, c.upstreamEG(), c.upstreamEG(), c.downstreamEG(),
                    c.downstreamWSEL(), out);
            return out[0];
        }
        // Energies formed in single precision, as the solver's own benchmark forms them.
        float invert = (float) c.culvert().inletInvertElev;
        float top = 2.5f * (float) c.culvert().rise;
        double sum = 0;
        for (int i = 1; i <= RATING_POINTS; ++i) {
            float eg = invert + top * (float) i / (float) RATING_POINTS;
            PuxCulvert.jniPuxCulvert(c.culvert(), null, eg, eg, c.downstreamEG(), c.downstreamWSEL(), out);
            sum += out[0];
        }
        return sum;
    }

    private static void time(String name, Case c, boolean rating) {
        double[] out = new double[1];
        int perRun = rating ? RATING_POINTS : 1;
        long start = System.nanoTime();
        long runs = 0;
        double sink = 0;
        while (System.nanoTime() - start < WARM_UP_NANOS) {
            sink += run(c, rating, out);
            ++runs;
        }
        long runsPerRound = Math.max(1, runs * ROUND_NANOS / WARM_UP_NANOS);

        double[] usPerCall = new double[ROUNDS];
        for (int round = 0; round < ROUNDS; ++round) {
            long t0 = System.nanoTime();
            for (long r = 0; r < runsPerRound; ++r) {
                sink += run(c, rating, out);
            }
            long elapsed = System.nanoTime() - t0;
            usPerCall[round] = elapsed / 1000.0 / ((double) runsPerRound * perRun);
        }
        if (!(sink > 0)) {
            throw new IllegalStateException(name + ": no discharge");
        }
        Arrays.sort(usPerCall);
        System.out.printf("%-14s %9d %12.3f %12.4f%n", name, runsPerRound * perRun, usPerCall[ROUNDS / 2],
                rating ? run(c, true, out) / RATING_POINTS : run(c, false, out));
    }
}
