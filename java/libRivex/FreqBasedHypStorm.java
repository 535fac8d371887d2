package libRivex;

/** Frequency-based hypothetical storm from depth-duration data. */
public final class FreqBasedHypStorm {
    private FreqBasedHypStorm() {}

    public static native void jniFreqBasedHypStormLinear(int jInterval, int jReturnPeriod, double jStormArea,
            int jNumberDepths, double[] jPrecipDepth, int jPercentBeforePeak, int jMaxNumberPrecip,
            int[] jNumberPrecip, double[] jPrecip, int[] jErrorCode, StringBuffer jErrorMessage);

    public static native void jniFreqBasedHypStormSmooth(int jInterval, int jReturnPeriod, double jStormArea,
            int jNumberDepths, double[] jPrecipDepth, int jPercentBeforePeak, int jMaxNumberPrecip,
            int[] jNumberPrecip, double[] jPrecip, int[] jErrorCode, StringBuffer jErrorMessage);
}
