package libRivex;

/** Green-Ampt infiltration loss after an initial loss, with the impervious share. */
public final class LossGreenAmpt {
    private LossGreenAmpt() {}

    public static native void jniLossGreenAmpt(int jInterval, double jInitialLoss, double[] jEndInitialLoss,
            double jMoistureDeficit, double jWettingFrontSuction, double jHydraulicConductivity,
            double jStartInfiltration, double[] jFinalInfiltration, double jImperviousAreaRatio, int jNumberPrecip,
            double[] jPrecip, double[] jExcess, int[] jErrorCode, StringBuffer jErrorMessage);
}
