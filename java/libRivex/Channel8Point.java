package libRivex;

/** Normal depth of a channel with an 8-point cross-section. */
public final class Channel8Point {
    private Channel8Point() {}

    public static native void jniChannelDepth8Point(double jEnergySlope, double[] jStation, double[] jElevation,
            double[] jManningsNValues, double jFlow, double jEstimatedDepth, double[] jDepth, double[] jArea,
            double[] jTopWidth, double[] jCelerity, int[] jErrorCode, StringBuffer jErrorMessage);
}
