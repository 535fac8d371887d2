package libRivex;

/** SCS curve-number loss with the impervious share. */
public final class LossScs {
    private LossScs() {}

    public static native void jniLossScsCurveNumber(double jCurveNumber, double jInitialAbstraction,
            double jInitialCumulativePrecip, double[] jFinalCumulativePrecip, double jImperviousAreaRatio,
            int jNumberPrecip, double[] jPrecip, double[] jExcess, int[] jErrorCode, StringBuffer jErrorMessage);
}
