package libRivex;

import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.function.Consumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class RouteKinematicWaveTest {
    static final double UNSET = 4242.0;

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    /** One call of the reach bridge: its inputs, and outputs preset to UNSET. */
    static final class Reach {
        int interval = 15;
        double length = 4000, slope = 0.002, n = 0.04;
        String shape = "TRAP";
        double width = 8, sideSlope = 1.5;
        int increments = 1;
        boolean useNodes = false;
        double[] flowAtNode = {3, 3, 3};
        double[] finalFlowAtNode = filled(3);
        double[] inflow = new double[49];
        double[] lateral = new double[49];
        double[] outflow = filled(49);
        double[] channelLoss = {0.5, 0.25};
        double[] dtn = filled(1), dx = filled(1), peak = filled(1), timeToPeak = filled(1), celerity = filled(1);
        double[] initialVolume = filled(1), finalVolume = filled(1), inflowVolume = filled(1),
                outflowVolume = filled(1);
        int[] err = {-1};
        StringBuffer msg = new StringBuffer();

        Reach() {
            // A 40 m3/s flood on 3 m3/s of base flow, peaking after three hours.
            for (int i = 0; i < inflow.length; i++) {
                double h = i / 4.0;
                inflow[i] = 3 + 37 * Math.pow(h / 3, 2) * Math.exp(2 * (1 - h / 3));
            }
        }

        Reach with(Consumer<Reach> change) {
            change.accept(this);
            return this;
        }

        Reach run() {
            RouteKinematicWave.jniRouteKinematicWave(interval, length, slope, n, shape, width, sideSlope, increments,
                    flowAtNode.length, useNodes, flowAtNode, finalFlowAtNode, inflow.length, inflow, lateral, outflow,
                    channelLoss, dtn, dx, peak, timeToPeak, celerity, initialVolume, finalVolume, inflowVolume,
                    outflowVolume, err, msg);
            return this;
        }

        double[] scalars() {
            return new double[] {dtn[0], dx[0], peak[0], timeToPeak[0], celerity[0], initialVolume[0], finalVolume[0],
                    inflowVolume[0], outflowVolume[0]};
        }
    }

    static double[] filled(int n) {
        double[] a = new double[n];
        Arrays.fill(a, UNSET);
        return a;
    }

    @Test
    void codesAndMessages() {
        record Case(String name, Consumer<Reach> setup, int code, String message) {}
        Case[] cases = {
            new Case("interval", r -> r.interval = 0, 18532, "Time interval is zero or negative: 0"),
            new Case("diameter", r -> {
                r.shape = "CIRC";
                r.width = 0;
            }, 18556, "Channel diameter is zero or negative: 0.0"),
            new Case("no flow", r -> {
                Arrays.fill(r.inflow, 0);
                Arrays.fill(r.flowAtNode, 0);
            }, 18442, "No flow to route in channel; outflow is zero."),
            new Case("nodes", r -> r.flowAtNode = new double[0], code(36, 19, 4), "Number of nodes is less than one: 0"),
        };
        for (Case c : cases) {
            Reach r = new Reach().with(c.setup);
            r.msg.append("before|");
            r.run();
            assertEquals(c.code, r.err[0], c.name);
            assertEquals("before|" + c.message, r.msg.toString(), c.name);
            if ((c.code & 7) == 4) {
                // Nothing was computed: the caller's values stay.
                for (double v : r.outflow) assertEquals(UNSET, v, 0.0, c.name);
                for (double v : r.finalFlowAtNode) assertEquals(UNSET, v, 0.0, c.name);
            } else {
                for (double v : r.outflow) assertEquals(0.0, v, 0.0, c.name);
                for (double v : r.finalFlowAtNode) assertEquals(0.0, v, 0.0, c.name);
                assertEquals(UNSET, r.dtn[0], 0.0);
                assertEquals(0.0, r.peak[0], 0.0);
            }
        }
    }

    @Test
    void startFlowsAndInflowsThatNoFlowCanBeLeaveNothingKnown() {
        record Case(String name, Consumer<Reach> setup, int code, String message) {}
        Case[] cases = {
            new Case("NaN start flow", r -> r.flowAtNode[1] = Double.NaN, code(36, 20, 4),
                    "Initial flow at node is negative or not finite: NaN"),
            new Case("negative start flow", r -> r.flowAtNode[0] = -3, code(36, 20, 4),
                    "Initial flow at node is negative or not finite: -3."),
            new Case("negative inflow", r -> r.inflow[4] = -0.5, code(36, 21, 4), "Upstream inflow is negative: -0.5"),
        };
        for (Case c : cases) {
            Reach r = new Reach().with(c.setup).run();
            assertEquals(c.code, r.err[0], c.name);
            assertEquals(c.message, r.msg.toString(), c.name);
            for (double v : r.outflow) assertEquals(-1.0E38, v, 0.0, c.name);
            for (double v : r.finalFlowAtNode) assertEquals(-1.0E38, v, 0.0, c.name);
            for (double v : r.scalars()) assertEquals(-1.0E38, v, 0.0, c.name);
        }
    }

    @Test
    void shockThatMakesWaterIsAWarningWithItsResults() {
        // A triangular flood of 10 to 200 and back over 8 hours through 100 km of a 20 m
        // rectangle: the scheme keeps the whole peak where a shock forms, and makes water.
        Reach r = new Reach().with(x -> {
            x.length = 100000;
            x.slope = 0.001;
            x.n = 0.035;
            x.shape = "RECT";
            x.width = 20;
            x.sideSlope = 0;
            x.flowAtNode = new double[] {10, 10, 10};
            x.inflow = new double[145];
            for (int i = 0; i < x.inflow.length; i++) {
                double h = i / 4.0;
                x.inflow[i] = h <= 4 ? 10 + 47.5 * h : h <= 8 ? 200 - 47.5 * (h - 4) : 10;
            }
            x.lateral = new double[145];
            x.outflow = filled(145);
        }).run();
        assertEquals(code(36, 6, 2), r.err[0], r.msg.toString());
        double err = 100 * (1 - (r.outflowVolume[0] + r.finalVolume[0] - r.initialVolume[0]) / r.inflowVolume[0]);
        assertTrue(err < -1, String.valueOf(err));
        // The message gives the routine's own balance to one decimal.
        String m = r.msg.toString();
        String head = "Kinematic-wave routing continuity error is ", tail = " percent of the inflow volume.";
        assertTrue(m.startsWith(head) && m.endsWith(tail), m);
        assertEquals(err, Double.parseDouble(m.substring(head.length(), m.length() - tail.length())), 0.05, m);
        for (double v : r.outflow) assertTrue(v >= 0 && v <= r.peak[0] * (1 + 1e-9), String.valueOf(v));
    }

    @Test
    void steadyFlowPassesUnchangedAndKeepsItsStorage() {
        Reach r = new Reach().with(x -> {
            Arrays.fill(x.inflow, 12);
            x.flowAtNode = new double[] {12, 12, 12, 12, 12};
            x.finalFlowAtNode = filled(5);
        }).run();
        assertEquals(0, r.err[0]);
        assertEquals("", r.msg.toString());
        for (double v : r.outflow) assertEquals(12, v, 1e-9);
        for (double v : r.finalFlowAtNode) assertEquals(12, v, 1e-9);
        assertEquals(r.initialVolume[0], r.finalVolume[0], 1e-9 * r.finalVolume[0]);
        assertEquals(12 * 48 * 900.0, r.inflowVolume[0], 1e-6);
        assertEquals(r.inflowVolume[0], r.outflowVolume[0], 1e-6);
        assertTrue(r.dtn[0] > 0 && r.dx[0] > 0 && r.celerity[0] > 0);
    }

    @Test
    void floodBalancesItsVolumes() {
        Reach r = new Reach().with(x -> Arrays.fill(x.lateral, 0.0005)).run();
        assertTrue((r.err[0] & 7) < 4, r.msg.toString());
        double lateral = 0.0005 * 48 * 900 * r.length;
        double in = r.inflowVolume[0] + lateral;
        double out = r.outflowVolume[0] + r.finalVolume[0] - r.initialVolume[0];
        assertEquals(1.0, out / in, 0.01);
        double max = Arrays.stream(r.outflow).max().getAsDouble();
        assertTrue(max <= r.peak[0] * (1 + 1e-9) && r.peak[0] < 40 + 3 + 0.0005 * r.length);
        // The inflow peaks after 180 minutes; the reach delays it.
        assertTrue(r.timeToPeak[0] > 180 && r.timeToPeak[0] < 720, String.valueOf(r.timeToPeak[0]));
    }

    @Test
    void onlyTheFirstFourCharactersOfTheShapeCount() {
        record Case(String shape, String same) {}
        Case[] cases = {new Case("CIRCLE", "CIRC"), new Case("CI", "XXXX"), new Case("circ", "XXXX"),
            new Case("DEEPER", "DEEP")};
        for (Case c : cases) {
            Reach a = new Reach().with(x -> x.shape = c.shape).run();
            Reach b = new Reach().with(x -> x.shape = c.same).run();
            assertEquals(b.err[0], a.err[0], c.shape);
            assertArrayEquals(b.outflow, a.outflow, 0.0, c.shape);
            assertArrayEquals(b.scalars(), a.scalars(), 0.0, c.shape);
        }
    }

    @Test
    void channelLossesAreAcceptedAndNotApplied() {
        Reach plain = new Reach().run();
        RouteKinematicWave.jniSetKWaveChannelLoss(2, 0.75, 0.1);
        Reach lossy = new Reach().with(x -> x.channelLoss = new double[] {9, 8, 7, 6}).run();
        assertArrayEquals(new double[] {9, 8, 7, 6}, lossy.channelLoss, 0.0);
        assertEquals(plain.err[0], lossy.err[0]);
        assertArrayEquals(plain.outflow, lossy.outflow, 0.0);
        assertArrayEquals(plain.scalars(), lossy.scalars(), 0.0);
        // An empty loss array serves as well.
        Reach none = new Reach().with(x -> x.channelLoss = new double[0]).run();
        assertArrayEquals(plain.outflow, none.outflow, 0.0);
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        record Case(String name, Class<? extends Throwable> thrown, String names, Consumer<Reach> setup) {}
        Case[] cases = {
            new Case("null shape", NullPointerException.class, "jChannelShape", r -> r.shape = null),
            new Case("short final flows", IllegalArgumentException.class, "jFinalFlowAtNode",
                    r -> r.finalFlowAtNode = filled(2)),
            new Case("short lateral", IllegalArgumentException.class, "jLateralInflow",
                    r -> r.lateral = new double[48]),
            new Case("null losses", NullPointerException.class, "jChannelLoss", r -> r.channelLoss = null),
            new Case("empty peak", IllegalArgumentException.class, "jPeakOutflow", r -> r.peak = new double[0]),
            new Case("null message", NullPointerException.class, "jErrorMessage", r -> r.msg = null),
        };
        for (Case c : cases) {
            Reach r = new Reach().with(c.setup);
            Throwable t = assertThrows(c.thrown, r::run, c.name);
            assertTrue(t.getMessage().contains(c.names), t.getMessage());
            for (double v : r.outflow) assertEquals(UNSET, v, 0.0, c.name);
            assertEquals(-1, r.err[0], c.name);
            if (r.celerity.length == 1) assertEquals(UNSET, r.celerity[0], 0.0, c.name);
        }
    }
}
