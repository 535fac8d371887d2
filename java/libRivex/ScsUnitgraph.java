package libRivex;

/** SCS dimensionless unit hydrograph for a basin lag. */
public final class ScsUnitgraph {
    private ScsUnitgraph() {}

    public static native void jniUnitgraphScs(int jInterval, double jLagHours, double jSubbasinArea,
            int jMaxNumberOrds, int[] jNumberUnitgraphOrds, double[] jUnitHydrograph, int[] jErrorCode,
            StringBuffer jErrorMessage);
}
