package libRivex;

/** Modified Puls routing through a reservoir. */
public final class PulsReservoir {
    private PulsReservoir() {}

    public static native void jniRoutePulsReservoir(int jInterval, int jNumberStorageOutflow,
            double[] jStorageTable, double[] jOutflowTable, double jInitialStorage, int jNumberFlows,
            double[] jInflow, double[] jOutflow, double[] jStorage, int[] jErrorCode, StringBuffer jErrorMessage);
}
