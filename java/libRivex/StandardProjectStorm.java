package libRivex;

/** The 96-hour Standard Project Storm. */
public final class StandardProjectStorm {
    private StandardProjectStorm() {}

    public static native void jniStandardProjectStorm(int jInterval, double jIndexPrecip, double jShapeFactor,
            double jStormArea, boolean jUseTKVdistribution, int jMaxNumberPrecip, int[] jNumberPrecip,
            double[] jPrecip, int[] jErrorCode, StringBuffer jErrorMessage);
}
