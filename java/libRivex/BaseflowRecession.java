package libRivex;

/** Recession baseflow added to direct runoff. */
public final class BaseflowRecession {
    private BaseflowRecession() {}

    public static native void jniBaseflowQev1(int jInterval, double jRecessionConstant, double jInitialBaseflow,
            double[] jFinalBaseflow, double jFlowToPeakRatio, double[] jPeakFlow, double jThresholdFlow,
            int jNumberFlows, double[] jDirectRunoff, double[] jBaseflow, double[] jOutflow);
}
