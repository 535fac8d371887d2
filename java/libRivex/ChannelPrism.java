package libRivex;

/** Normal depth of a prism channel: trapezoid, rectangle or triangle. */
public final class ChannelPrism {
    private ChannelPrism() {}

    public static native void jniChannelDepthPrism(double jEnergySlope, double jManningsN, double jWidth,
            double jSideSlope, double jFlow, double jEstimatedDepth, double[] jDepth, double[] jArea,
            double[] jTopWidth, double[] jCelerity, int[] jErrorCode, StringBuffer jErrorMessage);
}
