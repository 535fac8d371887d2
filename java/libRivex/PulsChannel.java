package libRivex;

/** Modified Puls routing of a channel reach split into identical subreaches. */
public final class PulsChannel {
    private PulsChannel() {}

    public static native void jniRoutePulsChannel(int jInterval, int jNumberStorageOutflow, double[] jStorageTab,
            double[] jOutflowTab, int jNumberReaches, double[] jInitialSubreachOutflow,
            double[] jFinalSubreachOutflow, int jNumberFlows, double[] jInflow, double[] jOutflow, int[] jErrorCode,
            StringBuffer jErrorMessage);
}
