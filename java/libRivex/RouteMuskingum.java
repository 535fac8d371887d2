package libRivex;

/** Muskingum routing of a reach split into identical subreaches. */
public final class RouteMuskingum {
    private RouteMuskingum() {}

    public static native void jniRouteMuskingum(int jInterval, double jK, double jX, int jSteps,
            double[] jInitialSubreachOutflow, double[] jFinalSubreachOutflow, int jNumberFlows, double[] jInflow,
            double[] jOutflow, int[] jErrorCode, StringBuffer jErrorMessage);
}
