import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Locale;

import libRivex.BaseflowRecession;
import libRivex.ClarkUnitgraph;
import libRivex.FreqBasedHypStorm;
import libRivex.KinematicWaveTransform;
import libRivex.LossGreenAmpt;
import libRivex.RouteKinematicWave;
import libRivex.RouteMuskingum;
import libRivex.Unitgraph;
import libRivex.Util;
import com.mrsid.GeoCoord;
import com.mrsid.MrSidImageReader;
import com.mrsid.SceneRequest;
import com.mrsid.SceneResult;
import libSluice.Culvert;
import libSluice.PuxCulvert;
import qev.map.transform.CoordinateTransform;
import qev.qevlib.grid.FloatArrayContainer;
import qev.qevlib.grid.LoadXMRG;
import qev.qevlib.grid.QevTime;
import qev.qevlib.grid.intContainer;

/**
 * A small flood study through every native library, with the calls as the application makes them:
 * a 100-year design storm on a 42 km2 subbasin, its Green-Ampt excess, a Clark unit hydrograph,
 * direct runoff and recession baseflow, routing through the reach below by kinematic wave and by
 * Muskingum, the subbasin's kinematic-wave transform of the same excess; the rating of a road
 * culvert; the gauge's position in UTM and State Plane coordinates; a radar grid written and read
 * back; an orthophoto tile of the gauge's reach made with GDAL's tools, opened and read.
 */
public final class FloodStudy {
    private FloodStudy() {}

    /** Simulation interval, minutes, and the number of points: 24 hours from the storm's start. */
    private static final int INTERVAL = 30;
    private static final int POINTS = 49;
    private static final double HOURS = INTERVAL / 60.0;
    private static final double SUBBASIN_AREA = 42.0;  // km2
    private static final double UNDEFINED = -1.0E38;

    public static void main(String[] args) throws IOException {
        Locale.setDefault(Locale.ROOT);
        System.loadLibrary("jniLibRivex");
        System.loadLibrary("jniLibSluice");
        System.loadLibrary("xolUtil");
        System.loadLibrary("OrthoView");

        System.out.printf("Flood study of a %.0f km2 subbasin, %d-minute interval, %d hours from the storm's start%n",
                SUBBASIN_AREA, INTERVAL, (POINTS - 1) * INTERVAL / 60);
        double[] precip = designStorm();
        double[] excess = greenAmptExcess(precip);
        double[] unitGraph = clarkUnitGraph();
        double[] direct = directRunoff(unitGraph, excess);
        double[] total = baseflow(direct);
        routeReach(total);
        subbasinTransform(excess, direct);
        culvertRating();
        gaugeCoordinates();
        radarGrid();
        orthophoto();
    }

    // --- hydrology library ----------------------------------------------------------------------

    /** Frequency-based 100-year storm from point depths of 5 minutes to 6 hours, peak at mid-storm. */
    private static double[] designStorm() {
        String[] durations = {"5 min", "15 min", "1 h", "2 h", "3 h", "6 h"};
        double[] depths = {20.3, 38.1, 76.2, 94.0, 104.1, 124.5};  // mm, 100-year partial-duration
        int[] numberPrecip = new int[1];
        double[] precip = new double[POINTS];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        FreqBasedHypStorm.jniFreqBasedHypStormLinear(INTERVAL, 100, SUBBASIN_AREA, depths.length, depths, 50,
                precip.length, numberPrecip, precip, code, message);

        heading("1. Design storm: 100-year frequency-based hyetograph, log-log depth-duration curve, storm area "
                + fmt(SUBBASIN_AREA, 0) + " km2, peak at mid-storm");
        report("FreqBasedHypStorm.jniFreqBasedHypStormLinear", code[0], message);
        System.out.println("  duration  point depth (mm)");
        for (int k = 0; k < depths.length; ++k) {
            System.out.printf("  %8s  %16.1f%n", durations[k], depths[k]);
        }
        int peak = peakIndex(precip);
        System.out.printf("  %d values (the first at time 0), total %.1f mm (the 6-hour depth reduced for the "
                + "storm area); peak %.1f mm in the interval ending at %.1f h%n", numberPrecip[0], sum(precip),
                precip[peak], peak * HOURS);
        return precip;
    }

    /** Green-Ampt infiltration of a loam after a 10 mm initial loss, 8 % impervious. */
    private static double[] greenAmptExcess(double[] precip) {
        final double initialLoss = 10.0;       // mm
        final double moistureDeficit = 0.30;
        final double suction = 88.9;           // mm, wetting-front suction of a loam
        final double conductivity = 3.4;       // mm/h
        final double impervious = 0.08;
        double[] endInitialLoss = new double[1];
        double[] finalInfiltration = new double[1];
        double[] excess = new double[precip.length];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        LossGreenAmpt.jniLossGreenAmpt(INTERVAL, initialLoss, endInitialLoss, moistureDeficit, suction, conductivity,
                0.0, finalInfiltration, impervious, precip.length, precip, excess, code, message);

        heading(String.format("2. Rainfall excess: Green-Ampt, initial loss %.0f mm, moisture deficit %.2f, "
                + "suction %.1f mm, conductivity %.1f mm/h, impervious %.0f %%", initialLoss, moistureDeficit,
                suction, conductivity, 100 * impervious));
        report("LossGreenAmpt.jniLossGreenAmpt", code[0], message);
        System.out.println("  time (h)  precip (mm)  excess (mm)  loss (mm)  cum. excess (mm)");
        double cumulative = 0.0;
        for (int i = 0; i <= lastPositive(precip); ++i) {
            cumulative += excess[i];
            System.out.printf("  %8.1f  %11.2f  %11.2f  %9.2f  %16.2f%n", i * HOURS, precip[i], excess[i],
                    precip[i] - excess[i], cumulative);
        }
        int peak = peakIndex(excess);
        // The pervious share loses the initial loss and the infiltration; the impervious share nothing.
        System.out.printf("  excess %.1f mm of %.1f mm: the pervious %.0f %% took the initial loss (%.1f mm of it "
                + "left) and infiltrated %.1f mm; peak %.2f mm in the interval ending at %.1f h%n", sum(excess),
                sum(precip), 100 * (1 - impervious), endInitialLoss[0], finalInfiltration[0], excess[peak],
                peak * HOURS);
        return excess;
    }

    /** Clark unit hydrograph of the subbasin, its array sized as the application sizes it. */
    private static double[] clarkUnitGraph() {
        final double tc = 3.0;  // h, time of concentration
        final double r = 1.8;   // h, storage coefficient
        int[] size = new int[1];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        Unitgraph.jniUnitgraphSize(INTERVAL, "CLARK", tc, r, size, code, message);
        heading(String.format("3. Clark unit hydrograph: tc = %.1f h, R = %.1f h, synthetic time-area curve",
                tc, r));
        if (!report("Unitgraph.jniUnitgraphSize", code[0], message)) return new double[] {0.0};

        double[] unitGraph = new double[size[0]];
        int[] ordinates = new int[1];
        code[0] = 0;
        message.setLength(0);
        ClarkUnitgraph.jniUnitgraphClark(INTERVAL, tc, r, SUBBASIN_AREA, 1, 0, new double[0], unitGraph.length,
                ordinates, unitGraph, code, message);
        report("ClarkUnitgraph.jniUnitgraphClark", code[0], message);
        unitGraph = Arrays.copyOf(unitGraph, ordinates[0]);
        System.out.printf("  %d ordinates in the array of %d that the size call asked for; every second one:%n",
                ordinates[0], size[0]);
        System.out.println("  time (h)  flow per mm of excess (m3/s)");
        for (int i = 0; i < unitGraph.length; i += 2) {
            System.out.printf("  %8.1f  %28.3f%n", i * HOURS, unitGraph[i]);
        }
        int peak = peakIndex(unitGraph);
        // The ordinates carry 1 mm over the subbasin: they sum to area / (3.6 x interval in hours).
        System.out.printf("  peak %.3f m3/s at %.1f h; the ordinates sum to %.3f m3/s, the %.0f km2 / (3.6 x %.1f h) "
                + "= %.3f m3/s that carry 1 mm over the subbasin in one interval%n", unitGraph[peak], peak * HOURS,
                sum(unitGraph), SUBBASIN_AREA, HOURS, SUBBASIN_AREA / (3.6 * HOURS));
        return unitGraph;
    }

    /** Direct runoff at the 24 hours' points from the excess of the intervals between them. */
    private static double[] directRunoff(double[] unitGraph, double[] excess) {
        // Excess value i falls in the interval ending at point i; the convolution takes the
        // intervals from the first one on.
        double[] intervals = Arrays.copyOfRange(excess, 1, excess.length);
        double[] initial = new double[unitGraph.length];
        double[] residual = new double[unitGraph.length];
        double[] direct = new double[POINTS];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        Unitgraph.jniConvoluteUnitgraph2(unitGraph.length, unitGraph, initial, residual, intervals.length,
                intervals, direct.length, direct, code, message);

        heading("4. Direct runoff by convolution of the excess with the unit hydrograph, recession baseflow");
        report("Unitgraph.jniConvoluteUnitgraph2", code[0], message);
        // Runoff still to come after the last point, which the next block would take as its initial runoff.
        System.out.printf("  runoff left for a following block: %.3f m3/s at its start%n", residual[0]);
        return direct;
    }

    /** Recession baseflow added to the direct runoff: the total flow at the subbasin outlet. */
    private static double[] baseflow(double[] direct) {
        final double initialBaseflow = 1.5;  // m3/s before the storm
        final double recession = 1.5;        // ratio of a recession flow to the flow one day later
        final double ratioToPeak = 0.15;     // the recession starts at 15 % of the peak
        double[] finalBaseflow = new double[1];
        double[] peakFlow = new double[1];
        double[] base = new double[direct.length];
        double[] total = new double[direct.length];

        BaseflowRecession.jniBaseflowQev1(INTERVAL, recession, initialBaseflow, finalBaseflow, ratioToPeak, peakFlow,
                0.0, direct.length, direct, base, total);

        System.out.printf("  BaseflowRecession.jniBaseflowQev1 (no error code): %.1f m3/s at the start; recession "
                + "constant %.2f (a receding flow is %.2f times the flow a day later), the recession starting at "
                + "%.0f %% of the peak%n", initialBaseflow, recession, recession, 100 * ratioToPeak);
        System.out.println("  every second ordinate:");
        System.out.println("  time (h)  direct runoff (m3/s)  baseflow (m3/s)  total flow (m3/s)");
        for (int i = 0; i < total.length; i += 2) {
            System.out.printf("  %8.1f  %20.2f  %15.2f  %17.2f%n", i * HOURS, direct[i], base[i], total[i]);
        }
        int peakDirect = peakIndex(direct);
        int peakTotal = peakIndex(total);
        // Volume as depth over the subbasin: flow x seconds / (area in m2) x 1000 mm/m.
        double depth = trapezoid(direct) * INTERVAL * 60.0 / (SUBBASIN_AREA * 1.0e6) * 1000.0;
        System.out.printf("  peak direct runoff %.2f m3/s at %.1f h (%.1f mm over the subbasin within 24 h); "
                + "peak total flow %.2f m3/s at %.1f h; baseflow %.2f m3/s at the end%n", direct[peakDirect],
                peakDirect * HOURS, depth, total[peakTotal], peakTotal * HOURS, finalBaseflow[0]);
        return total;
    }

    /** The subbasin's outflow routed through the 12 km reach below it, by kinematic wave and by Muskingum. */
    private static void routeReach(double[] inflow) {
        final double length = 12000.0;  // m
        final double slope = 0.0015;
        final double n = 0.035;
        final double width = 15.0;      // m, bottom width
        final double sideSlope = 2.0;   // horizontal per vertical
        double[] flowAtNode = new double[5];
        Arrays.fill(flowAtNode, inflow[0]);  // the reach carries the baseflow before the storm
        double[] finalFlowAtNode = new double[flowAtNode.length];
        double[] lateral = new double[inflow.length];
        double[] outflow = new double[inflow.length];
        double[] channelLoss = new double[inflow.length];
        double[] dtn = new double[1], dx = new double[1], peak = new double[1], timeToPeak = new double[1];
        double[] celerity = new double[1], initialVolume = new double[1], finalVolume = new double[1];
        double[] inflowVolume = new double[1], outflowVolume = new double[1];
        int[] code = new int[1];
        StringBuffer message = new StringBuffer();

        RouteKinematicWave.jniRouteKinematicWave(INTERVAL, length, slope, n, "TRAP", width, sideSlope, 6,
                flowAtNode.length, false, flowAtNode, finalFlowAtNode, inflow.length, inflow, lateral, outflow,
                channelLoss, dtn, dx, peak, timeToPeak, celerity, initialVolume, finalVolume, inflowVolume,
                outflowVolume, code, message);

        heading(String.format("5. Reach routing: %.0f km trapezoidal channel, slope %.4f, n %.3f, bottom %.0f m, "
                + "side slope %.0f:1", length / 1000, slope, n, width, sideSlope));
        report("RouteKinematicWave.jniRouteKinematicWave", code[0], message);
        System.out.printf("  distance step %.0f m, smallest time step %.0f s, largest celerity %.2f m/s%n", dx[0],
                dtn[0], celerity[0]);
        // Inflow = outflow + storage change: the reach's own volume balance, as a percentage of
        // the inflow volume (the routine warns beyond 1 %; no lateral inflow here).
        double balance = 100 * (1 - (outflowVolume[0] + finalVolume[0] - initialVolume[0]) / inflowVolume[0]);
        System.out.printf("  volumes (1000 m3): inflow %.1f, outflow %.1f, storage %.1f at the start and %.1f at "
                + "the end: continuity error %.1f %%%n", inflowVolume[0] / 1000, outflowVolume[0] / 1000,
                initialVolume[0] / 1000, finalVolume[0] / 1000, balance);

        // Muskingum for comparison: K near the reach's travel time, 12 km at some 3.3 m/s.
        final double k = 1.0;
        final double x = 0.2;
        final int subreaches = 2;
        double[] initial = new double[subreaches];
        Arrays.fill(initial, inflow[0]);
        double[] fin = new double[subreaches];
        double[] muskingum = new double[inflow.length];
        code[0] = 0;
        message.setLength(0);
        RouteMuskingum.jniRouteMuskingum(INTERVAL, k, x, subreaches, initial, fin, inflow.length, inflow, muskingum,
                code, message);
        System.out.printf("  Muskingum for comparison: K = %.1f h, x = %.2f, %d subreaches%n", k, x, subreaches);
        report("RouteMuskingum.jniRouteMuskingum", code[0], message);
        System.out.println("  every second ordinate:");

        System.out.println("  time (h)  inflow (m3/s)  kinematic wave (m3/s)  Muskingum (m3/s)");
        for (int i = 0; i < inflow.length; i += 2) {
            System.out.printf("  %8.1f  %13.2f  %21s  %16s%n", i * HOURS, inflow[i], flow(outflow[i]),
                    flow(muskingum[i]));
        }
        int in = peakIndex(inflow);
        int mu = peakIndex(muskingum);
        System.out.printf("  peak inflow %.2f m3/s at %.1f h; kinematic wave %.2f m3/s at %.1f h (translated, barely "
                + "attenuated); Muskingum %.2f m3/s at %.1f h%n", inflow[in], in * HOURS, peak[0], timeToPeak[0] / 60.0,
                muskingum[mu], mu * HOURS);
    }

    /**
     * The same excess through the subbasin's kinematic-wave model: two overland-flow planes drain
     * into a collector, which drains through a second collector into the main channel; the
     * channels routed by kinematic wave, then by Muskingum-Cunge.
     */
    private static void subbasinTransform(double[] excess, double[] unitGraphRunoff) {
        // Element values (planes 1 and 2, collectors 3 and 4, main channel 5) of the input rows:
        // length (m), slope, Manning's n, area (planes: % of the subbasin; channels: km2 drained),
        // least number of distance increments, bottom width (m), side slope.
        double[][] elements = {
            {300, 0.020, 0.40, 55, 2, 0, 0},
            {250, 0.025, 0.35, 45, 2, 0, 0},
            {2000, 0.004, 0.070, 2, 2, 1.5, 1.5},
            {6000, 0.002, 0.060, 14, 2, 5.0, 2.0},
            {12000, 0.001, 0.055, SUBBASIN_AREA, 2, 10.0, 2.0},
        };
        String[] shapes = {"", "", "TRAP", "TRAP", "TRAP"};
        String[] methods = {"kinematic wave", "Muskingum-Cunge"};
        double[][] outflows = new double[2][];
        double[][] statistics = new double[2][];

        heading("6. Subbasin kinematic-wave transform of the same excess: planes of 300 m (55 %) and 250 m (45 %), "
                + "collectors of 2 and 6 km, main channel of 12 km");
        for (int run = 0; run < 2; ++run) {
            double[][] rows = new double[16][5];
            for (int p = 0; p < 7; ++p) {
                for (int e = 0; e < 5; ++e) rows[p][e] = elements[e][p];
            }
            int[] nodes = {3, 3, 3, 4, 5};
            // Flows at the nodes, element index fastest: a dry subbasin, so that the outflow is
            // the direct runoff alone, as the unit graph's is.
            double[] initialFlow = new double[5 * 5];
            double[] finalFlow = new double[initialFlow.length];
            double[] combined = new double[excess.length];
            double[] totalArea = new double[1];
            double[] outflow = new double[POINTS];
            double[] stats = new double[4];
            double[] volumes = new double[5];
            int[] code = new int[1];
            StringBuffer message = new StringBuffer();

            KinematicWaveTransform.jniKWaveRunoffTransform(INTERVAL, SUBBASIN_AREA, 5, rows, shapes, run == 1,
                    new double[8], new double[8], new double[3], excess.length, excess, excess, combined, false, 0.0,
                    totalArea, nodes, false, initialFlow, finalFlow, outflow.length, new double[outflow.length],
                    outflow, stats, volumes, code, message);

            System.out.printf("  channels by %s:%n", methods[run]);
            report("KinematicWaveTransform.jniKWaveRunoffTransform", code[0], message);
            if (code[0] != 0 && run == 0) {
                System.out.println("  (the warning: the finite-difference scheme's own volumes miss the balance by "
                        + "more than 1 %, over half of it on the overland-flow planes; "
                        + "the results stand)");
            }
            if (code[0] != 0 && run == 1) {
                System.out.println("  (the warning: Muskingum-Cunge coefficients that follow the flow take the water "
                        + "stored at the last step with the new step's K and x, so a channel loses water as the "
                        + "flood rises and falls: the main channel's own volumes miss by the percentage shown, and "
                        + "the collectors above it lose water the same way, so the subbasin's continuity error is "
                        + "larger than the kinematic wave's. The iteration that does not settle at some steps of "
                        + "the steep rise is not the cause: without its limit of 20 tries the loss is the same. The "
                        + "results stand.)");
            }
            // Outflow + storage change = upstream inflow + excess volume, as a percentage error.
            System.out.printf("  volumes (1000 m3): excess %.1f, outflow %.1f, storage change %.1f: continuity "
                    + "error %.1f %%; main channel: %.0f distance steps of %.0f m%n", volumes[1] / 1000,
                    volumes[2] / 1000, volumes[3] / 1000, volumes[4], elements[4][0] / rows[11][4], rows[11][4]);
            outflows[run] = outflow;
            statistics[run] = stats;
        }
        System.out.println("  every second ordinate:");
        System.out.println("  time (h)  unit graph (m3/s)  kinematic wave (m3/s)  Muskingum-Cunge (m3/s)");
        for (int i = 0; i < POINTS; i += 2) {
            System.out.printf("  %8.1f  %17.2f  %21s  %22s%n", i * HOURS, unitGraphRunoff[i], flow(outflows[0][i]),
                    flow(outflows[1][i]));
        }
        int uh = peakIndex(unitGraphRunoff);
        System.out.printf("  peak direct runoff: unit graph %.2f m3/s at %.1f h; kinematic wave %.2f m3/s at %.1f h "
                + "(%.1f mm); Muskingum-Cunge %.2f m3/s at %.1f h (%.1f mm)%n", unitGraphRunoff[uh], uh * HOURS,
                statistics[0][1], statistics[0][2] / 60, statistics[0][3], statistics[1][1], statistics[1][2] / 60,
                statistics[1][3]);
    }

    // --- culvert library ------------------------------------------------------------------------

    /** Headwater against discharge of a road culvert on a tributary, at a low and a high tailwater. */
    private static void culvertRating() {
        Culvert c = new Culvert();
        c.typeNumber = 1;                 // circular pipe
        c.chartNumber = 1;                // concrete pipe,
        c.scaleNumber = 1;                // square edge with headwall
        c.rise = 5.0;                     // ft, diameter
        c.span = 5.0;
        c.length = 120.0;
        c.inletInvertElev = 100.0;
        c.outletInvertElev = 99.4;
        c.entranceLossCoefficient = 0.5;
        c.manningsN = 0.012;
        final double lowTailwater = 100.0;   // shallow flow in the channel below
        final double highTailwater = 104.9;  // the channel below in flood: outlet submerged

        heading(String.format("7. Culvert rating: %.0f-ft concrete pipe, square edge with headwall, %.0f ft long, "
                + "inverts %.1f and %.1f ft", c.rise, c.length, c.inletInvertElev, c.outletInvertElev));
        System.out.printf("  PuxCulvert.jniPuxCulvert (no error code; a culvert it cannot compute raises "
                + "IllegalArgumentException): tailwater %.1f ft (low) and %.1f ft (high, above the outlet crown); "
                + "a headwater not above the tailwater passes no flow%n", lowTailwater, highTailwater);
        System.out.println("  headwater (ft)  HW/D  discharge, low TW (cfs)  discharge, high TW (cfs)");
        for (int row = 1; row <= 10; ++row) {
            double headwater = c.inletInvertElev + row;
            double[] low = new double[1];
            double[] high = new double[1];
            // The pond upstream and the tailwater downstream: energy and water surface alike.
            PuxCulvert.jniPuxCulvert(c, null, headwater, headwater, lowTailwater, lowTailwater, low);
            PuxCulvert.jniPuxCulvert(c, null, headwater, headwater, highTailwater, highTailwater, high);
            System.out.printf("  %14.1f  %4.1f  %23.1f  %24.1f%n", headwater, row / c.rise, low[0], high[0]);
        }
    }

    // --- utility library ------------------------------------------------------------------------

    /** The stream gauge at the subbasin outlet in UTM zone 17 and North Carolina State Plane (NAD83). */
    private static void gaugeCoordinates() {
        final double lon = -79.1;
        final double lat = 35.85;
        heading(String.format("8. Gauge position through GCTP: %.4f N, %.4f W", lat, -lon));
        // GCTP needs both State Plane parameter files, whatever the projections; the build passes
        // their folder.
        String data = System.getProperty("hyd.gctpdata", "");
        String fn27 = Path.of(data, "nad27sp").toString();
        String fn83 = Path.of(data, "nad83sp").toString();
        if (!Files.isReadable(Path.of(fn27)) || !Files.isReadable(Path.of(fn83))) {
            System.out.printf("  skipped: GCTP's State Plane files nad27sp and nad83sp are not in '%s' (the build's "
                    + "HYD_GCTP_DATA)%n", data);
            return;
        }
        // GCTP's codes: system 0 geographic (unit 4, degrees), 1 UTM, 2 State Plane (unit 2,
        // metres); datum 12 WGS 84, 8 GRS 1980 (NAD83); zone 3200 is North Carolina.
        String[] names = {"UTM zone 17, WGS 84", "State Plane 3200, NAD83"};
        long[][] outputs = {{1, 17, 12}, {2, 3200, 8}};
        System.out.println("  CoordinateTransform.gctp to    easting (m)   northing (m)  result");
        for (int k = 0; k < names.length; ++k) {
            double[] x = new double[1];
            double[] y = new double[1];
            long result = CoordinateTransform.gctp(new double[] {lon}, new double[] {lat}, 0, 0, new double[15], 4,
                    outputs[k][2], -1, "", -1, "", x, y, outputs[k][0], outputs[k][1], new double[15], 2,
                    outputs[k][2], fn27, fn83);
            // 0: transformed; -1: refused (a missing State Plane file); else GCTP's error code.
            if (result != 0) {
                System.out.printf("  %-28s  %11s  %13s  %6d%n", names[k], "-", "-", result);
            } else {
                System.out.printf("  %-28s  %11.2f  %13.2f  %6d%n", names[k], x[0], y[0], result);
            }
        }
    }

    /** An hour of radar precipitation over the subbasin, written as an XMRG file and read back. */
    private static void radarGrid() throws IOException {
        final int originI = 957;  // HRAP column and row of the south-west cell
        final int originJ = 452;
        // Hundredths of mm, south row first, as the file holds them.
        int[][] values = {
            {1210, 1655, 1980, 1540},
            {1420, 2235, 2760, 1905},
            {980, 1530, 1875, 1320},
        };
        intContainer hrapI = new intContainer();
        intContainer hrapJ = new intContainer();
        intContainer columns = new intContainer();
        intContainer rows = new intContainer();
        QevTime time = new QevTime();
        FloatArrayContainer grid = new FloatArrayContainer();
        heading("9. Radar grid: an XMRG file of 4 x 3 HRAP cells written and read back (the reader prints a "
                + "trace of the records it reads on standard output)");
        // The file name holds the scan time too; the product description's valid time comes first.
        Path dir = Files.createTempDirectory("flood-study");
        Path file = dir.resolve("xmrg0714200312z");
        int status;
        try {
            writeXmrg(file, originI, originJ, values, "2003-07-14 12:00:00");
            status = LoadXMRG.jniGetXMRG(file.toString(), hrapI, hrapJ, columns, rows, time, null, grid);
        } finally {
            Files.deleteIfExists(file);
            Files.delete(dir);
        }
        // 0: read; 1: no scan time in the file or its name; -1: any other failure.
        System.out.printf("  LoadXMRG.jniGetXMRG: status %d%n", status);
        if (status != 0) return;
        System.out.printf("  HRAP origin column %d, row %d; %d columns, %d rows; scan time %s%n", hrapI.value,
                hrapJ.value, columns.value, rows.value, time);
        StringBuilder head = new StringBuilder("  HRAP row  ");
        for (int i = 0; i < columns.value; ++i) head.append(String.format("  col %d (mm)", hrapI.value + i));
        System.out.println(head);
        double total = 0.0;
        for (int j = rows.value - 1; j >= 0; --j) {
            StringBuilder line = new StringBuilder(String.format("  %8d  ", hrapJ.value + j));
            for (int i = 0; i < columns.value; ++i) {
                float v = grid.array[j * columns.value + i];
                total += v;
                line.append(String.format("  %12.2f", v));
            }
            System.out.println(line);
        }
        System.out.printf("  grid mean %.2f mm in the hour ending at the scan time%n", total / grid.array.length);
    }

    /** XMRG records: a big-endian byte count, the payload and the count again. */
    private static void writeXmrg(Path file, int originI, int originJ, int[][] values, String validTime) {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (DataOutputStream out = new DataOutputStream(bytes)) {
            int columns = values[0].length;
            out.writeInt(16);
            out.writeInt(originI);
            out.writeInt(originJ);
            out.writeInt(columns);
            out.writeInt(values.length);
            out.writeInt(16);
            // Product description: user, save time, process, valid time, maximum value, build.
            out.writeInt(66);
            out.write(text("flood", 10));
            out.write(text(validTime, 20));
            out.write(text("mpe", 8));
            out.write(text(validTime, 20));
            out.writeInt(Arrays.stream(values).flatMapToInt(Arrays::stream).max().getAsInt());
            out.writeFloat(5.2f);
            out.writeInt(66);
            for (int[] row : values) {
                out.writeInt(2 * columns);
                for (int v : row) out.writeShort(v);
                out.writeInt(2 * columns);
            }
            out.flush();
            Files.write(file, bytes.toByteArray());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static byte[] text(String s, int width) {
        byte[] b = Arrays.copyOf(s.getBytes(StandardCharsets.US_ASCII), width);
        for (int i = s.length(); i < width; ++i) b[i] = ' ';
        return b;
    }

    // --- image library --------------------------------------------------------------------------

    /** Columns and rows of the orthophoto tile, its upper-left corner (UTM zone 17, m) and pixel size (m). */
    private static final int TILE_COLUMNS = 160;
    private static final int TILE_ROWS = 120;
    private static final double TILE_X0 = 671416.0;
    private static final double TILE_Y0 = 3969098.0;
    private static final double TILE_PIXEL = 2.0;

    /**
     * An orthophoto tile of the reach at the gauge, made as a GeoTIFF with an overview at half
     * resolution by GDAL's tools; opened, described and read at magnification 1 and 0.5.
     */
    private static void orthophoto() throws IOException {
        heading(String.format("10. Orthophoto: a %d x %d GeoTIFF of %.0f m pixels around the gauge, made with "
                + "gdal_translate (and an overview at 1/2 by gdaladdo)", TILE_COLUMNS, TILE_ROWS, TILE_PIXEL));
        Path dir = Files.createTempDirectory("flood-study");
        try {
            Path raw = dir.resolve("reach.ppm");
            Path tiff = dir.resolve("reach.tif");
            Files.write(raw, tilePixels());
            String failed = run("gdal_translate", "-q", "-of", "GTiff", "-a_srs", "EPSG:32617", "-a_ullr",
                    "" + TILE_X0, "" + TILE_Y0, "" + (TILE_X0 + TILE_COLUMNS * TILE_PIXEL),
                    "" + (TILE_Y0 - TILE_ROWS * TILE_PIXEL), raw.toString(), tiff.toString());
            if (failed == null) failed = run("gdaladdo", "-q", "-r", "average", tiff.toString(), "2");
            if (failed != null) {
                System.out.println("  skipped: " + failed + " (GDAL's tools come with Debian's gdal-bin)");
                return;
            }
            readTile(tiff);
        } finally {
            try (var files = Files.list(dir)) {
                for (Path f : (Iterable<Path>) files::iterator) Files.delete(f);
            }
            Files.delete(dir);
        }
    }

    private static void readTile(Path tiff) {
        MrSidImageReader reader = new MrSidImageReader();
        long image = reader.openFileJ(tiff.toString());
        if (image == 0) {
            System.out.println("  openFileJ: handle 0, the image could not be opened");
            return;
        }
        try {
            GeoCoord geo = new GeoCoord();
            reader.getGeoCoordJ(image, geo);
            System.out.printf("  openFileJ: handle of an open image; %d x %d pixels, %d levels, magnification "
                    + "%.2f to %.2f; at 0.5: %d x %d pixels%n", reader.getWidthJ(image),
                    reader.getHeightJ(image), reader.getNumLevelsJ(image), reader.getMinMagnificationJ(image),
                    reader.getMaxMagnificationJ(image), reader.getDimsAtMagWidth(image, 0.5),
                    reader.getDimsAtMagHeight(image, 0.5));
            System.out.printf("  georeference: upper-left corner %.1f m E, %.1f m N; pixel %.2f m by %.2f m; "
                    + "rotation %.2f, %.2f%n", geo.xUL, geo.yUL, geo.xRes, geo.yRes, geo.xRot, geo.yRot);
            // The same ground at both magnifications, 128 m by 96 m around the gauge, in pixels of
            // each; the overview averages the full resolution, so the means agree.
            String columns = "  %13s  %-20s  %-11s  %-21s  %5s  %29s  %5s%n";
            System.out.printf(columns, "magnification", "scene x,y w x h (px)", "buffer (px)", "window x,y w x h (px)",
                    "bands", "mean red, green, blue (0-255)", "readJ");
            for (double magnification : new double[] {1.0, 0.5}) {
                double x = 48 * magnification;
                double y = 36 * magnification;
                double w = 64 * magnification;
                double h = 48 * magnification;
                SceneResult scene = new SceneResult();
                int status = reader.readJ(image, new SceneRequest(x, y, w, h, magnification), scene);
                System.out.printf(columns, fmt(magnification, 1), String.format("%.0f,%.0f %.0f x %.0f", x, y, w, h),
                        scene.mTotalNumColumns + " x " + scene.mTotalNumRows,
                        String.format("%d,%d %d x %d", scene.mWindowColumnOffset, scene.mWindowRowOffset,
                                scene.mWindowNumColumns, scene.mWindowNumRows),
                        scene.mNumBands, String.format("%.1f, %.1f, %.1f", mean(scene.band1), mean(scene.band2),
                                mean(scene.band3)), status);
            }
        } finally {
            reader.closeFileJ(image);
        }
    }

    /**
     * The tile's pixels as a binary PPM: fields of two greens, a road across the top, and the river
     * running diagonally through the middle with its banks.
     */
    private static byte[] tilePixels() {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        b.writeBytes(String.format("P6%n%d %d%n255%n", TILE_COLUMNS, TILE_ROWS).getBytes(StandardCharsets.US_ASCII));
        for (int row = 0; row < TILE_ROWS; ++row) {
            for (int col = 0; col < TILE_COLUMNS; ++col) {
                double fromRiver = Math.abs(row - (20 + 0.6 * col));
                int[] rgb;
                if (fromRiver < 6) {
                    rgb = new int[] {40, 70, 120};  // water
                } else if (fromRiver < 9) {
                    rgb = new int[] {150, 130, 90};  // bank
                } else if (row >= 8 && row < 12) {
                    rgb = new int[] {110, 110, 110};  // road
                } else if ((col / 40 + row / 30) % 2 == 0) {
                    rgb = new int[] {90, 140, 60};
                } else {
                    rgb = new int[] {130, 160, 80};
                }
                for (int v : rgb) b.write(v);
            }
        }
        return b.toByteArray();
    }

    /** Runs a tool to its end; null when it succeeded, else what went wrong. */
    private static String run(String... command) {
        try {
            Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
            String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8).trim();
            int rc = p.waitFor();
            return rc == 0 ? null : command[0] + " ended with " + rc + (out.isEmpty() ? "" : ": " + out);
        } catch (IOException e) {
            return command[0] + " could not be started";
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return command[0] + " was interrupted";
        }
    }

    private static double mean(byte[] band) {
        if (band == null || band.length == 0) return 0.0;
        double s = 0.0;
        for (byte v : band) s += v & 0xff;
        return s / band.length;
    }

    // --- reporting ------------------------------------------------------------------------------

    private static void heading(String text) {
        System.out.println();
        System.out.println(text);
    }

    /**
     * Prints what a call's error code says: 0, or the routine, error number and severity it packs,
     * with the message the bridge appended. Returns whether results were computed (severity below 4).
     */
    private static boolean report(String call, int code, StringBuffer message) {
        if (code == 0) {
            System.out.printf("  %s: error code 0 (no error)%n", call);
            return true;
        }
        StringBuffer routine = new StringBuffer();
        int[] number = new int[1];
        int[] severity = new int[1];
        Util.jniDecodeErrorCode(code, routine, number, severity);
        String meaning = severity[0] == 2 ? "a warning, results kept" : "an error, results undefined";
        System.out.printf("  %s: error code %d = %s, error %d, severity %d (%s)%n", call, code, routine, number[0],
                severity[0], meaning);
        System.out.printf("  message: %s%n", message);
        return severity[0] < 4;
    }

    private static String flow(double q) {
        return q <= UNDEFINED ? "undefined" : String.format("%.2f", q);
    }

    private static String fmt(double v, int decimals) {
        return String.format("%." + decimals + "f", v);
    }

    private static int peakIndex(double[] q) {
        int k = 0;
        for (int i = 1; i < q.length; ++i) {
            if (q[i] > q[k]) k = i;
        }
        return k;
    }

    private static int lastPositive(double[] v) {
        int last = 0;
        for (int i = 0; i < v.length; ++i) {
            if (v[i] > 0) last = i;
        }
        return last;
    }

    private static double sum(double[] v) {
        double s = 0.0;
        for (double x : v) s += x;
        return s;
    }

    /** Sum of a series by the trapezoidal rule, in flow x intervals. */
    private static double trapezoid(double[] q) {
        double s = 0.0;
        for (int i = 1; i < q.length; ++i) s += 0.5 * (q[i - 1] + q[i]);
        return s;
    }
}
