package libRivex;

/** Snyder unit hydrograph, realised as the Clark graph with the requested lag and peaking coefficient. */
public final class SnyderUnitgraph {
    private SnyderUnitgraph() {}

    public static native void jniUnitgraphSnyder(int jInterval, double jTp, double jCp, double jSubbasinArea,
            int jBasinShape, int jNumberTimeAccumBasinArea, double[] jTimeAccumBasinArea, int jMaxNumberOrds,
            int[] jNumberUnitgraphOrds, double[] jUnitHydrograph, double[] jTimeOfConcentration,
            double[] jStorageCoefficient, int[] jErrorCode, StringBuffer jErrorMessage);
}
