package libRivex;

/** Kinematic-wave routing of a channel reach, and the reach's channel-loss setting. */
public final class RouteKinematicWave {
    private RouteKinematicWave() {}

    public static native void jniRouteKinematicWave(int jInterval, double jLength, double jEnergySlope,
            double jManningsN, String jChannelShape, double jWidth, double jSideSlope, int jNumberIncrements,
            int jNumberNodes, boolean jUseNumberNodes, double[] jFlowAtNode, double[] jFinalFlowAtNode,
            int jNumberFlows, double[] jInflow, double[] jLateralInflow, double[] jOutflow, double[] jChannelLoss,
            double[] jDtn, double[] jDx, double[] jPeakOutflow, double[] jTimeToPeak, double[] jMaxCelerity,
            double[] jInitialVolume, double[] jFinalVolume, double[] jInflowVolume, double[] jOutflowVolume,
            int[] jErrorCode, StringBuffer jErrorMessage);

    public static native void jniSetKWaveChannelLoss(int jMethodNumber, double jLossFlowRate, double jLossFraction);
}
