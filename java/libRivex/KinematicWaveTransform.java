package libRivex;

/** Kinematic-wave transform of a subbasin's rainfall excess through planes, collectors and main channel. */
public final class KinematicWaveTransform {
    private KinematicWaveTransform() {}

    public static native void jniKWaveRunoffTransform(int jInterval, double jSubbasinArea, int jNumberElements,
            double[][] jElementArrays, String[] jElementShape, boolean jUseMuskCunge, double[] jxsDistance,
            double[] jxsElevation, double[] jxsManningsN, int jNumberExcess, double[] jExcess1, double[] jExcess2,
            double[] jCombinedExcess, boolean jRouteUpstream, double jUpstreamArea, double[] jTotalArea,
            int[] jNumberNodes, boolean jUseNumberNodes, double[] jInitialFlowAtNode, double[] jFinalFlowAtNode,
            int jNumberFlows, double[] jUpstreamInflow, double[] jOutflow, double[] jOutflowStatistics,
            double[] jFlowVolumes, int[] jErrorCode, StringBuffer jErrorMessage);
}
