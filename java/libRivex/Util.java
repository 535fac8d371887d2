package libRivex;

/** Error-code packing and shared numerics of the hydrology library. */
public final class Util {
    private Util() {}

    // Series conversions and reservoir capacity.

    public static native void jniChangeTimeInterval(double jDtIn, double jDtOut, int jNumberIn, int jNumberOut,
            double[] jValuesIn, double[] jValuesOut);

    public static native void jniIrregularToRegular(String jDataType, int jBaseDay, int jNumberIn, int[] jTimes,
            double[] jDataIn, int jInterval, int jStartDay, int jStartTime, int jNumberDesired,
            int[] jNumberComputed, double[] jDataOut, int[] jErrorCode, StringBuffer jErrorMessage);

    public static native void jniReservoirCapacity(int jNumberValues, double[] jElevationTable, double[] jAreaTable,
            double[] jStorageTable, int[] jErrorCode, StringBuffer jErrorMessage);

    public static native double jniEarthDistance(double jLat1, double jLong1, double jLat2, double jLong2);

    public static native int jniEncodeErrorCode(int jFunctionNumber, int jErrorNumber, int jSeverity);

    public static native void jniDecodeErrorCode(int jErrorCode, StringBuffer jFunctionName, int[] jErrorNumber,
            int[] jSeverity);
}
