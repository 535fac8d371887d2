package libRivex;

/** Error-code packing and shared numerics of the hydrology library. */
public final class Util {
    private Util() {}

    public static native double jniEarthDistance(double jLat1, double jLong1, double jLat2, double jLong2);

    public static native int jniEncodeErrorCode(int jFunctionNumber, int jErrorNumber, int jSeverity);

    public static native void jniDecodeErrorCode(int jErrorCode, StringBuffer jFunctionName, int[] jErrorNumber,
            int[] jSeverity);
}
