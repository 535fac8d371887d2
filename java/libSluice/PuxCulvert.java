package libSluice;

/**
 * Discharge through a culvert of identical barrels for given upstream and downstream energy and
 * water-surface elevations. The culvert and the optional section-property table are read field by
 * field from the objects passed in, whatever their classes.
 */
public final class PuxCulvert {
    private PuxCulvert() {}

    public static native void jniPuxCulvert(Object jInput, Object jHydPropTable, double jUpstreamEG,
            double jUpstreamWSEL, double jDownstreamEG, double jDownstreamWSEL, double[] jOutflow);
}
