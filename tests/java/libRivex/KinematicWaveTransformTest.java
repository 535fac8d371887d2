package libRivex;

import static libRivex.Codes.UNDEF;
import static libRivex.Codes.code;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.function.Consumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class KinematicWaveTransformTest {
    static final double UNSET = 4242.0;

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    /** One call of the transform bridge: a 10 km2 subbasin, 5-minute intervals over 12 hours. */
    static final class Subbasin {
        int interval = 5;
        double area = 10;
        int elements = 5;
        // Rows of the element table, element values in each: length, slope, n, area, increments,
        // bottom width, side slope, then the result rows.
        double[][] rows = new double[16][];
        String[] shapes = {"", "", "TRAP", "TRAP", "TRAP"};
        boolean muskCunge = false;
        double[] xsDistance = {0, 20, 40, 45, 55, 60, 80, 100};
        double[] xsElevation = {10, 8, 7, 4, 4, 7, 8, 10};
        double[] xsN = {0.08, 0.035, 0.08};
        double[] excess1 = new double[145], excess2 = new double[145], combined = filled(145);
        boolean routeUpstream = false;
        double upstreamArea = 0;
        double[] totalArea = filled(1);
        int[] nodes = {3, 3, 3, 4, 5};
        boolean useNodes = false;
        double[] initial = new double[25], finalFlow = filled(25);
        double[] upstream = new double[145], outflow = filled(145);
        double[] statistics = filled(4), volumes = filled(5);
        int[] err = {-1};
        StringBuffer msg = new StringBuffer();

        Subbasin() {
            double[][] columns = {
                {150, 0.02, 0.25, 60, 1, 0, 0},
                {120, 0.03, 0.30, 40, 1, 0, 0},
                {2000, 0.005, 0.04, 3, 1, 2, 1},
                {3000, 0.003, 0.035, 6, 1, 5, 1.5},
                {4000, 0.002, 0.035, 10, 1, 8, 2},
            };
            for (int p = 0; p < 16; p++) {
                rows[p] = new double[5];
                for (int k = 0; k < 5; k++) rows[p][k] = p < 7 ? columns[k][p] : UNSET;
            }
            for (int j = 0; j < excess1.length; j++) {
                double h = j * 5 / 60.0;
                excess1[j] = h > 1 && h <= 4 ? 2 + 1.5 * Math.sin((h - 1) * Math.PI / 3) : 0;
                excess2[j] = 0.8 * excess1[j];
            }
        }

        Subbasin with(Consumer<Subbasin> change) {
            change.accept(this);
            return this;
        }

        Subbasin run() {
            KinematicWaveTransform.jniKWaveRunoffTransform(interval, area, elements, rows, shapes, muskCunge,
                    xsDistance, xsElevation, xsN, excess1.length, excess1, excess2, combined, routeUpstream,
                    upstreamArea, totalArea, nodes, useNodes, initial, finalFlow, outflow.length, upstream, outflow,
                    statistics, volumes, err, msg);
            return this;
        }
    }

    static double[] filled(int n) {
        double[] a = new double[n];
        Arrays.fill(a, UNSET);
        return a;
    }

    @Test
    void stormThroughPlanesCollectorsAndMainChannel() {
        record Case(String name, Consumer<Subbasin> setup) {}
        Case[] cases = {
            new Case("kinematic wave", s -> {}),
            new Case("Muskingum-Cunge", s -> s.muskCunge = true),
            new Case("Muskingum-Cunge, eight-point main channel", s -> {
                s.muskCunge = true;
                s.shapes[4] = "8PNT";
            }),
            new Case("upstream inflow", s -> {
                s.routeUpstream = true;
                s.upstreamArea = 30;
                for (int i = 0; i < s.upstream.length; i++) s.upstream[i] = 2 + 20 * Math.exp(-Math.pow(i / 12.0 - 3, 2));
            }),
        };
        for (Case c : cases) {
            Subbasin s = new Subbasin().with(c.setup).run();
            assertTrue((s.err[0] & 7) < 4, c.name + ": " + s.msg);
            assertEquals(c.name.startsWith("upstream") ? 40 : 10, s.totalArea[0], 0.0, c.name);
            assertEquals(5.0, s.statistics[0], 0.0, c.name);
            double peak = Arrays.stream(s.outflow).max().getAsDouble();
            assertEquals(peak, s.statistics[1], 0.0, c.name);
            // Outflow + storage change = upstream + excess volume.
            double in = s.volumes[0] + s.volumes[1];
            assertEquals(1.0, (s.volumes[2] + s.volumes[3]) / in, 0.05, c.name);
            // The result rows came back into the caller's arrays; element 3's area stays 3 km2.
            for (int k = 0; k < 5; k++) assertTrue(s.rows[12][k] > 0 && s.rows[12][k] != UNSET, c.name + " " + k);
            assertEquals(3.0, s.rows[3][2], 0.0, c.name);
            for (int j = 1; j < s.excess1.length; j++)
                assertEquals(0.6 * s.excess1[j] + 0.4 * s.excess2[j], s.combined[j], 1e-12, c.name);
        }
    }

    @Test
    void codesAndMessages() {
        record Case(String name, Consumer<Subbasin> setup, int code, String message) {}
        Case[] cases = {
            new Case("interval", s -> s.interval = 0, code(34, 12, 4), "Time interval is zero or negative: 0"),
            new Case("elements", s -> s.elements = 2, code(34, 19, 4), "Number of elements is not 3, 4 or 5: 2"),
            new Case("collector length", s -> s.rows[0][3] = 0, code(34, 15, 4),
                    "Channel length is zero or negative: 0.0"),
            new Case("no excess", s -> {
                Arrays.fill(s.excess1, 0);
                Arrays.fill(s.excess2, 0);
            }, code(34, 1, 2), "No flow to route in main channel; outflow is zero."),
            new Case("shares", s -> s.rows[3][1] = 30, code(34, 23, 4),
                    "Share of subbasin is invalid for overland flow plane: 60. 30."),
            new Case("NaN start flow on plane 1", s -> s.initial[5] = Double.NaN, code(34, 20, 4),
                    "Initial flow at node is negative or not finite: NaN"),
            new Case("negative upstream inflow", s -> {
                s.routeUpstream = true;
                Arrays.fill(s.upstream, 5);
                s.upstream[9] = -0.5;
            }, code(34, 21, 4), "Upstream inflow is negative: -0.5"),
            new Case("grid too large", s -> s.rows[4][3] = 1e6, code(34, 22, 4), null),
        };
        for (Case c : cases) {
            Subbasin s = new Subbasin().with(c.setup);
            s.msg.append("before|");
            s.initial[4] = 0.5;  // main channel, node 1
            s.run();
            assertEquals(c.code, s.err[0], c.name);
            if (c.message != null) {
                assertEquals("before|" + c.message, s.msg.toString(), c.name);
            } else {
                assertTrue(s.msg.toString().startsWith("before|Kinematic-wave grid is too large: 1000001 nodes by "),
                        s.msg.toString());
            }
            if ((c.code & 7) == 4) {
                assertEquals(s.elements == 5 ? 0.5 : UNDEF, s.outflow[0], 0.0, c.name);
                for (int i = 1; i < s.outflow.length; i++) assertEquals(UNDEF, s.outflow[i], 0.0, c.name);
                assertArrayEquals(filled(5), s.volumes, 0.0, c.name);
                assertArrayEquals(filled(4), s.statistics, 0.0, c.name);
            } else {
                for (double v : s.outflow) assertEquals(0.0, v, 0.0, c.name);
                for (double v : s.finalFlow) assertTrue(v == 0.0 || v == UNSET, c.name);
                assertArrayEquals(new double[] {5, 0, 0, 0}, s.statistics, 0.0, c.name);
            }
        }
    }

    @Test
    void shapeStringsCountByTheirFirstFourBytes() {
        record Case(String shape, String same) {}
        Case[] cases = {new Case("CIRCULAR", "CIRC"), new Case("CI", "XXXX"), new Case("DEEPEST", "DEEP")};
        for (Case c : cases) {
            Consumer<Subbasin> section = s -> {
                s.rows[5][4] = 3;  // diameter, or bottom width
                s.rows[6][4] = 0;  // vertical sides
            };
            Subbasin a = new Subbasin().with(section).with(s -> s.shapes[4] = c.shape).run();
            Subbasin b = new Subbasin().with(section).with(s -> s.shapes[4] = c.same).run();
            assertEquals(b.err[0], a.err[0], c.shape);
            assertArrayEquals(b.outflow, a.outflow, 0.0, c.shape);
            assertArrayEquals(b.rows[9], a.rows[9], 0.0, c.shape);
        }
    }

    @Test
    void undefinedUpstreamInflowEndsTheDefinedOutflow() {
        Subbasin s = new Subbasin().with(x -> {
            x.routeUpstream = true;
            x.upstreamArea = 30;
            Arrays.fill(x.upstream, 5);
            x.upstream[60] = -3.4028234663852886E38;
        }).run();
        assertTrue((s.err[0] & 7) < 4, s.msg.toString());
        for (int i = 0; i < s.outflow.length; i++) {
            if (i < 60) {
                assertTrue(s.outflow[i] >= 0 && s.outflow[i] < 1e6, String.valueOf(i));
            } else {
                assertEquals(UNDEF, s.outflow[i], 0.0, String.valueOf(i));
            }
        }
        assertEquals(UNDEF, s.volumes[0], 0.0);
        assertEquals(UNDEF, s.statistics[1], 0.0);
    }

    @Test
    void repeatedCallsGiveTheSameResult() {
        // Nothing is carried from one call to the next.
        Subbasin first = new Subbasin().run();
        for (int i = 0; i < 200; i++) {
            Subbasin again = new Subbasin().run();
            assertArrayEquals(first.outflow, again.outflow, 0.0);
        }
    }

    @Test
    void badArgumentsThrowAndChangeNothing() {
        record Case(String name, Class<? extends Throwable> thrown, String names, Consumer<Subbasin> setup) {}
        Case[] cases = {
            new Case("null table", NullPointerException.class, "jElementArrays", s -> s.rows = null),
            new Case("null row", NullPointerException.class, "jElementArrays[11]", s -> s.rows[11] = null),
            new Case("short row", IllegalArgumentException.class, "jElementArrays[3]", s -> s.rows[3] = new double[4]),
            new Case("fifteen rows", IllegalArgumentException.class, "jElementArrays",
                    s -> s.rows = Arrays.copyOf(s.rows, 15)),
            new Case("null shape", NullPointerException.class, "jElementShape[2]", s -> s.shapes[2] = null),
            new Case("four shapes", IllegalArgumentException.class, "jElementShape",
                    s -> s.shapes = Arrays.copyOf(s.shapes, 4)),
            new Case("short node flows", IllegalArgumentException.class, "jFinalFlowAtNode",
                    s -> s.finalFlow = filled(24)),
            new Case("short upstream", IllegalArgumentException.class, "jUpstreamInflow", s -> {
                s.routeUpstream = true;
                s.upstream = new double[10];
            }),
            new Case("short excess", IllegalArgumentException.class, "jExcess2", s -> s.excess2 = new double[3]),
            new Case("short section", IllegalArgumentException.class, "jxsManningsN", s -> s.xsN = new double[2]),
            new Case("null message", NullPointerException.class, "jErrorMessage", s -> s.msg = null),
        };
        for (Case c : cases) {
            Subbasin s = new Subbasin().with(c.setup);
            Throwable t = assertThrows(c.thrown, s::run, c.name);
            assertTrue(t.getMessage().contains(c.names), c.name + ": " + t.getMessage());
            for (double v : s.outflow) assertEquals(UNSET, v, 0.0, c.name);
            assertEquals(-1, s.err[0], c.name);
            if (s.rows != null && s.rows.length > 8 && s.rows[8] != null) assertEquals(UNSET, s.rows[8][0], 0.0, c.name);
        }
        // Without upstream routing, the upstream array is not read.
        Subbasin s = new Subbasin().with(x -> x.upstream = new double[0]).run();
        assertTrue((s.err[0] & 7) < 4, s.msg.toString());
    }
}
