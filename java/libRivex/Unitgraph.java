package libRivex;

/** Unit-graph sizes and the convolution of rainfall excess into direct runoff. */
public final class Unitgraph {
    private Unitgraph() {}

    public static native void jniUnitgraphSize(int jInterval, String jUnitgraphType, double jTimeParameter,
            double jStorageParameter, int[] jMaxNumberOrds, int[] jErrorCode, StringBuffer jErrorMessage);

    public static native void jniConvoluteUnitgraph2(int jNumberUnitgraphOrds, double[] jUnitHydrograph,
            double[] jInitialRunoff, double[] jResidualRunoff, int jNumberExcess, double[] jExcess, int jNumberRunoff,
            double[] jRunoff, int[] jErrorCode, StringBuffer jErrorMessage);
}
