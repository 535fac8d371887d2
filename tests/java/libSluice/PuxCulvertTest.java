package libSluice;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import hydtest.LocaleProbe;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class PuxCulvertTest {
    static final double G = 32.2;
    static final double UNTOUCHED = 42.0;

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibSluice");
    }

    static Culvert culvert(int type, int chart, int scale, double rise, double span) {
        Culvert c = new Culvert();
        c.typeNumber = type;
        c.chartNumber = chart;
        c.scaleNumber = scale;
        c.rise = rise;
        c.span = span;
        return c;
    }

    static Culvert with(Culvert c, Consumer<Culvert> change) {
        Culvert d = c.copy();
        change.accept(d);
        return d;
    }

    /** Discharge for upstream energy us and downstream energy and water surface ds. */
    static double q(Object c, Object table, double us, double ds) {
        double[] out = {UNTOUCHED};
        PuxCulvert.jniPuxCulvert(c, table, us, us, ds, ds, out);
        return out[0];
    }

    static void assertRel(double expect, double actual, double rel, String what) {
        assertEquals(expect, actual, rel * Math.abs(expect), what);
    }

    static boolean isFloat(double v) {
        return (double) (float) v == v;
    }

    // --- every shape under every control code ------------------------------------------------

    static Culvert shape(int type) {
        switch (type) {
            case 1: return culvert(1, 1, 1, 4, 4);
            case 2: return culvert(2, 8, 1, 4, 5);
            case 3: return culvert(3, 34, 1, 4.083, 6);
            case 4: return culvert(4, 29, 1, 3.5, 5.5);
            case 5: return culvert(5, 30, 1, 3, 6);
            case 6: return culvert(6, 3, 1, 3, 6);
            case 7: return culvert(7, 1, 1, 9, 24.5);
            case 8: return culvert(8, 1, 2, 9, 24.333);
            default: return culvert(9, 8, 1, 4, 5);
        }
    }

    static PropertyTable tableFor(Culvert c) {
        return c.typeNumber == 9 ? PropertyTable.rectangle(5, 4, 21) : null;
    }

    static List<Arguments> shapesAndControls() {
        List<Arguments> cases = new ArrayList<>();
        for (int type = 1; type <= 9; type++)
            for (int code = 0; code <= 2; code++) cases.add(Arguments.of(type, code));
        return cases;
    }

    /**
     * Discharges of the C++ solver for the culverts of shape(type), headwater 1.2 rises over the
     * inlet invert and tailwater half way up the outlet, by control code 0, 1, 2 (the C++ suite
     * checks the solver against the energy and chart equations and the rating property). The
     * bridge must hand over every field as it is and return the float widened exactly.
     */
    static final double[][] KNOWN = {
        {87.4714432, 92.2703934, 87.4679489},      // shape 1
        {128.895538, 142.418625, 128.895538},      // shape 2
        {154.566559, 162.619034, 154.529938},      // shape 3
        {98.4831924, 103.65683, 98.455246},        // shape 4
        {90.2980652, 92.3101959, 90.3213577},      // shape 5
        {90.3213806, 97.0587921, 90.3213806},      // shape 6
        {1630.1001, 1630.1001, 1814.4137},         // shape 7
        {3109.01685, 3109.01685, 3369.2251},       // shape 8
        {128.895554, 142.418625, 128.895554},      // shape 9
    };

    @ParameterizedTest(name = "shape {0}, control {1}")
    @MethodSource("shapesAndControls")
    void everyShapeAndControlGivesItsKnownDischarge(int type, int code) {
        Culvert c = with(shape(type), x -> x.controlCode = code);
        double d = c.rise;
        // Headwater above the crown, tailwater half way up the outlet.
        double flow = q(c, tableFor(c), 100 + 1.2 * d, 99 + 0.5 * d);
        assertRel(KNOWN[type - 1][code], flow, 1e-7, "shape " + type + ", control " + code);
        assertTrue(isFloat(flow), "not a widened float: " + flow);
    }

    @ParameterizedTest(name = "shape {0}")
    @MethodSource("shapes")
    void governingControlPassesTheSmallerOfTheTwoControlledFlows(int type) {
        // A higher energy per unit flow governs, so for one headwater the governing answer is
        // the smaller of the inlet-only and outlet-only answers (free of tailwater here).
        Culvert c = shape(type);
        double d = c.rise;
        double[] byCode = new double[3];
        for (int code = 0; code <= 2; code++) {
            int k = code;
            byCode[code] = q(with(c, x -> x.controlCode = k), tableFor(c), 100 + 1.2 * d, 99 + 0.5 * d);
        }
        assertRel(Math.min(byCode[1], byCode[2]), byCode[0], 2e-3, Arrays.toString(byCode));
    }

    static int[] shapes() {
        return new int[] {1, 2, 3, 4, 5, 6, 7, 8, 9};
    }

    @Test
    void semiEllipseOfEqualHalfAxesIsTheSemicircle() {
        // Rise 3 over a bottom 6 wide: both shapes describe the same barrel, computed by the
        // ellipse quadratures on one side and the circle formulas on the other. With critical
        // depth at the inlet the flow goes with the energy head to the power 1.5: the default
        // tolerance of a thousandth of a foot leaves 0.04 % of the flow open, so the energy is
        // met to a hundred-thousandth of a foot, and the flows differ by what the sections do.
        Culvert semiEllipse = with(shape(5), x -> {
            x.controlCode = 2;
            x.tolerance = 1e-5;
        });
        Culvert semicircle = with(shape(6), x -> {
            x.controlCode = 2;
            x.tolerance = 1e-5;
        });
        for (double tw : new double[] {99.5, 101.5, 103.5}) {
            assertRel(q(semicircle, null, 104.6, tw), q(semiEllipse, null, 104.6, tw), 2e-4, "tailwater " + tw);
        }
    }

    // --- outlet control of a full barrel against the energy equation -------------------------

    /**
     * Flow of a barrel flowing full: EGus - EGds = (ke + kx + 2g n^2 L / (1.486^2 R^(4/3))) V^2/2g.
     */
    static double fullFlow(double area, double perimeter, double n, double length, double ke, double kx, double head) {
        double r = area / perimeter;
        double friction = 2 * G * n * n * length / (1.486 * 1.486 * Math.pow(r, 4.0 / 3.0));
        return area * Math.sqrt(2 * G * head / (ke + kx + friction));
    }

    /** Perimeter of an ellipse of half-axes a and b (Ramanujan). */
    static double ellipsePerimeter(double a, double b) {
        return Math.PI * (3 * (a + b) - Math.sqrt((3 * a + b) * (a + 3 * b)));
    }

    static List<Arguments> fullBarrels() {
        Culvert box = culvert(2, 8, 1, 4, 5);
        Culvert pipe = culvert(1, 1, 1, 4, 4);
        Culvert ellipse = culvert(4, 29, 1, 3.5, 5.5);
        double pipeArea = Math.PI * 4;
        double ellArea = Math.PI * 1.75 * 2.75;
        double ellPerim = ellipsePerimeter(1.75, 2.75);
        // The arches' full area and hydraulic radius from their size tables: span 24.5 ft of
        // shape 7 (161 ft^2, 2.82 ft), span 24.333 ft of shape 8 (309 ft^2, 4.6 ft).
        Culvert arch7 = culvert(7, 1, 1, 9, 24.5);
        Culvert arch8 = culvert(8, 1, 2, 9, 24.333);
        return List.of(
                Arguments.of("flat box", with(box, c -> c.outletInvertElev = 100), 20.0, 18.0, 1.0),
                Arguments.of("adverse pipe", with(pipe, c -> c.outletInvertElev = 100.5), pipeArea, pipeArea, 1.0),
                Arguments.of("arch of shape 7", arch7, 161.0, 161.0 / 2.82, 1.0),
                Arguments.of("arch of shape 8, adverse", with(arch8, c -> c.outletInvertElev = 100.3), 309.0,
                        309.0 / 4.6, 0.5),
                Arguments.of("box", box, 20.0, 18.0, 1.0),
                Arguments.of("box, rough and long", with(box, c -> {
                    c.manningsN = 0.024;
                    c.length = 300;
                    c.outletInvertElev = 97;
                }), 20.0, 18.0, 2.0),
                Arguments.of("box, square-edged entrance", with(box, c -> c.entranceLossCoefficient = 0.9), 20.0, 18.0, 0.5),
                Arguments.of("pipe", pipe, pipeArea, pipeArea, 1.0),
                Arguments.of("pipe, exit loss 0.5", with(pipe, c -> c.exitLossCoefficient = 0.5), pipeArea, pipeArea, 1.0),
                Arguments.of("pipe, 3 ft", with(pipe, c -> c.rise = 3), Math.PI * 2.25, Math.PI * 3, 1.5),
                Arguments.of("ellipse", ellipse, ellArea, ellPerim, 1.0));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("fullBarrels")
    void fullBarrelUnderOutletControlFollowsTheEnergyEquation(String name, Culvert c, double area, double perimeter,
            double head) {
        // Tailwater 2 ft above the inlet crown keeps the barrel full from end to end.
        double ds = c.inletInvertElev + c.rise + 2;
        double expect = fullFlow(area, perimeter, c.manningsN, c.length, c.entranceLossCoefficient,
                c.exitLossCoefficient, head);
        // The energy is met within the tolerance; Q ~ sqrt(head) turns that into tol / (2 head).
        double rel = c.tolerance / head;
        assertRel(expect, q(with(c, x -> x.controlCode = 2), null, ds + head, ds), rel, name);
        // Deeply submerged, outlet control governs of itself.
        assertRel(expect, q(c, null, ds + head, ds), rel, name + ", governing control");
    }

    // --- inlet control against the chart equations ----------------------------------------------

    /** Headwater of the Form 2 chart equations with the transition between 3.5 and 4.0. */
    static double chartHeadwater(double x, double[] k, double d) {
        double unsub = k[0] * Math.pow(x, k[1]) * d;
        double sub = d * (k[2] * x * x + k[3]);
        if (x <= 3.5) return unsub;
        if (x >= 4.0) return sub;
        return unsub + (x - 3.5) / 0.5 * (sub - unsub);
    }

    /** The x = Q/(A sqrt(D)) whose headwater is hw, by bisection. */
    static double chartX(double hw, double[] k, double d) {
        double lo = 0;
        double hi = 50;
        for (int i = 0; i < 200; i++) {
            double mid = 0.5 * (lo + hi);
            if (chartHeadwater(mid, k, d) < hw) lo = mid;
            else hi = mid;
        }
        return lo;
    }

    // Published Form 2 coefficients K, M, c, Y (slope correction 0) of the chart entries used.
    static final double[] SQUARE_EDGE_BOX = {0.51, 0.667, 0.0309, 0.8};
    static final double[] PIPE_ENTRY = {0.515, 0.667, 0.0375, 0.79};

    static List<Arguments> inletControlled() {
        List<Arguments> cases = new ArrayList<>();
        Object[][] barrels = {
            // culvert, full area (closed form or published size table), coefficients
            {culvert(1, 6, 1, 4, 4), Math.PI * 4, PIPE_ENTRY},
            {culvert(2, 5, 1, 4, 5), 20.0, SQUARE_EDGE_BOX},
            {culvert(3, 5, 1, 4.083, 6), 21.3, SQUARE_EDGE_BOX},
            {culvert(4, 9, 1, 3.5, 5.5), Math.PI * 1.75 * 2.75, SQUARE_EDGE_BOX},
            {culvert(5, 9, 1, 3, 5), Math.PI * 3 * 2.5 / 2, SQUARE_EDGE_BOX},
            {culvert(6, 10, 1, 3, 6), Math.PI * 9 / 2, PIPE_ENTRY},
            {culvert(9, 5, 1, 4, 5), 20.0, SQUARE_EDGE_BOX},
        };
        for (Object[] b : barrels)
            for (double hwOverD : new double[] {0.6, 1.2, 1.35, 2.5})
                cases.add(Arguments.of("shape " + ((Culvert) b[0]).typeNumber, b[0], b[1], b[2], hwOverD));
        return cases;
    }

    @ParameterizedTest(name = "{0}, HW/D {4}")
    @MethodSource("inletControlled")
    void inletControlFollowsTheChartEquations(String name, Culvert c, double area, double[] k, double hwOverD) {
        Culvert ic = with(c, x -> x.controlCode = 1);
        double d = c.rise;
        double expect = chartX(hwOverD * d, k, d) * area * Math.sqrt(d);
        assertRel(expect, q(ic, tableFor(c), c.inletInvertElev + hwOverD * d, 95), 1e-3, name + ", HW/D " + hwOverD);
    }

    @Test
    void archInletControlFollowsItsCurves() {
        // At a point of the HW/D curve, Q = x A sqrt(D) with A of the published size table.
        Culvert arch8 = culvert(8, 1, 1, 9, 24.333);
        arch8.controlCode = 1;
        assertRel(2.0 * 309 * 3, q(arch8, null, 100 + 0.77 * 9, 95), 1e-4, "shape 8, curve 1 at x = 2");
        Culvert arch7 = culvert(7, 1, 3, 9, 24.5);
        arch7.controlCode = 1;
        assertRel(4.0 * 161 * 3, q(arch7, null, 100 + 1.24 * 9, 95), 1e-4, "shape 7, curve 3 at x = 4");
    }

    @Test
    void noHeadGivesNoDischarge() {
        Culvert c = shape(1);
        assertEquals(0.0, q(c, null, 101, 101));
        assertEquals(0.0, q(c, null, 101, 102));
        assertEquals(0.0, q(c, null, 99.5, 95));  // upstream energy below the inlet invert
        assertEquals(0.0, q(c, null, 100, 95));
    }

    // --- reading the fields -----------------------------------------------------------------

    @Test
    void elevationsAreReadRelativeToTheInverts() {
        Culvert c = shape(2);
        Culvert raised = with(c, x -> {
            x.inletInvertElev += 50;
            x.outletInvertElev += 50;
        });
        for (double[] e : new double[][] {{104.8, 99.5}, {106, 105}, {103, 101.5}})
            assertRel(q(c, null, e[0], e[1]), q(raised, null, e[0] + 50, e[1] + 50), 1e-3, Arrays.toString(e));
    }

    @Test
    void upstreamWaterSurfaceIsNotUsed() {
        Culvert c = shape(1);
        double[] a = {0};
        double[] b = {0};
        PuxCulvert.jniPuxCulvert(c, null, 104.8, 104.0, 101, 101, a);
        PuxCulvert.jniPuxCulvert(c, null, 104.8, 90.0, 101, 101, b);
        assertEquals(a[0], b[0]);
    }

    @Test
    void downstreamWaterSurfaceAndEnergyAreReadSeparately() {
        // With an exit loss of a full velocity head, the outlet takes the tailwater depth when
        // its energy reaches the tailwater energy: the same energy with a lower surface leaves
        // a shallower outlet and passes more flow.
        // A mild barrel, so the outlet depth carries up to the inlet.
        Culvert c = with(shape(1), x -> {
            x.controlCode = 2;
            x.outletInvertElev = 99.95;
            x.length = 200;
        });
        double[] high = {0};
        double[] low = {0};
        PuxCulvert.jniPuxCulvert(c, null, 104.0, 104.0, 102.6, 102.6, high);
        PuxCulvert.jniPuxCulvert(c, null, 104.0, 104.0, 102.6, 102.2, low);
        assertTrue(low[0] > high[0], low[0] + " vs " + high[0]);
    }

    @Test
    void doublesAreRoundedToFloatOnReading() {
        // Values that round to the same floats give the same discharge, bit for bit.
        Culvert c = shape(2);
        Culvert nudged = with(c, x -> {
            x.rise = 4.0 + 1e-9;
            x.manningsN = 0.013 * (1 + 1e-10);
            x.length = 100.0 - 1e-9;
        });
        assertEquals(q(c, null, 104.8, 99.5), q(nudged, null, 104.8 + 1e-12, 99.5 - 1e-12));
    }

    @Test
    void toleranceAndTrialLimitAreRead() {
        Culvert box = with(shape(2), x -> x.controlCode = 2);
        double expect = fullFlow(20, 18, 0.013, 100, 0.5, 1.0, 1.0);
        double tight = q(box, null, 107, 106);
        // A loose energy tolerance stops early, still within what it allows (Q ~ sqrt(head)).
        double loose = q(with(box, x -> x.tolerance = 0.1), null, 107, 106);
        assertNotEquals(tight, loose);
        assertRel(expect, loose, 0.1 / 2 / 1.0 * 1.1, "tolerance 0.1");
        // One refinement trial ends on its own flow, not the converged one.
        assertNotEquals(tight, q(with(box, x -> x.numberTrials = 1), null, 107, 106));
    }

    @Test
    void fillRaisesTheInvertsAndLowersTheRise() {
        // A 5 ft box with 1 ft of fill carries what a 4 ft box on inverts 1 ft higher carries.
        Culvert filled = culvert(2, 8, 1, 5, 5);
        filled.fillDepth = 1;
        Culvert smaller = culvert(2, 8, 1, 4, 5);
        smaller.inletInvertElev = 101;
        smaller.outletInvertElev = 100;
        for (int code = 0; code <= 2; code++) {
            int k = code;
            for (double[] e : new double[][] {{106, 105.5}, {105, 100.5}}) {
                assertRel(q(with(smaller, x -> x.controlCode = k), null, e[0], e[1]),
                        q(with(filled, x -> x.controlCode = k), null, e[0], e[1]), 1e-5,
                        "control " + code + " " + Arrays.toString(e));
            }
        }
        Culvert plain = culvert(2, 8, 1, 5, 5);
        assertTrue(q(plain, null, 106, 105.5) > q(filled, null, 106, 105.5));
    }

    @Test
    void bottomRoughnessWeightsTheWettedPerimeter() {
        // Full 4 x 5 box with a 1 ft bottom zone: bottom 5 ft plus 1 ft of each wall carry the
        // bottom n, the other 11 ft of the 18 ft perimeter the barrel n (Horton's composite n).
        Culvert c = with(shape(2), x -> {
            x.controlCode = 2;
            x.bottomDepth = 1;
            x.bottomManningsN = 0.03;
        });
        double n = Math.pow((11 * Math.pow(0.013, 1.5) + 7 * Math.pow(0.03, 1.5)) / 18, 2.0 / 3.0);
        assertRel(fullFlow(20, 18, n, 100, 0.5, 1.0, 1.0), q(c, null, 107, 106), 1e-3, "composite n " + n);

        double plain = q(shape(2), null, 107, 106);
        // Either switch off: the plain barrel.
        assertEquals(plain, q(with(c, x -> x.bottomDepth = 0), null, 107, 106));
        assertEquals(plain, q(with(c, x -> x.bottomManningsN = 0), null, 107, 106));
        assertRel(plain, q(with(c, x -> x.bottomManningsN = 0.013), null, 107, 106), 1e-5, "same n");
    }

    @Test
    void threeBarrelsCarryThreeTimesOne() {
        Culvert one = shape(1);
        Culvert three = with(one, x -> x.numberBarrels = 3);
        for (double[] e : new double[][] {{104.8, 101}, {107, 106}, {103, 95}})
            assertRel(3 * q(one, null, e[0], e[1]), q(three, null, e[0], e[1]), 1e-5, Arrays.toString(e));
    }

    // --- the property table -------------------------------------------------------------------

    static PropertyTable sized(PropertyTable rows, int length, int arraySize, double tail) {
        PropertyTable t = new PropertyTable(length);
        t.arraySize = arraySize;
        double[][] from = {rows.depth, rows.area, rows.wetPerimeter, rows.topWidth, rows.centroid};
        double[][] to = {t.depth, t.area, t.wetPerimeter, t.topWidth, t.centroid};
        for (int k = 0; k < 5; k++) {
            Arrays.fill(to[k], tail);
            System.arraycopy(from[k], 0, to[k], 0, Math.min(length, from[k].length));
        }
        return t;
    }

    @Test
    void tableOfMoreThanAHundredRowsUsesTheFirstHundred() {
        Culvert c = shape(9);
        PropertyTable hundred = PropertyTable.rectangle(5, 4, 100);
        double expect = q(c, hundred, 104.8, 99.5);
        // Rows past the hundredth hold NaN: reading any of them would reject the culvert.
        assertEquals(expect, q(c, sized(hundred, 150, 150, Double.NaN), 104.8, 99.5));
        // 150 rows declared, 100 present: 100 is all that is needed.
        assertEquals(expect, q(c, sized(hundred, 100, 150, 0), 104.8, 99.5));
        // The tabulated rectangle is the box.
        assertRel(q(shape(2), null, 104.8, 99.5), expect, 1e-3, "table against box");
    }

    @Test
    void tableIsIgnoredByShapesWithGeometry() {
        // Shapes 1 to 8 never read the table: whatever is passed there, even a table that
        // could not be read, changes nothing.
        PropertyTable nullColumn = PropertyTable.rectangle(5, 4, 21);
        nullColumn.topWidth = null;
        PropertyTable shortColumns = sized(PropertyTable.rectangle(5, 4, 21), 3, 21, 0);
        PropertyTable notANumber = sized(PropertyTable.rectangle(5, 4, 21), 21, 21, 0);
        notANumber.area[4] = Double.NaN;
        for (int type = 1; type <= 8; type++) {
            Culvert c = shape(type);
            double plain = q(c, null, 100 + 1.2 * c.rise, 99.5);
            Object[] tables = {PropertyTable.rectangle(5, 4, 21), new PropertyTable(0), nullColumn, shortColumns,
                notANumber, new TableWithoutSize(), new Object()};
            for (Object t : tables)
                assertEquals(plain, q(c, t, 100 + 1.2 * c.rise, 99.5), "shape " + type + ", " + t.getClass().getSimpleName());
        }
    }

    @Test
    void tableWithoutWidthAtTheInvertOrTheCrownIsComputed() {
        // A surface that closes to nothing at the invert (a pointed bottom) or at the crown (a
        // closed barrel) is a section; the widths between them carry the flow.
        Culvert c = shape(9);
        double open = q(c, PropertyTable.rectangle(5, 4, 21), 104.8, 99.5);
        PropertyTable closed = rectangleWith(x -> {
            x.topWidth[0] = 0;
            x.topWidth[20] = 0;
        });
        assertRel(open, q(c, closed, 104.8, 99.5), 0.05, "closed at invert and crown");
    }

    // --- culverts that cannot be computed -------------------------------------------------------

    static List<Arguments> rejected() {
        Culvert pipe = shape(1);
        Culvert table = shape(9);
        PropertyTable good = PropertyTable.rectangle(5, 4, 21);
        PropertyTable nullColumn = PropertyTable.rectangle(5, 4, 21);
        nullColumn.topWidth = null;
        PropertyTable empty = PropertyTable.rectangle(5, 4, 21);
        empty.arraySize = 0;
        PropertyTable negative = PropertyTable.rectangle(5, 4, 21);
        negative.arraySize = -3;
        PropertyTable notRising = PropertyTable.rectangle(5, 4, 21);
        notRising.depth[7] = notRising.depth[6];
        PropertyTable hugeArea = PropertyTable.rectangle(5, 4, 21);
        hugeArea.area[2] = 1e300;
        return List.of(
                Arguments.of("chart 0", with(pipe, c -> c.chartNumber = 0), null, "chartNumber"),
                Arguments.of("chart 62", with(pipe, c -> c.chartNumber = 62), null, "chartNumber"),
                Arguments.of("chart 69", with(pipe, c -> c.chartNumber = 69), null, "chartNumber"),
                Arguments.of("chart 72", with(pipe, c -> c.chartNumber = 72), null, "chartNumber"),
                Arguments.of("scale 0", with(pipe, c -> c.scaleNumber = 0), null, "scaleNumber"),
                Arguments.of("scale 5", with(pipe, c -> c.scaleNumber = 5), null, "scaleNumber"),
                Arguments.of("arch scale 5", with(shape(8), c -> c.scaleNumber = 5), null, "scaleNumber"),
                Arguments.of("shape 0", with(pipe, c -> c.typeNumber = 0), null, "typeNumber"),
                Arguments.of("shape 10", with(pipe, c -> c.typeNumber = 10), null, "typeNumber"),
                Arguments.of("shape 9 without table", table, null, "table"),
                Arguments.of("shape 9, arraySize 0", table, empty, "arraySize"),
                Arguments.of("shape 9, arraySize -3", table, negative, "arraySize"),
                Arguments.of("no barrels", with(pipe, c -> c.numberBarrels = 0), null, "numberBarrels"),
                Arguments.of("negative barrels", with(pipe, c -> c.numberBarrels = -2), null, "numberBarrels"),
                Arguments.of("null column", table, nullColumn, "\"topWidth\" is null"),
                Arguments.of("depths that do not rise", table, notRising, "does not rise"),
                Arguments.of("table value beyond float", table, hugeArea,
                        "section-property table \"area\" row 3 value 1e+300 is beyond the single-precision range"),
                Arguments.of("short column", table, sized(good, 20, 21, 0), "\"depth\" has length 20"),
                Arguments.of("pipe arch above its table", with(shape(3), c -> c.rise = 10.1), null, "Rise of"),
                Arguments.of("pipe arch 36 above its table", with(shape(3), c -> {
                    c.rise = 13.2;
                    c.chartNumber = 36;
                }), null, "Rise of"),
                Arguments.of("arch below its table", with(shape(8), c -> c.span = 20.0), null,
                        " is less than minimum span of"),
                Arguments.of("arch above its table", with(shape(7), c -> c.span = 40.0), null,
                        "Span of     40.00is greater than maximum span of     38.67\nC_ARCL_F"),
                Arguments.of("rise beyond float", with(pipe, c -> c.rise = 1e300), null,
                        "rise 1e+300 is beyond the single-precision range"),
                Arguments.of("span beyond float", with(pipe, c -> c.span = -3.5e38), null,
                        "span -3.5e+38 is beyond the single-precision range"),
                Arguments.of("NaN manningsN", with(pipe, c -> c.manningsN = Double.NaN), null, "manningsN NaN"),
                Arguments.of("infinite length", with(pipe, c -> c.length = Double.POSITIVE_INFINITY), null,
                        "length Infinity is not a finite number"),
                Arguments.of("negative entrance loss", with(pipe, c -> c.entranceLossCoefficient = -0.1), null,
                        "entranceLossCoefficient -0.1 must not be negative"),
                Arguments.of("negative exit loss", with(pipe, c -> c.exitLossCoefficient = -1), null,
                        "exitLossCoefficient -1 must not be negative"),
                Arguments.of("no roughness", with(pipe, c -> c.manningsN = 0), null, "manningsN"),
                Arguments.of("no tolerance", with(pipe, c -> c.tolerance = 0), null, "tolerance"),
                Arguments.of("barrel shorter than its drop", with(pipe, c -> c.length = 0.5), null, "length"),
                Arguments.of("fill above the crown", with(pipe, c -> c.fillDepth = 4.5), null, "fillDepth"));
    }

    /** The rectangle 5 ft wide in 21 rows up to 4 ft (row k at depth 0.2 (k - 1)), changed. */
    static PropertyTable rectangleWith(Consumer<PropertyTable> change) {
        PropertyTable t = PropertyTable.rectangle(5, 4, 21);
        change.accept(t);
        return t;
    }

    /** Tables that describe no section: each refused naming its column and row. */
    static List<Arguments> impossibleTables() {
        Culvert table = shape(9);
        PropertyTable twoRows = PropertyTable.rectangle(5, 4, 2);
        twoRows.topWidth = new double[] {0, 0};
        String t = "Invalid culvert: section-property table ";
        String noWidth = " must be positive: only the invert and the crown have no width";
        String wet = " must be positive above the invert";
        return List.of(
                Arguments.of("no top widths", table, rectangleWith(x -> Arrays.fill(x.topWidth, 0)),
                        t + "topWidth 0 of row 2" + noWidth),
                Arguments.of("no top width half way up", table, rectangleWith(x -> x.topWidth[10] = 0),
                        t + "topWidth 0 of row 11" + noWidth),
                Arguments.of("two rows without width", table, twoRows, t + "topWidth 0 of row 2" + noWidth),
                Arguments.of("negative top width", table, rectangleWith(x -> x.topWidth[0] = -1),
                        t + "topWidth -1 of row 1 must not be negative"),
                Arguments.of("area falling", table, rectangleWith(x -> x.area[7] = 5.5),
                        t + "area 5.5 of row 8 falls below 6 of row 7"),
                Arguments.of("no area above the invert", table, rectangleWith(x -> x.area[3] = 0),
                        t + "area 0 of row 4" + wet),
                Arguments.of("first row above the invert without area", table,
                        rectangleWith(x -> x.depth[0] = 0.1), t + "area 0 of row 1" + wet),
                Arguments.of("no wetted perimeter", table, rectangleWith(x -> x.wetPerimeter[5] = 0),
                        t + "wetPerimeter 0 of row 6" + wet),
                Arguments.of("negative wetted perimeter", table, rectangleWith(x -> x.wetPerimeter[5] = -2),
                        t + "wetPerimeter -2 of row 6" + wet),
                Arguments.of("negative wetted perimeter at the invert", table,
                        rectangleWith(x -> x.wetPerimeter[0] = -5),
                        t + "wetPerimeter -5 of row 1 must not be negative"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource({"rejected", "impossibleTables"})
    void uncomputableCulvertThrowsAndLeavesTheOutputAlone(String name, Culvert c, PropertyTable t, String says) {
        double[] out = {UNTOUCHED, UNTOUCHED};
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> PuxCulvert.jniPuxCulvert(c, t, 104.8, 104.8, 99.5, 99.5, out));
        assertTrue(e.getMessage() != null && e.getMessage().contains(says), name + ": " + e.getMessage());
        assertEquals(UNTOUCHED, out[0]);
        assertEquals(UNTOUCHED, out[1]);
    }

    @Test
    void nonFiniteElevationsAreRejected() {
        double[] out = {UNTOUCHED};
        Culvert c = shape(1);
        double[][] bad = {{Double.NaN, 100, 99}, {105, Double.NaN, 99}, {105, 100, Double.POSITIVE_INFINITY},
            {105, 100, 1e39}};
        for (double[] e : bad) {
            assertThrows(IllegalArgumentException.class,
                    () -> PuxCulvert.jniPuxCulvert(c, null, e[0], e[1], e[2], e[2], out), Arrays.toString(e));
            assertThrows(IllegalArgumentException.class,
                    () -> PuxCulvert.jniPuxCulvert(c, null, e[0], e[1], 99, e[2], out), Arrays.toString(e));
        }
        assertEquals(UNTOUCHED, out[0]);
        // The messages give the values as they came, whatever the user's locale: the suite runs
        // a second time under a comma-decimal locale, which the probe shows has reached the C
        // library (Java's own default locale never reaches native formatting).
        LocaleProbe.assertCommaDecimalOnLocaleRun();
        String[][] said = {
            {"NaN", "upstream energy NaN is not a finite number"},
            {"-Infinity", "downstream water surface -Infinity is not a finite number"},
            {"1.5e39", "downstream water surface 1.5e+39 is beyond the single-precision range"},
        };
        for (String[] w : said) {
            double v = Double.parseDouble(w[0]);
            double us = w[0].equals("NaN") ? v : 105;
            double ws = w[0].equals("NaN") ? 99 : v;
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> PuxCulvert.jniPuxCulvert(c, null, us, 105, 99, ws, out));
            assertTrue(e.getMessage().contains(w[1]), e.getMessage());
        }
    }

    @Test
    void energyThatNoFlowUpToTheTrialLimitBalancesIsRefused() {
        // Trials stop at 500 times the full area (4 ft box: 8000 cfs); an energy beyond what
        // that flow needs has no discharge, and the limit is not handed back as one.
        Culvert box = culvert(2, 8, 1, 4, 4);
        for (double us : new double[] {1e5, 1e38}) {
            double[] out = {UNTOUCHED};
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> PuxCulvert.jniPuxCulvert(box, null, us, us, 99.5, 99.5, out));
            String says = "No discharge meets the upstream energy " + (us == 1e5 ? "1e+05" : "1e+38")
                    + ": the culvert computation reached its limit of 500 times the full barrel area, 8000 cfs a "
                    + "barrel, which needs only ";
            assertTrue(e.getMessage().startsWith(says), e.getMessage());
            assertEquals(UNTOUCHED, out[0]);
        }
    }

    @Test
    void pipeArchAtTheLastSizeOfItsTableIsComputed() {
        assertTrue(q(with(shape(3), c -> c.rise = 10.083), null, 115, 100) > 0);
        assertTrue(q(with(shape(3), c -> {
            c.rise = 13.167;
            c.chartNumber = 36;
        }), null, 118, 100) > 0);
    }

    // --- missing fields and bad arguments -------------------------------------------------------

    /** The culvert fields less "tolerance". */
    static class CulvertWithoutTolerance {
        public int typeNumber = 1, chartNumber = 1, scaleNumber = 1, controlCode, numberBarrels = 1, numberTrials = 50;
        public double rise = 4, span = 4, length = 100, inletInvertElev = 100, outletInvertElev = 99;
        public double entranceLossCoefficient = 0.5, exitLossCoefficient = 1, manningsN = 0.013;
        public double bottomManningsN, bottomDepth, fillDepth;
    }

    /** The culvert fields with "rise" an int. */
    static class CulvertWithIntRise {
        public int typeNumber = 1, chartNumber = 1, scaleNumber = 1, controlCode, numberBarrels = 1, numberTrials = 50;
        public int rise = 4;
        public double span = 4, length = 100, inletInvertElev = 100, outletInvertElev = 99;
        public double entranceLossCoefficient = 0.5, exitLossCoefficient = 1, manningsN = 0.013;
        public double bottomManningsN, bottomDepth, fillDepth, tolerance = 0.001;
    }

    /** A table without its "centroid" column. */
    static class TableWithoutCentroid {
        public int arraySize = 2;
        public double[] depth = {0, 4}, area = {0, 20}, wetPerimeter = {5, 13}, topWidth = {5, 5};
    }

    /** A table without "arraySize". */
    static class TableWithoutSize {
        public double[] depth = {0, 4}, area = {0, 20}, wetPerimeter = {5, 13}, topWidth = {5, 5}, centroid = {0, 2};
    }

    @Test
    void missingFieldLeavesNoSuchFieldErrorPending() {
        double[] out = {UNTOUCHED};
        Object[][] cases = {
            {new CulvertWithoutTolerance(), null},
            {new CulvertWithIntRise(), null},
            {shape(9), new TableWithoutCentroid()},
            {shape(9), new TableWithoutSize()},
            {new Object(), null},
        };
        for (Object[] c : cases) {
            NoSuchFieldError e = assertThrows(NoSuchFieldError.class,
                    () -> PuxCulvert.jniPuxCulvert(c[0], c[1], 104.8, 104.8, 99.5, 99.5, out));
            assertTrue(e.getMessage() != null, c[0].getClass().getSimpleName());
        }
        assertEquals(UNTOUCHED, out[0]);
    }

    @Test
    void nullAndEmptyArgumentsThrow() {
        double[] out = {UNTOUCHED};
        Culvert c = shape(1);
        assertThrows(NullPointerException.class, () -> PuxCulvert.jniPuxCulvert(null, null, 104.8, 104.8, 99.5, 99.5, out));
        assertThrows(NullPointerException.class, () -> PuxCulvert.jniPuxCulvert(c, null, 104.8, 104.8, 99.5, 99.5, null));
        assertThrows(IllegalArgumentException.class,
                () -> PuxCulvert.jniPuxCulvert(c, null, 104.8, 104.8, 99.5, 99.5, new double[0]));
        // A missing field would be found, but the bad output array is reported first.
        assertThrows(IllegalArgumentException.class,
                () -> PuxCulvert.jniPuxCulvert(new Object(), null, 104.8, 104.8, 99.5, 99.5, new double[0]));
        assertEquals(UNTOUCHED, out[0]);
    }

    @Test
    void onlyTheFirstElementOfTheOutputIsWritten() {
        double[] out = {UNTOUCHED, UNTOUCHED};
        PuxCulvert.jniPuxCulvert(shape(1), null, 104.8, 104.8, 99.5, 99.5, out);
        assertEquals(q(shape(1), null, 104.8, 99.5), out[0]);
        assertEquals(UNTOUCHED, out[1]);
    }

    @Test
    void oneArrayAsEveryColumnIsOnlyRead() {
        // Aliased columns: the bridge pins one array five times and writes none of them back
        // with changes.
        double[] shared = {0, 1, 2, 3, 4};
        PropertyTable t = new PropertyTable(0);
        t.arraySize = 5;
        t.depth = t.area = t.wetPerimeter = t.topWidth = t.centroid = shared;
        double[] out = {UNTOUCHED};
        PuxCulvert.jniPuxCulvert(shape(9), t, 104.8, 104.8, 99.5, 99.5, out);
        assertTrue(out[0] > 0);
        assertEquals(List.of(0.0, 1.0, 2.0, 3.0, 4.0), Arrays.stream(shared).boxed().toList());
    }
}
