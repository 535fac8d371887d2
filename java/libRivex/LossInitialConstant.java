package libRivex;

/** Initial and constant-rate loss with the impervious share. */
public final class LossInitialConstant {
    private LossInitialConstant() {}

    public static native void jniLossInitialConstant(int jInterval, double jStartInitialLoss,
            double[] jEndInitialLoss, double jConstantLossRate, double jimperviousAreaRatio, int jNumberPrecip,
            double[] jPrecip, double[] jExcess, int[] jErrorCode, StringBuffer jErrorMessage);
}
