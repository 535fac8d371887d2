package libRivex;

/** Clark unit hydrograph from a time-area curve and a linear reservoir. */
public final class ClarkUnitgraph {
    private ClarkUnitgraph() {}

    public static native void jniUnitgraphClark(int jInterval, double jTimeOfConcentration,
            double jStorageCoefficient, double jSubbasinArea, int jBasinShape, int jNumberTimeAccumBasinArea,
            double[] jTimeAccumBasinArea, int jMaxNumberOrds, int[] jNumberUnitgraphOrds, double[] jUnitHydrograph,
            int[] jErrorCode, StringBuffer jErrorMessage);
}
