package libRivex;

/** Depth of flow in a circular conduit. */
public final class ChannelCircle {
    private ChannelCircle() {}

    public static native void jniChannelDepthCircle(double jEnergySlope, double jManningsN, double jDiameter,
            double jFlow, double[] jDepth, double[] jArea, double[] jTopWidth, double[] jCelerity, int[] jErrorCode,
            StringBuffer jErrorMessage);
}
